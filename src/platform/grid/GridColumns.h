// A grid's columns as one table: each row gives a column's key, its heading, its width and what it takes, so that a
// new column is one row and no window spreads column numbers over its layout, its declaration, its checks and the
// reading of its cells: cells are read and written by the column's key (cellOf, setCellOf).
#pragma once
#include "platform/grid/GridContract.h"
#include <QString>
#include <vector>

namespace vorn::grid {

class FlexGridModel;

struct GridColumn {
    QString heading; // row 0's text
    int width = 0;   // twips; 0 keeps the grid's default
    ColumnRule rule = readOnlyCells();
    const char *key = nullptr; // the name its cells are read by; none: the column is only shown
};
using GridColumns = std::vector<GridColumn>;

// Lays the table's columns out from `first` on: the column count grows to hold them, and each column takes its
// heading in row 0 and its width.
void layOutColumns(FlexGridModel &grid, const GridColumns &columns, int first = 0);
// Declares each column's rule in the contract, from `first` on, and returns it.
GridContract &declareColumns(GridContract &contract, const GridColumns &columns, int first = 0);

// The column of the table's row with the key, counted from `first`; -1 when no row has it.
int columnOfKey(const GridColumns &columns, const char *key, int first = 0);
// The column of the grid that layOutColumns gave the key. A key the grid's table does not hold raises the grid's
// subscript error (381), naming the key.
int columnOfKey(const FlexGridModel &grid, const char *key);
// The key of a grid's column, empty when its table gave it none.
QString keyOf(const FlexGridModel &grid, int col);
// A cell read and written by its column's key.
QString cellOf(const FlexGridModel &grid, int row, const char *key);
void setCellOf(FlexGridModel &grid, int row, const char *key, const QString &text);

} // namespace vorn::grid
