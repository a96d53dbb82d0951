// named: the one way a window names a control. A control's name is what the window's own lookups, the menu walk
// and the tests find it by.
#pragma once
#include <QString>

namespace vorn::ui {

// Any control given its name, e.g. named(new QLineEdit(this), "txtLage").
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace vorn::ui
