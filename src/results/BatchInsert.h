// BatchInsert: rows added to one table through multi-row INSERT statements with bound parameters, a batch at a time.
#pragma once
#include "platform/db/Database.h"
#include <QMap>
#include <QStringList>
#include <vector>

namespace vorn {

// The table and column names are checked and quoted; every value is a bound parameter. Rows wait in the batch
// until it is full or flush() is called: call flush() before reading the table or ending a transaction.
class BatchInsert
{
public:
    BatchInsert(db::Database &db, const QString &table, const QStringList &columns, int batchRows = 500);

    // The cells of the next row (one per column), to fill before rowDone().
    vb::Variant *row();
    void rowDone();
    // Adds a whole row at once.
    void add(std::initializer_list<vb::Variant> values);
    void flush();
    qint64 written() const { return m_written; }

private:
    const QString &sqlFor(int rows);

    db::Database &m_db;
    int m_columns;
    int m_batch;
    QString m_head, m_tuple;
    QMap<int, QString> m_sql;
    std::vector<vb::Variant> m_params;
    int m_pending = 0;
    qint64 m_written = 0;
};

} // namespace vorn
