// NamedControls: named grids and buttons.
#include "util/NamedControls.h"
#include "platform/grid/FlexGrid.h"
#include <QPushButton>

namespace vorn {

grid::FlexGrid *namedGrid(const QString &name, QWidget *parent)
{
    auto *g = new grid::FlexGrid(parent);
    g->setObjectName(name);
    g->model().setObjectName(name);
    return g;
}

grid::FlexGrid *namedGrid(const char *name, QWidget *parent)
{
    // Each byte of name becomes one character, so a name with UTF-8 bytes beyond ASCII would not
    // equal the same text held in a QString; such a name belongs in the QString overload.
    return namedGrid(QString::fromLatin1(name), parent);
}

QPushButton *namedButton(const char *name, const QString &caption, QWidget *parent)
{
    return named(new QPushButton(caption, parent), name);
}

} // namespace vorn
