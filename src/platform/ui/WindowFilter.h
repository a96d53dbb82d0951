// WindowFilter: a window's rule over the events aimed at any of its controls is an application-wide event filter,
// installed once per window however often the window asks for it.
#pragma once
#include <QCoreApplication>
#include <QWidget>

namespace vorn::ui {

// Installs the filter make() builds (called only the first time) as the application's, once per window and mark.
template <class Make> void filterOncePerWindow(QWidget *window, const char *mark, Make make)
{
    if (!window || !QCoreApplication::instance() || window->property(mark).toBool())
        return;
    window->setProperty(mark, true);
    QCoreApplication::instance()->installEventFilter(make());
}

} // namespace vorn::ui
