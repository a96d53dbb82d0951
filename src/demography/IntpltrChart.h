// IntpltrChart: the interpolator's error chart: the source groups' figures as a line, one point per group, so a
// jump between neighbouring groups can be seen. It is shown in the chart window's interpolator mode.
#pragma once
#include "demography/Interpolator.h"
#include "platform/chart/ChartModel.h"

namespace vorn::demog {

// The chart as the chart window gets it: a two-dimensional line, one row per group (its label and figure).
chart::ChartModel intpltrChartModel(const QString &title, const std::vector<ChartPoint> &points);

// Shows the chart window with these points; false when the chart window is not registered.
bool showIntpltrChart(const QString &title, const std::vector<ChartPoint> &points);

} // namespace vorn::demog
