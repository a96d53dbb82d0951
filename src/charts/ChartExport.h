// ChartExport: the data of the nine charts of a fresh build written to a workbook (.xlsx), one sheet per chart,
// with the sheet names, start rows and start columns of the Preferences' export page.
#pragma once
#include "charts/ChartHost.h"

namespace vorn::charts {

// Writes chart k's first-year figures for DAP set state.iGphDAP to sheet k: unit u in row startRow(k) + u and
// column c in column startCol(k) + c (both from 1); a text that reads whole as a number is stored as the number,
// Empty and Null cells are left blank. The file goes to path only when it is complete (an old one stays until
// then). False with *error ("<number> <description>") on failure.
bool writeChartWorkbook(const ChartState &state, const VornSettings &settings, const QString &path, QString *error);

// The Results menu's "Graph Export Data": asks for sheet names when one is missing (Yes opens the Preferences on
// their export page, No takes the defaults), builds the charts of the level without showing them, and writes
// "<sGphFlNm>.xlsx" into the study's "Data" or "PagData" folder, asking before it replaces a workbook. A failed
// build writes nothing.
void ExpGraphData(ChartHost &host, ChartLevel level);

} // namespace vorn::charts
