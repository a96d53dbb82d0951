// ChartsMenu: the Results menu's chart entries (Graphs and Graph Export Data of the BPU and PAG1 submenus), the
// registration of the chart window, and the way another window shows a chart it filled itself.
#pragma once
#include "charts/ChartHost.h"
#include "platform/chart/ChartModel.h"
#include <functional>
#include <map>
#include <memory>

namespace vorn {
namespace ui {
class FormRegistry;
}

namespace charts {

// Registers frmnew over one chart host made from env and plugs mnu_bpuGraphs, mnu_pag1Graphs,
// mnu_bpuGraphExptDat and mnu_Pag1GraphExportdata into commands.
void registerChartForms(ui::FormRegistry &forms, ChartEnv env, std::map<QString, std::function<void()>> &commands);

// The host registerChartForms made (null before).
ChartHost *chartHost();

// Results > ... > "&Graphs": builds the level's charts and shows chart 0 in the chart window.
void ShowBpuGraphs(ChartHost &host);
void ShowPag1Graphs(ChartHost &host);

// The chart window in the interpolator's mode, showing a model its caller filled (for instance chart type 3, a
// table through setChartData, title "Sprague Interpolator Error!!!" in Arial 15). Returns false when the window is
// not registered.
bool showCallerChart(const chart::ChartModel &model);

} // namespace charts
} // namespace vorn
