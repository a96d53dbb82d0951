// Multi-row inserts: fewer statements for the same bound values, each prepared once.
#include "results/BatchInsert.h"
#include "platform/db/Identifier.h"

namespace vorn {

BatchInsert::BatchInsert(db::Database &db, const QString &table, const QStringList &columns, int batchRows)
    : m_db(db), m_columns(int(columns.size())), m_batch(std::max(1, batchRows))
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::quoteIdentifier(c);
    m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(db::quoteTableName(table), quoted.join(u','));
    QString one = QStringLiteral("(");
    for (int i = 0; i < m_columns; ++i)
        one += i ? QStringLiteral(",?") : QStringLiteral("?");
    m_tuple = one + u')';
    m_params.resize(size_t(m_batch) * size_t(m_columns));
}

void BatchInsert::add(std::initializer_list<vb::Variant> values)
{
    if (m_copies.empty())
        m_copies.resize(m_params.size());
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
    for (; i < m_columns; ++i)
        cells[i] = &null;
    rowDone();
}

void BatchInsert::flush()
{
    if (m_pending == 0)
        return;
    const size_t count = size_t(m_pending) * size_t(m_columns);
    if (m_pending == m_batch) {
        if (!m_full.isPrepared())
            m_full = m_db.prepare(sqlFor(m_batch));
        m_full.run(m_params.data(), count);
    } else {
        m_db.prepare(sqlFor(m_pending)).run(m_params.data(), count);
    }
    m_pending = 0;
}

QString BatchInsert::sqlFor(int rows) const
{
    QString sql = m_head;
    sql.reserve(m_head.size() + rows * (m_tuple.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += u',';
        sql += m_tuple;
    }
    return sql;
}

} // namespace vorn
