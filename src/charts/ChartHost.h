// ChartHost: what the chart windows and the Results menu's chart entries share: the program state they read, the
// chart state of the last build, and how to reach the program folder, the PAG1 caption and the Preferences.
#pragma once
#include "charts/ChartBuilders.h"
#include "charts/ChartState.h"
#include "results/ComputeSession.h"
#include <functional>

namespace vorn::charts {

struct ChartEnv {
    ComputeSession *session = nullptr;
    std::function<QString()> programFolder;
    std::function<QString()> pag1Caption;  // the Results menu's caption of the PAG1 level
    std::function<void()> openPreferences; // shows the Preferences dialog (on its export page when asked)
};

struct ChartHost {
    ChartEnv env;
    ChartState state;
    // Where the builders' messages go; the window layer's, which shows them at once (none when null).
    ui::NoticeSink *notices = nullptr;

    // The build inputs over the program state.
    ChartBuildInputs inputs(ChartLevel level) const;
};

} // namespace vorn::charts
