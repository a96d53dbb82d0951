// NamedControls: the one way a window makes a named grid or button. A control's name is what the window's own
// lookups, the menu walk and the tests find it by.
#pragma once
#include "platform/ui/Named.h"
#include <QString>

class QPushButton;
class QWidget;

namespace vorn {

namespace grid {
class FlexGrid;
}

using ui::named;

// A grid on parent; the grid and its model both carry the name.
grid::FlexGrid *namedGrid(const QString &name, QWidget *parent);
grid::FlexGrid *namedGrid(const char *name, QWidget *parent);

// A push button with its caption on parent.
QPushButton *namedButton(const char *name, const QString &caption, QWidget *parent);

} // namespace vorn
