// What the two calculator windows build alike: controls placed in twips, grids wired to their editors and to the
// window's F2 editor, marker pictures, the window's height and the question before Escape closes it.
#pragma once
#include "calculators/CalcDap.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Twips.h"
#include <QLabel>
#include <QPushButton>
#include <optional>
#include <vector>

class QMenu;
class QVBoxLayout;

namespace vorn {
class GridEditor;
class CalcAgeGridEditor;
class CalcDapEditor;
class CalcDataGridEditor;
} // namespace vorn

namespace vorn::calcui {

// Sets a calculator window up: its name and title, closed is deleted, the menu bar (File with Print, Save and
// Exit, and Help; Print, Save and Help are not offered and answer with notAvailable; Exit closes the window) and
// the client area below it, which is returned. fileMenu receives the File menu.
QWidget *setUpCalculatorWindow(QWidget *window, const QString &name, const QString &title, const char *printCaption,
                               const QString &notAvailable, QMenu *&fileMenu);

// Wires the DAP set grid to its editor: its clicks and cell events, the focus it asks back.
void wireDapGrid(QWidget *window, grid::FlexGrid *grid, CalcDapEditor *editor);
// Wires an age-interval grid to its editor: the editor's cell events, F2 for the window's floating editor and the
// right button's age-group menu (its errors titled errorTitle).
void wireAgeGrid(QWidget *window, grid::FlexGrid *grid, CalcAgeGridEditor *editor, GridEditor *floating,
                 const QString &errorTitle);
// Wires a data sheet to its editor: the editor's cell events (its key presses under the error guard named
// keyPressSource, unguarded when that is empty), F2 for the window's floating editor, the right button's sheet
// menu, and marker shown when the sheet loses the focus.
void wireDataGrid(QWidget *window, grid::FlexGrid *grid, CalcDataGridEditor *editor, GridEditor *floating,
                  QLabel *marker, const QString &keyPressSource = QString());

// Places a control at a rectangle in twips; returns it.
template <class W> W *place(W *w, double left, double top, double width, double height)
{
    w->setGeometry(ui::twipsToPixelsRect(left, top, width, height));
    return w;
}
// A button placed at a rectangle in twips, made wide enough for its caption.
QPushButton *placeButton(QPushButton *b, double left, double top, double width, double height);
QLabel *makeLabel(QWidget *parent, const QString &text, double left, double top);
// A marker picture: hidden until its step is done.
QLabel *makeMarker(QWidget *parent, double left, double top);

// Sizes the grid to show every row and column, no wider than maxWidth pixels (beyond it the grid scrolls
// sideways and keeps room for its scroll bar).
void fitGrid(grid::FlexGrid *g, int maxWidth);
// Makes the window taller when its client area must reach bottom (pixels in the client's coordinates).
void growToShow(QWidget *window, QWidget *client, int bottom);

// The height of the window as it stands in the main window (its frame's when it is a multiple-document child).
void setWindowHeightTwips(QWidget *w, double twips);
void maximiseInMainWindow(QWidget *w);

// Cuts the window's controls off from it before they go, so nothing they do while going reaches the window's own
// parts (already gone when a window's destructor ends).
void detachControls(QWidget *window);

// The DAP sets ticked in the built-in DAP grid. A refused tick is said and the grid's cursor put on its cell
// (null then); an empty list means nothing is ticked, which the caller says in its own words.
std::optional<std::vector<CalcDapSet>> takeChosenDapSets(grid::FlexGrid *dapGrid);

} // namespace vorn::calcui
