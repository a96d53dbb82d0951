// Multi-row inserts: fewer statements for the same bound values.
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
    m_params.reserve(size_t(m_batch) * size_t(m_columns));
}

vb::Variant *BatchInsert::row()
{
    const size_t at = m_params.size();
    m_params.resize(at + size_t(m_columns));
    return m_params.data() + at;
}

void BatchInsert::rowDone()
{
    ++m_pending;
    ++m_written;
    if (m_pending == m_batch)
        flush();
}

void BatchInsert::add(std::initializer_list<vb::Variant> values)
{
    vb::Variant *cells = row();
    int i = 0;
    for (const vb::Variant &v : values)
        if (i < m_columns)
            cells[i++] = v;
    rowDone();
}

void BatchInsert::flush()
{
    if (m_pending == 0)
        return;
    m_db.execute(sqlFor(m_pending), m_params);
    m_params.clear();
    m_pending = 0;
}

const QString &BatchInsert::sqlFor(int rows)
{
    QString &sql = m_sql[rows];
    if (sql.isEmpty()) {
        sql = m_head;
        for (int r = 0; r < rows; ++r) {
            if (r)
                sql += u',';
            sql += m_tuple;
        }
    }
    return sql;
}

} // namespace vorn
