/*
 * Builds the parts the calculator windows share and ties each grid to the editor that answers its
 * events. A window is set up first, which yields the client widget its controls go on; a grid is
 * wired once its editor exists, since the handlers hold raw pointers to both and own neither. The
 * handlers take the window as their context object, and that is what lets detachControls cut them
 * off later. A window that stands in a QMdiSubWindow is resized through that frame.
 */
#include "calculators/CalcWindowParts.h"
#include "calculators/CalcAgeDefs.h"
#include "calculators/CalcDap.h"
#include "calculators/CalcDataGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiServices.h"
#include "util/GridView.h"
#include "util/mnupopup.h"
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

namespace vorn::calcui {

namespace {

// The notice text is captured by value because the menu handlers run long after this call, when
// the caller's string may be gone.
QMenu *addCalculatorMenus(QWidget *window, QVBoxLayout *layout, const char *printCaption, const QString &notAvailable)
{
    auto *bar = new QMenuBar(window);
    layout->setMenuBar(bar);
    QMenu *file = bar->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnu_File"));
    const auto refuse = [notAvailable] { ui::prompter().msgBox(notAvailable); };
    for (const auto &[caption, name] :
         {std::pair{printCaption, "mnu_File_Print"}, std::pair{"Save...", "mnu_File_Save"}}) {
        QAction *a = file->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, window, refuse);
    }
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("mnu_File_Exit"));
    QObject::connect(exit, &QAction::triggered, window, [window] { window->close(); });
    QAction *help = bar->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnu_Help"));
    QObject::connect(help, &QAction::triggered, window, refuse);
    return file;
}

} // namespace

QWidget *setUpCalculatorWindow(QWidget *window, const QString &name, const QString &title, const char *printCaption,
                               const QString &notAvailable, QMenu *&fileMenu)
{
    window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    fileMenu = addCalculatorMenus(window, layout, printCaption, notAvailable);
    auto *client = new QWidget(window);
    layout->addWidget(client, 1);
    return client;
}

namespace {

// The cell events every calculator sheet hands its editor, and F2 for the floating editor.
template <class Editor> void wireCellEvents(QWidget *window, grid::FlexGrid *grid, Editor *e, GridEditor *floating)
{
    grid::FlexGridModel &g = grid->model();
    QObject::connect(&g, &grid::FlexGridModel::enterCell, window, [e] { e->EnterCell(); });
    QObject::connect(&g, &grid::FlexGridModel::leaveCell, window, [e] { e->LeaveCell(); });
    floating->attach(*grid);
    // The key code goes on by reference, so the editor may change it for whoever raised the event.
    // F2 is left to the floating editor.
    QObject::connect(&g, &grid::FlexGridModel::keyDown, window, [e](int &k, int) {
        if (k != 0 && k != ui::key::F2)
            e->KeyDown(k);
    });
}

} // namespace

void wireDapGrid(QWidget *window, grid::FlexGrid *grid, CalcDapEditor *editor)
{
    grid::FlexGridModel &g = grid->model();
    editor->takeFocus = [grid] { grid->setFocus(); };
    QObject::connect(&g, &grid::FlexGridModel::click, window, [editor] { editor->Click(); });
    QObject::connect(&g, &grid::FlexGridModel::enterCell, window, [editor] { editor->EnterCell(); });
    QObject::connect(&g, &grid::FlexGridModel::leaveCell, window, [editor] { editor->LeaveCell(); });
    grid->declare(CalcDapEditor::contract());
}

void wireAgeGrid(QWidget *window, grid::FlexGrid *grid, CalcAgeGridEditor *editor, GridEditor *floating,
                 const QString &errorTitle)
{
    wireCellEvents(window, grid, editor, floating);
    grid->declare(editor->contract());
    QObject::connect(&grid->model(), &grid::FlexGridModel::mouseDown, window,
                     [grid, errorTitle](int button, int, float, float) {
                         if (button != grid::flex::RightButton)
                             return;
                         // An error raised while the menu runs goes to the guard under errorTitle.
                         // popupMenus may return null, and the click then does nothing.
                         ui::guardHandler(
                             [grid] {
                                 if (mnupopup *menus = popupMenus())
                                     menus->DoAgeGrp(*grid, 2);
                             },
                             ui::numberedError(errorTitle));
                     });
}

