// Drives a shown window as a person does: the mouse on a widget or on a grid cell, keys to the widget that has
// focus. Nothing here writes a model or calls a handler: every step goes through Qt's own event delivery, so
// window-wide filters, editors and grids see what they would see from a keyboard and a mouse.
#pragma once
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;

namespace vorn {
class FRMMAINMENU;
namespace grid {
class FlexGrid;
class FlexGridModel;
}
} // namespace vorn

namespace typing {

// The widget that has the keyboard focus now (the active window when no widget has it).
QWidget *focus();
// Lets posted events, deferred slots and repaints run.
void settle();

// A left click (or a double-click, as the mouse gives it: a click, then the double-click) at the widget's centre.
void click(QWidget *w);
void doubleClick(QWidget *w);

// The mouse on a grid's cell, on the grid's viewport at the cell's rectangle; the cell is scrolled into view first.
void clickCell(vorn::grid::FlexGrid &g, int row, int col);
void doubleClickCell(vorn::grid::FlexGrid &g, int row, int col);

// Keys to the widget that has focus, one by one.
void typeText(const QString &text);
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Esc pressed in the widget that has focus, with no edit open: true once the window is hidden or gone (a window
// may delete itself as it closes; only a guarded pointer looks at it afterwards).
bool escapeCloses(QWidget *window);

// The box clicked, its text taken back with Backspace from its end, then the text typed.
void retype(QLineEdit *box, const QString &text);

// The cell clicked, the text typed, then the closing key.
void typeCell(vorn::grid::FlexGrid &g, int row, int col, const QString &text, Qt::Key end = Qt::Key_Return);

// The menu leaf reached from the main window's menu bar through these captions ("&" left out), or null.
QAction *menuAction(vorn::FRMMAINMENU &w, const QStringList &captions);
// Triggers that leaf as a click on it would; false when a caption on the way is missing or the leaf is disabled.
bool trigger(vorn::FRMMAINMENU &w, const QStringList &captions);

// The window's push button with this caption (a failure is recorded when there is none), and a grid's column by
// its heading in row 0 (-1 when none).
QPushButton *buttonNamed(QWidget *window, const QString &caption);
int columnOf(const vorn::grid::FlexGridModel &g, const QString &heading);

// The shown window of that object name (a top-level window or one inside the main window), or null.
QWidget *shownWindow(const QString &objectName);
template <class W> W *openWindow(const QString &objectName)
{
    return qobject_cast<W *>(shownWindow(objectName));
}

} // namespace typing
