// GridEdit: Delete on a selection.
#include "util/GridEdit.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Notice.h"
#include "platform/value/VbError.h"

namespace vorn {

namespace {

void emptyCells(grid::FlexGridModel &g, int top, int bottom, int left, int right)
{
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            g.setTextMatrix(r, c, QString());
}

} // namespace

bool FnClearGridSel(grid::FlexGridModel &grid, bool removeRows, ui::NoticeSink *notices)
{
    try {
        const int fc = grid.fixedCols(), last = grid.cols() - 1;
        // The last test keeps a grid that has only fixed columns from being treated as a whole-row
        // selection.
        const bool wholeRows = grid.selLeft() <= fc && grid.selRight() == last && last >= fc;
        if (wholeRows) {
            if (!removeRows)
                return true;
            const int top = std::max(grid.selTop(), grid.fixedRows());
            // Bottom up, so that a removal does not shift the rows still to be removed.
            for (int r = grid.selBottom(); r >= top; --r) {
                try {
                    grid.removeItem(r);
                } catch (const vb::VbError &e) {
                    // The grid itself refuses to give up its last non-fixed row; that one error
                    // becomes emptying the row from fc on, which keeps the text in its fixed
                    // columns. Any other error goes to the outer handler, and rows already removed
                    // stay removed.
                    if (e.number() != grid::flex::ErrLastRow)
                        throw;
                    emptyCells(grid, r, r, fc, last);
                }
            }
            return false;
        }
        emptyCells(grid, grid.selTop(), grid.selBottom(), grid.selLeft(), grid.selRight());
        return false;
    } catch (const vb::VbError &e) {
        ui::notify(notices, ui::Notice(QString::number(e.number()) + QStringLiteral("  ") + e.description()));
        return false;
    }
}

} // namespace vorn
