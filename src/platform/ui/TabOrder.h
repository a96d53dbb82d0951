// TabOrder: Tab and Shift+Tab go through a window's controls in the order a person fills them: the fields row by
// row from the top, each row from the left, then the grids, then the buttons below them, whatever order the
// controls were made or laid out in.
#pragma once
#include <QList>

class QWidget;

namespace vorn::ui {

// A control that holds a grid of cells marks itself with this property (a table view is one without it): Tab
// reaches it after the fields, so a grid beside a column of boxes does not cut into them.
inline constexpr char kGridStopProperty[] = "vornGridStop";

// The controls Tab reaches in the window now (shown, enabled, taking the focus by Tab), in the order a person fills
// them: the fields in on-screen order (the controls whose vertical middles lie within half a control's height of
// each other form one row), then the grids in on-screen order, then the controls lying wholly below every grid
// (the window's buttons).
QList<QWidget *> tabStops(QWidget *window);

// Keeps the window's Tab order the one tabStops gives. It is set again just before each Tab or Shift+Tab aimed at one
// of the window's controls, so tab pages, options and boxes shown later take their places too; a control that
// uses Tab itself (a grid moving between cells) keeps it. Of each group of options Tab reaches the chosen one (the
// first on the screen when none is chosen); the arrow keys move between them.
void tabInScreenOrder(QWidget *window);

} // namespace vorn::ui
