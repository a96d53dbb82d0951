// The loading of stored results, first half: the rows of a result table read back in key order, a (DAP set, cause)
// run at a time, their labels shared and their values checked. StoredArrayFiller places the runs.
#pragma once
#include "kernel/ResultArrays.h"
#include "platform/db/Database.h"
#include "platform/value/Bytes.h"
#include "platform/value/Step.h"
#include "studydb/ResultTables.h"
#include <QByteArray>
#include <QHash>
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <vector>

namespace vorn::stored {

// The source every entry the loading puts in the error list names.
inline constexpr char kLoaderSource[] = "LoadStroedResults";
inline QString loaderSource()
{
    return QString::fromLatin1(kLoaderSource);
}

// Keys compare as the text columns do: ASCII letters without case.
QByteArray foldedKey(const vb::Variant &v);
void foldInto(QByteArray &out, QByteArrayView text); // into a buffer that keeps its memory from one use to the next
// Inline: asked of every row.
inline bool foldsTo(QByteArrayView text, const QByteArray &key)
{
    if (text.size() != key.size())
        return false;
    const char *k = key.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if ((ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch) != k[i])
            return false;
    }
    return true;
}
// Codes and labels are a few bytes: compared here, not by a call.
inline bool sameBytes(const char *a, const char *b, qsizetype n)
{
    return vb::sameBytes(a, b, size_t(n));
}
inline bool sameBytes(const QByteArray &a, QByteArrayView b)
{
    return a.size() == b.size() && sameBytes(a.constData(), b.data(), b.size());
}

[[noreturn]] void subscriptOutOfRange();

// The values that were named one by one; beyond them, the rest are counted in one record.
inline constexpr int kNamedBadValues = 100;
// Records how many values past the named ones were no possible result, when there are any.
void countMoreBadValues(vb::ErrorSink *errors, int badValues);

// The study's lists as the loading reads them. Error 9 when it has no years, BPUs, DAP sets or causes.
struct StudyLists {
    struct Sequelae {
        std::vector<vb::Variant> codes; // the list's codes in order,
        std::vector<QByteArray> keys;   // and folded as the text columns compare them
        int count = 0;
    };

    explicit StudyLists(const LabelSources &study);

    const LabelSources &study;
    int nYears, nBpus, nDaps, nCauses, nYld, nYll;
    std::vector<vb::Variant> dapIds;
    QHash<QByteArray, std::vector<int>> causes; // folded code -> rows of MtxCobCd
    std::vector<Sequelae> sequelae;             // by cause; count 0 for a cause without a sequela list

    const vb::Variant &year(int y) const { return study.VctrYrLst.at({y}); }
    const vb::Variant &bpu(int b) const { return study.VctrBPULst.at({b}); }
    const vb::Variant &dap(int k) const { return dapIds[size_t(k)]; }
    const vb::Variant &cause(int c) const { return study.MtxCobCd.at({c, 0}); }
};

// Labels read once per distinct text and shared by every cell that holds them. Rows come in the same label
// order again and again, so the label that followed last time is tried first.
class LabelTable
{
public:
    struct Entry {
        QByteArray bytes;
        vb::Variant value;
        Entry *next = nullptr;
        int id = -1;       // its place in the table; -1 for Null
        double high = 0.0; // the most years a result cell of its group holds (groupResultHigh)
    };
    // last: the label the reader took before (nullptr at its first row), moved on to this one.
    const Entry &label(QByteArrayView bytes, bool isNull, Entry *&last)
    {
        if (!isNull && last && last->next && sameBytes(last->next->bytes, bytes)) [[likely]] {
            last = last->next;
            return *last;
        }
        return find(bytes, isNull, last);
    }
    const Entry &entry(int id) const { return m_entries[size_t(id)]; }
    int size() const { return int(m_entries.size()); } // the entries' ids are 0 .. size() - 1

private:
    const Entry &find(QByteArrayView bytes, bool isNull, Entry *&last);
    static const Entry &take(Entry *e, Entry *&last);
    std::deque<Entry> m_entries; // rows point at their entries: a deque keeps them in place as it grows
    Entry m_null{QByteArray(), vb::Variant::null(), nullptr, -1, resultHighOf(QByteArrayView())};
    static double resultHighOf(QByteArrayView label);
};

