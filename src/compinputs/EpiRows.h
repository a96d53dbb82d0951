// The epidemiological rows FnArrADW reads, one table, year and BPU at a time (internal to the computation inputs).
#pragma once
#include "compinputs/InputDetail.h"
#include "platform/db/Database.h"
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace vorn::epidetail {

// The five values of a row (i, P, ago, DURN, agp). A BPU holds thousands of rows, read before the inputs are
// built from them, so they are kept in place as the column types give them (Empty, Null, Single, Double); a row
// with any other value keeps all five in its table's side list.
struct EpiRecord {
    enum Kind : uint8_t { Empty, Null, Single, Double, Other };
    enum Field { I, P, Ago, Durn, Agp };
    const vb::Variant *sqlaCd = nullptr; // the sequela code as stored (sequela rows only)
    const inputdetail::StoredLabel *label = nullptr;
    double number[5] = {};
    Kind kind[5] = {};
    uint32_t other = 0; // the first of the five in the side list when they are kept there
};

// The rows of one table, year and BPU, grouped as the database compares the cause and sequela codes (text
// without case, ASCII letters only), each group in label order. A national study holds millions of rows: one
// BPU's are read at a time, into the groups of the BPU before (which keep their memory).
class EpiRows
{
public:
    // groupSize: the rows a group is expected to hold (the study's groups).
    explicit EpiRows(int groupSize) : m_groupSize(size_t(std::max(groupSize, 1))) {}

    // The rows of table (DatADW or DatADWSqla) of a year and a BPU: their codes (codes of them: COBCd and, for
    // sequelae, SqlaCd), ASG, i, P, ago, DURN and agp. Binary data in a value raises an error that names its
    // record.
    void read(db::Database &db, const QString &table, const vb::Variant &year, const vb::Variant &bpu, int codes,
              inputdetail::LabelTable &labels);
    // Value f (EpiRecord::Field) of a record of these rows.
    vb::Variant value(const EpiRecord &r, int f) const;
    // Whether any of a record's values is given (neither Empty nor Null).
    bool anyGiven(const EpiRecord &r) const;
    // The key of a cause code and a sequela code (Empty for a cause's own rows) that of() looks up.
    static QByteArray keyOf(const vb::Variant &code, const vb::Variant &sqla = vb::Variant());
    // The records of a key, in label order; none when there are none.
    const std::vector<EpiRecord> &of(const QByteArray &key) const;

private:
    // A value the database layer cannot give (binary data): its error and field.
    struct Unreadable {
        vb::VbError error;
        int field;
    };
    // Keeps a row's five values in the side list: those read in place (pending false) as they are, the others
    // as the database layer gives them (Unreadable raised for one it cannot give). values: the column of i.
    void keepAside(const db::Query &q, EpiRecord &r, const bool *pending, int values);
    // The error of an unreadable value of row `row` (from 0) of read's rows, named by its record.
    static vb::VbError unreadableValue(const Unreadable &u, db::Database &db, const db::Query &q, const QString &table,
                                       const vb::Variant &year, const vb::Variant &bpu, int row, int codes);
    static int idOf(inputdetail::BytesMap<int> &ids, const QByteArray &key);
    // The code's cell as first read; bytes is the column's text of the current row.
    const vb::Variant &sequelaCode(const db::Query &q, QByteArrayView bytes)
    {
        return m_codes.find(bytes, [&] { return q.value(1); }).value;
    }
    size_t m_groupSize;
    inputdetail::BytesMap<int> m_codeIds;         // folded cause and sequela codes -> number
    std::vector<std::vector<EpiRecord>> m_groups; // by codes
    std::vector<vb::Variant> m_others;            // the values of rows not kept in place
    inputdetail::TextLookup<vb::Variant> m_codes; // the sequela codes' cells
};

// Whether any record holds any epidemiological value: a cause without one has no YLD, which the user must know.
bool anyInput(const EpiRows &rows, const std::vector<EpiRecord> &records);

// Why a cause's inputs are missing: no rows, or rows without values.
QString missingWhat(const std::vector<EpiRecord> &records);

// Labels of the records that name no study group, and the study groups without a record; empty when they are the
// same. seen: a buffer kept between calls.
QString labelDifference(const std::vector<EpiRecord> &records, const vb::VArray &labels, std::vector<char> &seen);

} // namespace vorn::epidetail
