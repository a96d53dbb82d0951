// A grid's columns as one table: each row gives a column's heading, its width and what it takes, so that a new
// column is one row and no window spreads column numbers over its layout, its declaration and its checks.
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
};
using GridColumns = std::vector<GridColumn>;

// Lays the table's columns out from `first` on: the column count grows to hold them, and each column takes its
// heading in row 0 and its width.
void layOutColumns(FlexGridModel &grid, const GridColumns &columns, int first = 0);
// Declares each column's rule in the contract, from `first` on, and returns it.
GridContract &declareColumns(GridContract &contract, const GridColumns &columns, int first = 0);

} // namespace vorn::grid
