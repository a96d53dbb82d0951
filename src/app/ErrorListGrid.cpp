// The error window's grid filled from the error list.
#include "app/ErrorListGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "util/GridArray.h"

namespace vorn {

void fillErrorGrid(grid::FlexGridModel &g, const vb::Variant &ArrErrStore)
{
    static const char *const headers[] = {"S.No", "Error Number", "Error Description", "Error Source"};
    static const int widths[] = {500, 1050, 4000, 2000};
    if (g.cols() < 4)
        g.setCols(4);
    for (int c = 0; c < 4; ++c)
        g.setColWidth(c, widths[c]);
    if (ArrErrStore.isArray() && ArrErrStore.array().rank() == 2) {
        // Below and right of the fixed cells, the rows numbered in the fixed column.
        FnArrToGrid(ArrErrStore, g, 0, 0);
    } else {
        // Down to the header row.
        g.setFixedRows(1);
        g.setRows(1);
    }
    for (int c = 0; c < 4; ++c)
        g.setTextMatrix(0, c, QString::fromLatin1(headers[c]));
}

} // namespace vorn
