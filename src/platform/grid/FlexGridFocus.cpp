// FlexGrid: where Tab and the focus go, and the keyboard's request for the grid's pop-up menu.
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridGuard.h"
#include "platform/ui/KeyCodes.h"
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <optional>

namespace vorn::grid {

using detail::guarded;

// The one tab rule: in a grid that takes typing, Tab goes along the row to the next cell that takes typing
// (Shift+Tab back), and leaves the grid from the row's last one; a grid of figures is one stop.
bool FlexGrid::focusNextPrevChild(bool next)
{
    FlexGridModel &m = *m_model;
    if (!m.contract().readOnly && hasFocus() && m.row() >= m.fixedRows() && m.row() < m.rows()) {
        int col = m.col() + (next ? 1 : -1);
        while (col >= m.fixedCols() && col < m.cols() && cellReadOnly(m, m.row(), col))
            col += next ? 1 : -1;
        if (col >= m.fixedCols() && col < m.cols()) {
            bool moved = false;
            guarded("tab", [&] {
                m.setCol(col);
                m.ensureVisible(m.row(), col);
                moved = true;
            });
            if (moved)
                return true;
        }
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

namespace {
// Set while a keyboard menu request is delivered: the current cell's middle, on the screen.
std::optional<QPoint> g_keyboardMenuAt;
} // namespace

QPoint FlexGrid::menuPosition()
{
    return g_keyboardMenuAt.value_or(QCursor::pos());
}

void FlexGrid::contextMenuEvent(QContextMenuEvent *e)
{
    if (e->reason() != QContextMenuEvent::Keyboard) {
        e->ignore(); // the mouse's right button is the model's mouse-down already
        return;
    }
    e->accept();
    menuFromKeyboard(e->modifiers());
}

void FlexGrid::menuFromKeyboard(Qt::KeyboardModifiers modifiers)
{
    FlexGridModel &m = *m_model;
    if (m.row() < 0 || m.col() < 0)
        return;
    m.ensureVisible(m.row(), m.col());
    syncFromModel();
    const QRect cell = cellRect(m.row(), m.col());
    const QPoint at = cell.isEmpty() ? viewport()->rect().center() : cell.center();
    g_keyboardMenuAt = viewport()->mapToGlobal(at);
    guarded("menu", [&] {
        const int shift = ui::shiftStateOf(modifiers & ~Qt::ShiftModifier);
        m.userMouseDown(flex::RightButton, shift, at.x() * twipsPerPixelX(), at.y() * twipsPerPixelY());
        m.userMouseUp(flex::RightButton, shift, at.x() * twipsPerPixelX(), at.y() * twipsPerPixelY());
    });
    g_keyboardMenuAt.reset();
}

void FlexGrid::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void FlexGrid::focusOutEvent(QFocusEvent *e)
{
    // A box the window shows while the cell is typed (a refusal) leaves the edit open; going elsewhere ends it.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        guarded("focus", [&] { leaveEdit(); });
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
    guarded("focus", [&] { emit lostFocus(); });
}

} // namespace vorn::grid
