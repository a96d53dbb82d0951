#include "platform/grid/GridColumns.h"
#include "platform/grid/FlexGridModel.h"

namespace vorn::grid {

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
}

GridContract &declareColumns(GridContract &contract, const GridColumns &columns, int first)
{
    for (size_t i = 0; i < columns.size(); ++i)
        contract.column(first + int(i), columns[i].rule);
    return contract;
}

} // namespace vorn::grid
