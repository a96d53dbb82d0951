// The one accessor of the program's shared state.
#include "app/AppState.h"
#include <QCoreApplication>
#include <memory>

namespace vorn {

namespace {

// Calls go to the installed state while this pointer is set, otherwise to one built on first use;
// the pointer does not own what it points to.
AppState *g_installed = nullptr;

AppState &programState()
{
    static std::unique_ptr<AppState> state = [] {
        auto s = std::make_unique<AppState>();
        // Without an application object the folder stays empty, and later calls do not look it up
        // again.
        if (QCoreApplication::instance())
            s->programFolder = QCoreApplication::applicationDirPath();
        return s;
    }();
    return *state;
}

} // namespace

AppState &appState()
{
    return g_installed ? *g_installed : programState();
}

AppState *setAppState(AppState *state)
{
    AppState *previous = g_installed;
    g_installed = state;
    return previous;
}

} // namespace vorn
