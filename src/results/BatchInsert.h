// BatchInsert: rows added to one table through multi-row INSERT statements with bound parameters, a batch at a time.
#pragma once
#include "platform/db/Database.h"
#include "platform/db/FieldChecks.h"
#include "results/InsertStatements.h"
#include <QStringList>
#include <optional>
#include <vector>

namespace vorn {

// The statements are InsertStatements'. Rows wait in the batch until it is full or
// flush() is called: call flush() before reading the table or ending a transaction.
// Where the table's checks are the ones this program writes, the batch decides them itself and SQLite leaves them
// out while the batch lives: a batch holding any value not certain to pass is written with SQLite's checks, so a
// refusal is the one the table has always given.
class BatchInsert
{
public:
    // With `rollbackOnFailure` a refused row rolls the whole transaction back at once ("INSERT OR ROLLBACK"),
    // so SQLite keeps no journal of each statement to undo it alone: for writers that give the whole transaction
    // up on any failure anyway, and only in a transaction of their own (not nested in another).
    BatchInsert(db::Database &db, const QString &table, const QStringList &columns, int batchRows = 500,
                bool rollbackOnFailure = false);

    // The cells of the next row (one per column), to fill before rowDone(). They point at the values, which must
    // stay unchanged until the batch is written (the next flush(), or a rowDone() that fills the batch).
    const vb::Variant **row() { return m_params.data() + size_t(m_pending) * size_t(m_columns); }
    void rowDone()
    {
        ++m_written;
        if (++m_pending == m_batch)
            flush();
    }
    // Column `column` of the row being filled takes value, which the batch keeps until it is written (for values
    // read by value, as from a typed array).
    void keep(int column, vb::Variant &&value)
    {
        if (m_copies.empty())
            m_copies.resize(m_params.size());
        const size_t at = size_t(m_pending) * size_t(m_columns) + size_t(column);
        m_copies[at] = std::move(value);
        m_params[at] = &m_copies[at];
    }
    // Adds a whole row at once; the batch keeps copies of the values.
    void add(std::initializer_list<vb::Variant> values);
    void flush();
    qint64 written() const { return m_written; }

private:
    db::Database &m_db;
    int m_columns;
    int m_batch;
    InsertStatements m_statements;
    std::vector<const vb::Variant *> m_params;
    std::vector<vb::Variant> m_copies;           // the values add() was given, one slot per cell of the batch
    std::vector<const vb::Variant *> m_distinct; // the values bound once each
    db::FieldChecks m_checks;
    std::optional<db::ChecksLeftOut> m_checksLeftOut;
    int m_pending = 0;
    qint64 m_written = 0;
};

} // namespace vorn
