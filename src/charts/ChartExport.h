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

} // namespace vorn::charts
