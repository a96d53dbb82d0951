// GraphDataExport: the Results menu's "Graph Export Data", the questions it asks and the workbook it writes.
#pragma once
#include "charts/ChartHost.h"
#include "platform/ui/Notice.h"

namespace vorn::charts {

// The Results menu's "Graph Export Data": asks for sheet names when one is missing (Yes opens the Preferences on
// their export page, No takes the defaults), builds the charts of the level without showing them, and writes
// "<sGphFlNm>.xlsx" into the study's "Data" or "PagData" folder, asking before it replaces a workbook. A failed
// build writes nothing. A failure to write is told as "Error in Graph Export:" and why (graphExportFailure).
void ExpGraphData(ChartHost &host, ChartLevel level);
// The box of a failed export of the level's chart data: "Error in Graph Export: " and why, titled "Graph Export".
ui::Notice graphExportFailure(ChartLevel level, const QString &why);

} // namespace vorn::charts
