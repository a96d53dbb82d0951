// Rows of Variants, a batch at a time.
#include "results/BatchInsert.h"

namespace vorn {

// Rollback on failure is honoured only at transaction depth 1, since in a nested transaction it
// would also undo the outer one's work. A batchRows below 1 counts as 1.
BatchInsert::BatchInsert(db::Database &db, const QString &table, const QStringList &columns, int batchRows,
                         bool rollbackOnFailure)
    : m_db(db), m_columns(int(columns.size())), m_batch(std::max(1, batchRows)),
      m_statements(db, table, columns, m_batch, rollbackOnFailure && db.transactionDepth() == 1)
{
    m_params.resize(size_t(m_batch) * size_t(m_columns));
    m_checks = db::FieldChecks::of(db, table, columns);
    if (m_checks.known())
        m_checksLeftOut.emplace(db);
}

void BatchInsert::add(std::initializer_list<vb::Variant> values)
{
    // Sized once for the whole batch, so the cell pointers taken below stay valid as rows are
    // added.
    if (m_copies.empty())
        m_copies.resize(m_params.size());
    // With 3 columns and 2 rows pending, the new row starts at cell 6.
    const size_t at = size_t(m_pending) * size_t(m_columns);
    const vb::Variant **cells = row();
    int i = 0;
    for (const vb::Variant &v : values) {
        if (i == m_columns)
            break;
        m_copies[at + size_t(i)] = v;
        cells[i] = &m_copies[at + size_t(i)];
        ++i;
    }
    // Columns the row does not name are Null.
    static const vb::Variant null = vb::Variant::null();
    // The batch holds this address until it is written, hence the static Null.
    for (; i < m_columns; ++i)
        cells[i] = &null;
    rowDone();
}

void BatchInsert::flush()
{
    if (m_pending == 0)
        return;
    std::optional<db::ChecksLeftOut> checked;
    // Stays in scope until the rows below are written.
    if (m_checksLeftOut && !m_checks.certainRows(m_params.data(), size_t(m_pending)))
        checked.emplace(m_db, false);
    // Values match by address, not content: equal values in separate cells count as different.
    m_statements.run(m_params.data(), m_pending, m_distinct,
                     [](const vb::Variant *a, const vb::Variant *b) { return a == b; });
    m_pending = 0;
}

} // namespace vorn
