// ChartFiles: where chart pictures and chart-data workbooks go: the study's folder under the statistical-output
// folder, a folder per chart set, and file names made safe from chart titles.
#pragma once
#include "charts/ChartState.h"
#include "setup/VornSettings.h"
#include <QString>

namespace vorn::charts {

// "Graphs" for the BPU charts, "PagGraphs" for the PAG1 charts.
QString pictureFolderWord(ChartLevel level);
// "Data" or "PagData".
QString dataFolderWord(ChartLevel level);
// The statistical-output folder (relative to the program's folder, that folder itself when not set), the study's
// folder in it and the word's folder in that, joined.
QString chartFolder(const VornSettings &settings, const QString &studyId, const QString &word);
// A chart title as a file name: characters a file name cannot hold (/ \ : * ? " < > | and control characters)
// become "_", leading and trailing blanks and dots go, and an empty result is "Chart".
QString safeFileName(const QString &title);
// Makes the folder and its parents; false with *error saying why.
bool makeFolder(const QString &folder, QString *error);

} // namespace vorn::charts