void wireDataGrid(QWidget *window, grid::FlexGrid *grid, CalcDataGridEditor *editor, GridEditor *floating,
                  QLabel *marker, const QString &keyPressSource)
{
    wireCellEvents(window, grid, editor, floating);
    grid->declare(editor->contract());
    // Enter in the last cell goes on to what the window does next (the YLL and YLD window: its compute button).
    QObject::connect(grid, &grid::FlexGrid::cellEntered, window, [grid, editor, keyPressSource](int row, int col) {
        const grid::FlexGridModel &m = grid->model();
        // The sheet's size is read when Enter is pressed, since rows and columns change after the
        // wiring: with 5 rows and 6 columns, cell (4, 5) is the last. lastCellDone is looked up
        // then too, so a window may set it later or leave it empty.
        if (row != m.rows() - 1 || col != m.cols() - 1 || !editor->lastCellDone)
            return;
        if (keyPressSource.isEmpty())
            editor->lastCellDone();
        else
            ui::guardHandler([&] { editor->lastCellDone(); }, ui::errorFrom(keyPressSource));
    });
    popUpOnRightButton(window, grid);
    QObject::connect(grid, &grid::FlexGrid::lostFocus, window, [marker] { marker->show(); });
}

QLabel *makeLabel(QWidget *parent, const QString &text, double left, double top)
{
    auto *l = new QLabel(text, parent);
    l->move(ui::twipsToPixelsPoint(left, top));
    l->adjustSize();
    return l;
}

QPushButton *placeButton(QPushButton *b, double left, double top, double width, double height)
{
    QRect r = ui::twipsToPixelsRect(left, top, width, height);
    // The twips give only the least width: a caption that needs 95 pixels widens a 79 pixel
    // rectangle to 95, and the button then reaches further right. The height stays as asked.
    r.setWidth(std::max(r.width(), b->sizeHint().width()));
    b->setGeometry(r);
    return b;
}

QLabel *makeMarker(QWidget *parent, double left, double top)
{
    auto *l = new QLabel(parent);
    l->setPixmap(parent->style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    l->move(ui::twipsToPixelsPoint(left, top));
    l->resize(16, 16);
    l->hide();
    return l;
}

void fitGrid(grid::FlexGrid *g, int maxWidth)
{
    // A pixel per column and row to spare: the view rounds each column and row to whole pixels on its own.
    const int wanted = grid::widthToShowAllCols(*g, false) + g->model().cols();
    int height = grid::heightToShowRows(*g, g->model().rows()) + g->model().rows();
    // Columns wider than maxWidth bring up the sideways scroll bar, which would take room from the
    // last row unless the grid grows by its thickness. With 900 pixels wanted and 800 allowed, the
    // grid is 800 wide and that much taller.
    if (wanted > maxWidth)
        height += g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
    // The bars of the old size go first, so the new size is measured without them; the grid sets them anew.
    g->verticalScrollBar()->setRange(0, 0);
    g->horizontalScrollBar()->setRange(0, 0);
    g->resize(std::min(wanted, maxWidth), height);
    g->model().refresh();
}

void growToShow(QWidget *window, QWidget *client, int bottom)
{
    // The client has to end 8 pixels below bottom. With a client 300 high and bottom at 400,
    // missing is 108: the minimum height becomes 408 and the frame grows by 108. The minimum is
    // raised even for a maximised frame, which keeps its size, and it is not lowered here.
    const int missing = bottom + 8 - client->height();
    if (client->minimumHeight() < bottom + 8)
        client->setMinimumHeight(bottom + 8);
    if (missing <= 0)
        return;
    QWidget *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()) ? window->parentWidget() : window;
    if (frame->isMaximized())
        return;
    frame->resize(frame->width(), frame->height() + missing);
}

void setWindowHeightTwips(QWidget *w, double twips)
{
    // A child window's height is governed by its QMdiSubWindow, title bar included, so that frame
    // is resized; a free window is its own frame.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w;
    frame->resize(frame->width(), ui::twipsToPixelsY(twips));
}

void maximiseInMainWindow(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    else
        w->showMaximized();
}

void detachControls(QWidget *window)
{
    // The search goes through the whole tree, so controls nested in the client are reached too.
    // For each one both ways back are closed: its event filter and the connections that have the
    // window as receiver or context. Connections between two controls stay.
    for (QObject *o : window->findChildren<QObject *>()) {
        o->removeEventFilter(window);
        QObject::disconnect(o, nullptr, window, nullptr);
    }
}

std::optional<std::vector<CalcDapSet>> takeChosenDapSets(grid::FlexGrid *dapGrid)
{
    // Callers have three outcomes to tell apart: nullopt after a refusal that has already been
    // shown, an empty list when nothing is ticked, and the chosen sets.
    const CalcDapChoice choice = chosenDapSets(dapGrid->model());
    if (!choice.refusal.isEmpty()) {
        ui::prompter().msgBox(choice.refusal, ui::vbOKOnly + ui::vbExclamation);
        dapGrid->model().setRow(choice.row);
        dapGrid->model().setCol(choice.col);
        dapGrid->setFocus();
        return std::nullopt;
    }
    return choice.sets;
}

} // namespace vorn::calcui
