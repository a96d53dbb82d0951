// GraphDataExport: the Results menu's "Graph Export Data", the questions it asks and the workbook it writes.
#pragma once
#include "charts/ChartHost.h"

namespace vorn::charts {

// The Results menu's "Graph Export Data": asks for sheet names when one is missing (Yes opens the Preferences on
// their export page, No takes the defaults), builds the charts of the level without showing them, and writes
// "<sGphFlNm>.xlsx" into the study's "Data" or "PagData" folder, asking before it replaces a workbook. A failed
// build writes nothing.
void ExpGraphData(ChartHost &host, ChartLevel level);

} // namespace vorn::charts
