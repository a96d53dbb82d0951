// FlexGridGuard: the grid widget's guard around the window handlers its events run (internal to the grid).
#pragma once
#include <QtGlobal>
#include <exception>

namespace vorn::grid::detail {

// Window handlers run inside these calls; whatever they fail to catch stops here, not in the event loop.
template <typename F> void guarded(const char *what, F f)
{
    try {
        f();
    } catch (const std::exception &e) {
        qWarning("FlexGrid %s: uncaught error: %s", what, e.what());
    }
}

} // namespace vorn::grid::detail
