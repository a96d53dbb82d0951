/*
 * Turns one table of columns into a grid's layout, its contract's rules and the lookup of cells by
 * key. layOutColumns stores the keys as a property of the model, and the functions that take only
 * the model read them back, so they find a key only after the layout has run. declareColumns and
 * the table's own columnOfKey work from the table alone and need the same first as the layout for
 * their column numbers to agree.
 */
#include "platform/grid/GridColumns.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/VbError.h"
#include <QStringList>
#include <QVariant>

namespace vorn::grid {

namespace {

// The keys of the grid's columns, by column, as its table gave them: kept on the model, which the table is laid
// out on, so whatever holds the model reads its cells by name.
constexpr char kColumnKeys[] = "vornColumnKeys";

QStringList keysOf(const FlexGridModel &grid)
{
    return grid.property(kColumnKeys).toStringList();
}

} // namespace

void layOutColumns(FlexGridModel &grid, const GridColumns &columns, int first)
{
    const int needed = first + int(columns.size());
    if (grid.cols() < needed)
        grid.setCols(needed);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = first + int(i);
        if (grid.rows() > 0)
            grid.setTextMatrix(0, c, columns[i].heading);
        if (columns[i].width > 0)
            grid.setColWidth(c, columns[i].width);
    }
    QStringList keys = keysOf(grid);
    // With first 2 and three columns the list grows to 5 keys; those before first keep what an
    // earlier table gave them.
    while (keys.size() < needed)
        keys << QString();
    for (size_t i = 0; i < columns.size(); ++i)
        keys[first + qsizetype(i)] = columns[i].key ? QString::fromLatin1(columns[i].key) : QString();
    grid.setProperty(kColumnKeys, keys);
}

GridContract &declareColumns(GridContract &contract, const GridColumns &columns, int first)
{
    for (size_t i = 0; i < columns.size(); ++i)
        contract.column(first + int(i), columns[i].rule);
    return contract;
}

int columnOfKey(const GridColumns &columns, const char *key, int first)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].key && qstrcmp(columns[i].key, key) == 0)
            return first + int(i);
    return -1;
}

int columnOfKey(const FlexGridModel &grid, const char *key)
{
    // A key held twice gives its leftmost column. The list can outlast columns the grid has since
    // lost, hence the upper bound.
    const int c = int(keysOf(grid).indexOf(QLatin1String(key)));
    if (c < 0 || c >= grid.cols())
        throw vb::VbError(
            flex::ErrSubscript,
            QStringLiteral("No column of the grid %1 is named %2").arg(grid.objectName(), QLatin1String(key)));
    return c;
}

QString keyOf(const FlexGridModel &grid, int col)
{
    return keysOf(grid).value(col);
}

QString cellOf(const FlexGridModel &grid, int row, const char *key)
{
    return grid.textMatrix(row, columnOfKey(grid, key));
}

void setCellOf(FlexGridModel &grid, int row, const char *key, const QString &text)
{
    grid.setTextMatrix(row, columnOfKey(grid, key), text);
}

} // namespace vorn::grid
