// Multi-row inserts: fewer statements for the same bound values, each prepared once.
#include "results/InsertStatements.h"
#include "platform/db/Identifier.h"

namespace vorn {

InsertStatements::InsertStatements(db::Database &db, const QString &table, const QStringList &columns, int batchRows,
                                   bool orRollback)
    : m_db(db), m_columns(int(columns.size())), m_batch(std::max(1, batchRows))
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::quoteIdentifier(c);
    m_head = QStringLiteral("INSERT %1INTO %2 (%3) VALUES ")
                 .arg(orRollback ? QStringLiteral("OR ROLLBACK ") : QString(), db::quoteTableName(table),
                      quoted.join(u','));
    QString one = QStringLiteral("(");
    for (int i = 0; i < m_columns; ++i)
        one += i ? QStringLiteral(",?") : QStringLiteral("?");
    m_tuple = one + u')';
}

db::PreparedStatement *InsertStatements::sharedStatement()
{
    if (const auto it = m_shared.find(m_shape); it != m_shared.end())
        return &it->second;
    // Rows of a fixed shape give a few patterns; anything else keeps the plain statement.
    if (m_shared.size() >= 16)
        return nullptr;
    const size_t columns = size_t(m_columns), count = m_shape.size();
    QString sql = m_head;
    sql.reserve(m_head.size() + qsizetype(count) * 6);
    for (size_t i = 0; i < count; ++i) {
        if (i % columns)
            sql += u',';
        else
            sql += i ? QStringLiteral("),(") : QStringLiteral("(");
        // A value's first cell takes the next number as a plain "?" does; only a repeat names its number.
        sql += m_shape[i] == '1' ? u'?' + QString::number(m_slot[i]) : QStringLiteral("?");
    }
    sql += u')';
    return &m_shared.emplace(m_shape, m_db.prepare(sql)).first->second;
}

QString InsertStatements::sqlFor(int rows) const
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
