// Multi-row inserts: fewer statements for the same bound values, each prepared once.
#include "results/BatchInsert.h"
#include "platform/db/Identifier.h"

namespace vorn {

BatchInsert::BatchInsert(db::Database &db, const QString &table, const QStringList &columns, int batchRows,
                         bool rollbackOnFailure)
    : m_db(db), m_columns(int(columns.size())), m_batch(std::max(1, batchRows))
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::quoteIdentifier(c);
    const bool wholeTransaction = rollbackOnFailure && db.transactionDepth() == 1;
    m_head = QStringLiteral("INSERT %1INTO %2 (%3) VALUES ")
                 .arg(wholeTransaction ? QStringLiteral("OR ROLLBACK ") : QString(), db::quoteTableName(table),
                      quoted.join(u','));
    QString one = QStringLiteral("(");
    for (int i = 0; i < m_columns; ++i)
        one += i ? QStringLiteral(",?") : QStringLiteral("?");
    m_tuple = one + u')';
    m_params.resize(size_t(m_batch) * size_t(m_columns));
    m_checks = db::FieldChecks::of(db, table, columns);
    if (m_checks.known())
        m_checksLeftOut.emplace(db);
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
    std::optional<db::ChecksLeftOut> checked;
    if (m_checksLeftOut && !m_checks.certainRows(m_params.data(), size_t(m_pending)))
        checked.emplace(m_db, false);
    if (db::PreparedStatement *shared = sharedStatement(count)) {
        shared->run(m_distinct.data(), m_distinct.size());
    } else if (m_pending == m_batch) {
        if (!m_full.isPrepared())
            m_full = m_db.prepare(sqlFor(m_batch));
        m_full.run(m_params.data(), count);
    } else {
        m_db.prepare(sqlFor(m_pending)).run(m_params.data(), count);
    }
    m_pending = 0;
}

db::PreparedStatement *BatchInsert::sharedStatement(size_t count)
{
    // Which cells are the very cell of the row before in the same column (the keys a run of rows shares): those
    // take the parameter bound for it there, so each shared value is bound once per batch.
    const size_t columns = size_t(m_columns);
    std::string shape(count, '0');
    m_slot.resize(count);
    m_distinct.clear();
    for (size_t i = 0; i < count; ++i) {
        if (i >= columns && m_params[i] == m_params[i - columns]) {
            shape[i] = '1';
            m_slot[i] = m_slot[i - columns];
        } else {
            m_slot[i] = int(m_distinct.size()) + 1;
            m_distinct.push_back(m_params[i]);
        }
    }
    if (m_distinct.size() == count)
        return nullptr;
    if (const auto it = m_shared.find(shape); it != m_shared.end())
        return &it->second;
    // Rows of a fixed shape give a few patterns; anything else keeps the plain statement.
    if (m_shared.size() >= 16)
        return nullptr;
    QString sql = m_head;
    sql.reserve(m_head.size() + qsizetype(count) * 6);
    for (size_t i = 0; i < count; ++i) {
        if (i % columns)
            sql += u',';
        else
            sql += i ? QStringLiteral("),(") : QStringLiteral("(");
        // A value's first cell takes the next number as a plain "?" does; only a repeat names its number.
        sql += shape[i] == '1' ? u'?' + QString::number(m_slot[i]) : QStringLiteral("?");
    }
    sql += u')';
    return &m_shared.emplace(std::move(shape), m_db.prepare(sql)).first->second;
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
