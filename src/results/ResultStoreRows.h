// The result writers' rows: multi-row INSERT statements bound from flat values, each text converted once.
#pragma once
#include "platform/db/Database.h"
#include "platform/db/FieldChecks.h"
#include "results/InsertStatements.h"
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

namespace vorn::store {

// A cell of a row as it is bound, and whether it certainly passes its column's checks.
struct FlatCell {
    db::FlatValue value;
    bool certain = false;
};

// Rows added to one table a batch at a time through InsertStatements. Where the table's checks are the ones this program writes, the rows say whether their cells certainly
// pass them and SQLite leaves its own evaluation out; from the first batch holding a cell not certain to pass on,
// the rows are written with SQLite's checks, so a refusal is the one the table has always given. (Turning the
// checks on and off again would make SQLite prepare the batch's statement anew each time.) A refused row rolls the whole
// transaction back ("INSERT OR ROLLBACK") when the writer's transaction is the outermost one: the writers give
// the whole store up on any failure.
class FlatInsert
{
public:
    FlatInsert(db::Database &db, const QString &table, const QStringList &columns, int batchRows);

    // The cells of the next row, to fill before rowDone().
    db::FlatValue *row() { return m_cells.data() + size_t(m_pending) * size_t(m_columns); }
    void rowDone(bool certain)
    {
        m_uncertain |= !certain;
        ++m_written;
        if (++m_pending == m_batch)
            flush();
    }
    void flush();
    qint64 written() const { return m_written; }

    // A cell of column `column` made from any value, as the layer binds it: Empty and Null as Null, Boolean as
    // -1/0, Date as its serial, Currency as its value, a text as UTF-8 (kept, converted once per text). Error and
    // array cells cannot be stored (3421).
    FlatCell cell(int column, const vb::Variant &v);
    // A number of a value column (a Single or a Double of the arrays).
    FlatCell number(int column, double d) const
    {
        FlatCell c;
        c.value.kind = db::FlatValue::Real;
        c.value.real = d;
        // A NaN binds as Null.
        c.certain = m_anyNumber[size_t(column)] != 0 && (!std::isnan(d) || m_nullPasses[size_t(column)] != 0);
        return c;
    }
    FlatCell null(int column) const { return {db::FlatValue(), m_nullPasses[size_t(column)] != 0}; }
    FlatCell zero(int column) const
    {
        FlatCell c;
        c.value.kind = db::FlatValue::Whole;
        c.value.whole = 0;
        c.certain = m_anyNumber[size_t(column)] != 0;
        return c;
    }

private:
    struct Text {
        vb::Variant keep; // holds the text its key points at
        QByteArray utf8;
        int bytes = -1;
        bool certain = false;
    };
    const Text &text(int column, const vb::Variant &v);

    db::Database &m_db;
    int m_columns;
    int m_batch;
    InsertStatements m_statements;
    std::vector<db::FlatValue> m_cells;
    std::vector<db::FlatValue> m_distinct; // the values bound once each
    db::FieldChecks m_checks;
    std::optional<db::ChecksLeftOut> m_checksLeftOut;
    std::optional<db::ChecksLeftOut> m_checksBack; // SQLite's checks again, once a batch needed them
    std::vector<char> m_anyNumber, m_nullPasses;   // by column
    // Texts by column, found by the text itself (its place in memory, held by `keep`), the ones met lately first.
    std::vector<QHash<const QString *, size_t>> m_textIndex;
    std::vector<std::deque<Text>> m_texts;
    struct Recent {
        const QString *text = nullptr;
        const Text *entry = nullptr;
    };
    static constexpr size_t kRecent = 64;
    std::vector<Recent> m_recent; // kRecent a column
    int m_pending = 0;
    bool m_uncertain = false;
    qint64 m_written = 0;
};

} // namespace vorn::store
