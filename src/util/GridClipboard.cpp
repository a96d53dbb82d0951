// GridClipboard: block copy, cut, remove and paste between grids, the local buffer and the clipboard.
#include "util/GridClipboard.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "util/DelimitedText.h"
#include "util/UtilErrors.h"

namespace vorn {

vb::Variant FnGridSelToArr(grid::FlexGridModel &grid, int16_t mode, GridClipState &state)
{
    const int top = grid.selTop(), bottom = grid.selBottom();
    const int left = grid.selLeft(), right = grid.selRight();
    vb::Variant block;
    if (mode != 2) {
        vb::VArray a = vb::VArray::make2D(bottom - top + 1, right - left + 1);
        for (int i = 0; i <= bottom - top; ++i)
            for (int j = 0; j <= right - left; ++j)
                a(i, j) = vb::Variant(grid.textMatrix(top + i, left + j));
        block = vb::Variant(a);
        // The texts are saved before any cell is emptied or row removed below, so a cut block is
        // complete in the buffer.
        state.ArrLocalClip = block;
    }
    if (mode != 1 && mode != 2)
        return block;

    const int fr = grid.fixedRows(), fc = grid.fixedCols(), last = grid.cols() - 1;
    // A selection that starts inside the fixed columns still counts as whole rows, provided it
    // reaches the last column.
    const bool wholeRows = left <= fc && right == last;
    // Rows go from the bottom up because removing one shifts those below it; the rows still to be
    // handled keep their index. Stopping at fr spares selected fixed rows.
    for (int r = bottom; r >= std::max(top, fr); --r) {
        // The row count is tested again for each row, as it shrinks with each removal. With one
        // fixed row and rows 1 to 3 selected out of 4, rows 3 and 2 are removed; two rows are then
        // left, so row 1 is emptied instead.
        if (wholeRows && grid.rows() > fr + 1) {
            grid.removeItem(r);
        } else {
            const int from = wholeRows ? fc : std::max(left, fc);
            for (int c = from; c <= right; ++c)
                grid.setTextMatrix(r, c, QString());
        }
    }
    return mode == 1 ? block : vb::Variant();
}

void CopyArrToClipboard(const vb::Variant &arr)
{
    if (!arr.isArray())
        return;
    try {
        const vb::VArray &a = arr.array();
        if (a.rank() != 2)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        const QString tab = QStringLiteral("\t");
        QString text;
        for (int i = a.lbound(1); i <= a.ubound(1); ++i) {
            for (int j = a.lbound(2); j <= a.ubound(2); ++j) {
                if (j > a.lbound(2))
                    text += tab;
                text += util::quoteField(util::cellText(a(i, j)), tab);
            }
            text += QStringLiteral("\r\n");
        }
        // The text is built in full before the clipboard is cleared, so an error while converting
        // a cell leaves the previous clipboard content in place.
        ui::clipboard().clear();
        ui::clipboard().setText(text);
    } catch (const std::exception &ex) {
        const vb::VbError e = vb::asVbError(ex);
        ui::prompter().msgBox(vb::errorDescription(e), ui::vbOKOnly, QStringLiteral("vorn: %1").arg(e.number()));
    }
}

} // namespace vorn
