// The error window.
#include "app/frmgridtest.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/Notice.h"
#include "app/AppState.h"
#include "app/ErrorListGrid.h"
#include "app/ShellForms.h"
#include "platform/ui/FormRegistry.h"
#include "util/GridArray.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include "util/GridEdit.h"
#include "util/mnupopup.h"
#include <QFontMetrics>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace vorn {

frmgridtest::frmgridtest(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmgridtest"));
    setWindowTitle(QStringLiteral("Errors to be rectified"));
    resize(ui::twipsToPixels(7140, 5190));

    MSFlexGrid1 = new grid::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(ui::twipsToPixelsRect(0, 0, 7200, 5190));
    MSFlexGrid1->setFrameShape(QFrame::NoFrame);
    grid::FlexGridModel &g = MSFlexGrid1->model();
    g.setRows(4);
    g.setCols(4);
    g.setFixedRows(1);
    g.setFixedCols(1);

    // Below the grid, outside the first client area: it shows when the window is made larger.
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(ui::twipsToPixelsRect(4080, 6720, 1320, 360));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // Esc closes the window whichever control has the focus; other keys go on to the control.
    ui::KeyPreview::closeOnEscape(this);

    connect(&g, &grid::FlexGridModel::keyDown, this, &frmgridtest::MSFlexGrid1_KeyDown);
    // The errors found are read and copied; Delete takes a row off the list.
    grid::GridContract list = grid::GridContract::figures();
    list.windowDeletes = true;
    MSFlexGrid1->declare(list);
    connect(&g, &grid::FlexGridModel::mouseDown, this, &frmgridtest::MSFlexGrid1_MouseDown);

    fillErrorGrid(g, vb::Variant(appState().errors.ArrErrStore()));
}

void frmgridtest::showFresh(const vb::VArray *table)
{
    ui::FormRegistry &f = ui::forms();
    const QString name = QString::fromLatin1(formname::frmgridtest);
    if (!f.unload(name))
        return;
    if (table) {
        if (auto *w = f.form<frmgridtest>(name))
            FnFillGrid(vb::Variant(*table), w->MSFlexGrid1->model());
    }
    f.show(name);
}

void frmgridtest::showEvent(QShowEvent *event)
{
    if (!m_fitted) {
        m_fitted = true;
        fitAndPlace();
    }
    QWidget::showEvent(event);
    // The list is asked for while a question box or the main window's own showing is still under way; once
    // they are done it comes in front, where the user looks for it.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        raise();
        activateWindow();
    });
}

namespace {

// The text a cell shows goes within its rectangle less the 2 + 3 pixels the view keeps clear, and one more that
// the rounding of column edges may take.
constexpr int kTextMarginPx = 6;

// The height, in pixels, a text needs when broken between words at this width.
int wrappedHeightPx(const QFontMetrics &fm, int widthPx, const QString &text)
{
    return fm.boundingRect(QRect(0, 0, std::max(1, widthPx), 1 << 20), int(Qt::TextWordWrap | Qt::AlignLeft), text)
        .height();
}

} // namespace

void frmgridtest::fitAndPlace()
{
    grid::FlexGrid &view = *MSFlexGrid1;
    grid::FlexGridModel &g = view.model();
    const QRect screen = ui::freeScreenArea(*this);
    const QSize designGrid = ui::twipsToPixels(7200, 5190);

    // Every column as wide as its widest text. When that makes the grid wider than the screen, the widest column
    // gives up the difference and its texts go on over more lines: a description is read whole, never cut.
    grid::widenColsToText(view);
    const int frame = frameGeometry().width() - geometry().width();
    const int room = screen.width() - std::max(0, frame);
    if (grid::widthToShowAllCols(view, true) > room && g.cols() > 0) {
        int widest = 0;
        for (int c = 1; c < g.cols(); ++c)
            if (g.colWidth(c) > g.colWidth(widest))
                widest = c;
        const double tppX = view.twipsPerPixelX();
        const int excessTwips = int(std::ceil((grid::widthToShowAllCols(view, true) - room) * tppX));
        constexpr int kNarrowestWrapTwips = 2000;
        g.setColWidth(widest, std::max(kNarrowestWrapTwips, g.colWidth(widest) - excessTwips));
        g.setWordWrap(true);
        const QFontMetrics fm(grid::cellFont(view));
        const int textPx = int(g.colWidth(widest) / tppX) - kTextMarginPx;
        for (int r = 0; r < g.rows(); ++r) {
            const int needPx = wrappedHeightPx(fm, textPx, g.textMatrix(r, widest)) + 2;
            const int needTwips = int(std::ceil(needPx * view.twipsPerPixelY()));
            if (needTwips > g.rowHeight(r))
                g.setRowHeight(r, needTwips);
        }
    }

    const bool rowsScroll = grid::heightToShowRows(view, g.rows()) > designGrid.height();
    const int gridWidth = std::min(std::max(designGrid.width(), grid::widthToShowAllCols(view, rowsScroll)),
                                   screen.width());
    view.setGeometry(0, 0, gridWidth, designGrid.height());
    resize(std::max(width(), gridWidth), height());

    // Over the middle of the main window, or of the screen without one; never off the screen.
    ui::centreOverMainWindow(*this);
}

void frmgridtest::MSFlexGrid1_KeyDown(int &keyCode, int)
{
    if (keyCode != grid::flex::key::Delete)
        return;
    // The grid refuses to remove its last row; that is not worth a message.
    try {
        grid::FlexGridModel &g = MSFlexGrid1->model();
        g.removeItem(g.row());
    } catch (...) {
    }
}

void frmgridtest::MSFlexGrid1_MouseDown(int button, int, float, float)
{
    if (button != grid::flex::RightButton)
        return;
    if (mnupopup *menus = popupMenus())
        menus->doPop(*MSFlexGrid1);
}

} // namespace vorn
