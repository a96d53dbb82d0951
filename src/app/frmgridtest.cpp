// The error window.
#include "app/frmgridtest.h"
#include "app/AppState.h"
#include "app/ErrorListGrid.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include "util/GridEdit.h"
#include "util/mnupopup.h"
#include <QPushButton>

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
