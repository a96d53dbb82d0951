// GridEdit: the typing rules and Delete for every editable grid (the floating editor is in GridView).
#include "util/GridEdit.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Notice.h"
#include "platform/value/Runtime.h"

namespace vorn {

QString gridCellName(const grid::FlexGridModel &grid, int row, int col)
{
    QString heading = grid.fixedRows() > 0 && col < grid.cols() ? grid.textMatrix(0, col).trimmed() : QString();
    if (heading.isEmpty())
        heading = QStringLiteral("column %1").arg(col + 1 - grid.fixedCols());
    QString label = grid.fixedCols() > 0 && row < grid.rows() && col > 0 ? grid.textMatrix(row, 0).trimmed()
                                                                         : QString();
    if (label.isEmpty())
        label = QStringLiteral("row %1").arg(row + 1 - grid.fixedRows());
    return heading + QStringLiteral(", ") + label;
}

QString numberKeyRefusal(const grid::FlexGridModel &grid, int row, int col, const QString &text, int keyAscii)
{
    if (keyAscii < 32 || keyAscii > 0xFFFF || keyAscii == 127)
        return {};
    const QChar ch{char16_t(keyAscii)};
    if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch == QLatin1Char('.') && !text.contains(ch)))
        return {};
    return QStringLiteral("Invalid Data. The cell %1 takes a number: \"%2\" cannot be typed into it.")
        .arg(gridCellName(grid, row, col), QString(ch));
}

void WriteKeyOnGrid(int &keyAscii, grid::FlexGridModel &grid, bool numeric, ui::NoticeSink &refusals)
{
    if (grid.rows() == 0 || grid.cols() == 0)
        return;
    const int r = grid.row(), c = grid.col();
    QString text = grid.textMatrix(r, c);
    const int key = keyAscii;
    if (key == grid::flex::key::Back) {
        if (!text.isEmpty()) {
            text.chop(1);
            grid.setTextMatrix(r, c, text);
        }
        return;
    }
    if (key == grid::flex::key::Return) {
        if (numeric && !text.isEmpty())
            grid.setTextMatrix(r, c, vb::CStr(vb::Variant(vb::Val(text))));
        if (c + 1 == grid.cols()) {
            if (r == grid.rows() - 1) {
                grid.setRows(grid.rows() + 1);
                grid.refresh();
            }
            grid.setRow(r + 1);
            grid.setCol(grid.fixedCols());
            if (!grid.rowIsVisible(grid.row()))
                grid.setTopRow(grid.row());
        } else {
            grid.setCol(c + 1);
        }
        return;
    }
    if (key <= 0 || key > 0xFFFF)
        return;
    const QChar ch{char16_t(key)};
    if (numeric) {
        const QString refusal = numberKeyRefusal(grid, r, c, text, key);
        if (refusal.isEmpty() && key >= 32)
            grid.setTextMatrix(r, c, text + ch);
        else if (!refusal.isEmpty())
            refusals.notify({refusal, ui::Severity::Exclamation, QStringLiteral("Vorn")});
        return;
    }
    // Control characters (Escape, Ctrl+letters) would go into the data unseen.
    if (key < 32)
        return;
    grid.setTextMatrix(r, c, text + ch);
}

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
        const bool wholeRows = grid.selLeft() <= fc && grid.selRight() == last && last >= fc;
        if (wholeRows) {
            if (!removeRows)
                return true;
            const int top = std::max(grid.selTop(), grid.fixedRows());
            for (int r = grid.selBottom(); r >= top; --r) {
                try {
                    grid.removeItem(r);
                } catch (const vb::VbError &e) {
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
