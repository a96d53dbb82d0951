// The tables the report windows save: the grid texts as shown, figures made numbers by the Save As rule.
#include "reports/ReportExport.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "util/ArrayManager.h"
#include "util/GridArray.h"
#include "util/SaveTable.h"

namespace vorn::reports {

using vb::Variant;
using vb::VArray;

namespace {

// The grid's texts from firstRow and firstCol on.
VArray textRows(const grid::FlexGridModel &grid, int firstRow, int firstCol)
{
    const int rows = grid.rows() - firstRow, cols = grid.cols() - firstCol;
    if (rows <= 0 || cols <= 0)
        return {};
    VArray out = VArray::make2D(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out(r, c) = Variant(grid.textMatrix(firstRow + r, firstCol + c));
    return out;
}

Variant headingNames(const grid::FlexGridModel &grid, int firstCol)
{
    if (grid.rows() < 1 || grid.cols() <= firstCol)
        return {};
    VArray names = VArray::make1D(grid.cols() - firstCol);
    for (int c = firstCol; c < grid.cols(); ++c)
        names(c - firstCol) = Variant(grid.textMatrix(0, c));
    return Variant(std::move(names));
}

// The report grids begin with the cause's code and name; a fixed column is not written.
int labelColumns(int firstCol)
{
    return std::max(1, 2 - firstCol);
}

} // namespace

ReportTable detailExportTable(const grid::FlexGridModel &grid)
{
    ReportTable t;
    VArray rows = textRows(grid, 1, 0);
    if (rows.isAllocated())
        t.rows = util::figuresAsNumbers(Variant(std::move(rows)), labelColumns(0));
    t.fieldNames = headingNames(grid, 0);
    return t;
}

ReportTable summaryExportTable(const grid::FlexGridModel &grid, ui::NoticeSink *notices)
{
    ReportTable t;
    const VArray rows = textRows(grid, grid.fixedRows(), grid.fixedCols());
    if (rows.isAllocated()) {
        const Variant kept = FnRmvBlanks(Variant(rows), 2, notices);
        if (kept.isArray())
            t.rows = util::figuresAsNumbers(kept, labelColumns(grid.fixedCols()));
    }
    t.fieldNames = headingNames(grid, grid.fixedCols());
    return t;
}

} // namespace vorn::reports
