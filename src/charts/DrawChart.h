// DrawChart: applies the current chart's row of the property matrix and its figures for the chosen DAP set to
// the chart model, and says what the window shows beside it (caption, data grid).
#pragma once
#include "charts/ChartState.h"
#include "platform/chart/ChartModel.h"

namespace vorn::charts {

struct DrawOutcome {
    QString caption;
    bool showGrid = false; // property 31 is "True": the data grid is shown, filled from grid
    vb::Variant grid;      // (unit, column) of the chart's data for the DAP set
    vb::Variant headers;   // the chart's column headers
    bool complete = false; // every step ran
    QString error;         // the description of the failure that stopped the drawing; empty when none
};

// One drawing of chart state.iCrntGph with DAP set state.iGphDAP. A failure stops at the step where it happens,
// keeping what the steps before set, and is returned in error. Charts 7 and 8 narrow their series names to the
// groups present.
DrawOutcome DrawChart(ChartState &state, chart::ChartModel &model);
// A redraw after a change: two drawings in a row, so that series the new figures add get the series settings too.
DrawOutcome redrawChart(ChartState &state, chart::ChartModel &model);

// Whose figures the chart draws: "Study LODZ, year 2021, by Gmina, DAP 1: discount rate 0.03, K 1, ..." (the set in
// dapSetWords), the study and year of the build, its unit level and the DAP set drawn. It opens the chart's
// footnote.
QString chartSubject(const ChartState &state);
// The window caption: what the chart is of, and chartSubject.
QString chartCaption(const ChartState &state);

} // namespace vorn::charts
