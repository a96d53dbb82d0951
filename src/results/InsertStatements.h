// InsertStatements: the multi-row INSERT statements one table's batches are written with.
#pragma once
#include "platform/db/Database.h"
#include <QStringList>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn {

// The table and column names are checked and quoted; every value is a bound parameter. The statement of a full
// batch is prepared once and kept; a last, shorter batch gets its own. Cells that repeat the cell of the row
// before in the same column (the keys a run of rows shares) take the parameter bound for it there, so each shared
// value is bound once per batch; the few statements such shapes give are kept too.
class InsertStatements
{
public:
    // orRollback: a refused row rolls the whole transaction back at once ("INSERT OR ROLLBACK").
    InsertStatements(db::Database &db, const QString &table, const QStringList &columns, int batchRows,
                     bool orRollback);

    int columns() const { return m_columns; }
    int batchRows() const { return m_batch; }

    // Writes `rows` rows of cells (row after row, columns() each); same(a, b) tells whether two cells are the same
    // value. distinct is the caller's room for the values bound once each.
    template <typename Cell, typename Same>
    void run(const Cell *cells, int rows, std::vector<Cell> &distinct, const Same &same)
    {
        const size_t columns = size_t(m_columns), count = size_t(rows) * columns;
        m_shape.assign(count, '0');
        m_slot.resize(count);
        distinct.clear();
        for (size_t i = 0; i < count; ++i) {
            if (i >= columns && same(cells[i], cells[i - columns])) {
                m_shape[i] = '1';
                m_slot[i] = m_slot[i - columns];
            } else {
                m_slot[i] = int(distinct.size()) + 1;
                distinct.push_back(cells[i]);
            }
        }
        if (distinct.size() < count)
            if (db::PreparedStatement *shared = sharedStatement()) {
                shared->run(distinct.data(), distinct.size());
                return;
            }
        if (rows == m_batch) {
            if (!m_full.isPrepared())
                m_full = m_db.prepare(sqlFor(m_batch));
            m_full.run(cells, count);
        } else {
            m_db.prepare(sqlFor(rows)).run(cells, count);
        }
    }

private:
    QString sqlFor(int rows) const;
    db::PreparedStatement *sharedStatement(); // for the shape just found; nullptr: the plain statement

    db::Database &m_db;
    int m_columns;
    int m_batch;
    QString m_head, m_tuple;
    db::PreparedStatement m_full;
    std::unordered_map<std::string, db::PreparedStatement> m_shared; // by which cells repeat the row before's
    std::string m_shape;                                             // '1' for each cell that repeats
    std::vector<int> m_slot;                                         // each cell's parameter number
};

} // namespace vorn
