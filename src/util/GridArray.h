// GridArray: moving data between grids and two-dimensional arrays, reading a recordset into an array, and aligning
// grid columns (sizing them to a view is in GridView.h).
#pragma once
#include "platform/value/Variant.h"
#include <cstdint>

namespace vorn::grid {
class FlexGridModel;
}
namespace vorn::db {
class Recordset;
}

namespace vorn {

// Shows an array. With both counts 0 the data fill the grid below and right of its own fixed cells (FnFillGrid).
// Otherwise the whole array is shown and its first rows and columns become the fixed cells (at most Rows - 1 and
// Cols - 1 of them); the header array is then not used. A Null cell shows as an empty cell; a value that is not an
// array (or not two-dimensional) leaves the grid untouched. A cell that cannot be written is skipped.
void FnArrToGrid(const vb::Variant &arr, grid::FlexGridModel &grid, int16_t fixedCols, int16_t fixedRows,
                 const vb::Variant &header = {});

// Fills the data area of a grid, keeping its FixedRows and FixedCols: the header array (when it is one) goes to the
// last fixed row, the data rows are numbered in the last fixed column (grid row index), Null cells show empty.
void FnFillGrid(const vb::Variant &arr, grid::FlexGridModel &grid, const vb::Variant &header = {});

// The grid's non-fixed cells as texts, (0, 0) being (FixedRows, FixedCols). Error 9 when the grid has no
// non-fixed row or column.
vb::Variant FnGridToArr(const grid::FlexGridModel &grid);

// False when the recordset holds no record; otherwise the two-element array (data (record, field), field names).
// The recordset is left after its last record.
vb::Variant FnRsToArr(db::Recordset &rs);

// ColAlignment = code for every column, fixed ones included (callers pass 7, right and centred).
void SetGridColAlign(grid::FlexGridModel &grid, int16_t code);

} // namespace vorn