// A stored value as loaded: a finite number, or Null.
struct Value {
    double number = 0;
    bool isNull = true;
    // As a Double, or (single) as the Single a YLD is.
    vb::Variant variant(bool single = false) const
    {
        return isNull ? vb::Variant::null() : single ? vb::Variant(float(number)) : vb::Variant(number);
    }
};

// One stored row of a run: its sequela code, its label and up to two values.
struct Row {
    int sqla = 0; // which of the run's sequela codes (Run::sqlaKeys)
    const LabelTable::Entry *label = nullptr;
    Value v[2];
};

// The rows of one BPU with one DAP id and cause code, in key order.
struct Run {
    int slot = 0; // the BPU's place in the batch
    int bpu = 0;
    const std::vector<int> *daps = nullptr; // the DAP sets of the run's DAP id (empty: none of the study's)
    const QByteArray *causeKey = nullptr;   // folded
    const QByteArray *causeCode = nullptr;  // as stored
    std::span<const Row> rows;
    int labels = 0;         // the ids its rows' labels have are below this, or -1 (Null) when
    bool nullLabel = false; // a row's label is Null
    const std::vector<QByteArray> *sqlaKeys = nullptr; // the folded sequela codes in the order they come: the
    int nSqla = 0;                                     // first nSqla of them

    QString causeText() const { return causeCode ? QString::fromUtf8(*causeCode) : QString(); }
};

// Reads a table's rows for a batch of BPUs of one year: one query per BPU in key order, the BPUs' runs taken in
// turn. Stored values that are no finite number are named in the error list and read as Null.
class RowReader
{
public:
    RowReader(db::Database &db, const StudyLists &lists, vb::ErrorSink *errors);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // The batch of year y's BPUs first .. first + count - 1 in table t.
    void open(const ResultTableDef &t, int y, int first, int count);
    // The next run of the batch; false once every BPU's rows are read.
    bool next(Run &run);
    // Whether DAP set k had rows in the batch's BPU at slot.
    bool seen(int slot, int k) const;
    const LabelTable &labels() const { return m_labels; }
    // Names the values past the first hundred that were not numbers (after the last table).
    void finish();
    // The values that were not numbers so far (the first hundred are named as they come).
    int badValues() const { return m_badValues; }

private:
    struct Reader;
    void openPair(Reader &r);
    template <bool Sequela, bool TwoValues> void readRun(Reader &r, Run &run);
    void daps(const db::Query::StoredColumn &dap, std::vector<int> &ks) const;
    [[gnu::noinline]] Value value(const db::Query::StoredColumn &col, const Row &row, int k, int v);
    void badValue(int number, const Row &row, int k, int v, const QString &why);

    db::Database &m_db;
    const StudyLists &m_lists;
    vb::ErrorSink *m_errors;
    int m_badValues = 0;
    double m_low = 0; // the least a stored result may be (each group has its most: LabelTable::Entry::high)
    LabelTable m_labels;
    const ResultTableDef *m_table = nullptr;
    // The queries of a table: its rows of one BPU and year; from a BPU's first row (of the year, when the key
    // begins with YEAR) on, in key order; the key of
    // a BPU and year's last row; a row of the BPU from an earlier year.
    QString m_sql, m_fromSql, m_lastSql, m_earlierSql;
    bool m_keyOrderScan = false; // the table's key gives m_fromSql's order (no sorting)
    bool m_yearFirst = false;    // the key begins with YEAR: m_fromSql reads within the year
    int m_columns = 0;
    int m_y = 0, m_b = 0;
    std::vector<Reader> m_readers;
    int m_count = 0, m_next = 0;
    int m_keyTexts = 0; // the key's text columns after the DAP id: cause, (sequela,) group
    // The run being read, in buffers kept from run to run.
    std::vector<Row> m_rows; // its rows first, the rest room for longer runs
    std::vector<QByteArray> m_sqlaKeys;
    int m_nSqla = 0;
    std::vector<int> m_ks;
    QByteArray m_causeCode, m_causeKey, m_sqlaRaw;
};

} // namespace vorn::stored
