// The error window.
#include "app/frmgridtest.h"
#include "app/AppState.h"
#include "app/ErrorListGrid.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include "util/GridEdit.h"
#include "util/mnupopup.h"
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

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
    connect(&g, &grid::FlexGridModel::keyPress, this, &frmgridtest::MSFlexGrid1_KeyPress);
    connect(&g, &grid::FlexGridModel::mouseDown, this, &frmgridtest::MSFlexGrid1_MouseDown);

    fillErrorGrid(g, vb::Variant(appState().errors.ArrErrStore()));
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

void frmgridtest::fitAndPlace()
{
    // The widths of the error list hold where the text fits ("Error Number" does not in every font). Long
    // descriptions get up to this much room; beyond it they are cut rather than making the window huge.
    constexpr int kMaxColTwips = 9000;
    grid::widenColsToText(*MSFlexGrid1, kMaxColTwips);

    const QSize designGrid = ui::twipsToPixels(7200, 5190);
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const bool rowsScroll = grid::heightToShowRows(*MSFlexGrid1, MSFlexGrid1->model().rows()) > designGrid.height();
    const int gridWidth = std::min(std::max(designGrid.width(), grid::widthToShowAllCols(*MSFlexGrid1, rowsScroll)),
                                   screen.width());
    MSFlexGrid1->setGeometry(0, 0, gridWidth, designGrid.height());
    resize(std::max(width(), gridWidth), height());

    // Over the middle of the main window, or of the screen without one; never off the screen.
    const QWidget *over = parentWidget() && parentWidget()->isVisible() ? parentWidget()->window() : nullptr;
    QRect place(QPoint(0, 0), frameGeometry().size());
    place.moveCenter(over ? over->frameGeometry().center() : screen.center());
    place.moveLeft(std::clamp(place.left(), screen.left(), std::max(screen.left(), screen.right() - place.width())));
    place.moveTop(std::clamp(place.top(), screen.top(), std::max(screen.top(), screen.bottom() - place.height())));
    move(place.topLeft());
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

void frmgridtest::MSFlexGrid1_KeyPress(int &keyAscii)
{
    WriteKeyOnGrid(keyAscii, MSFlexGrid1->model(), true);
}

void frmgridtest::MSFlexGrid1_MouseDown(int button, int, float, float)
{
    if (button != grid::flex::RightButton)
        return;
    if (mnupopup *menus = popupMenus())
        menus->doPop(*MSFlexGrid1);
}

} // namespace vorn
