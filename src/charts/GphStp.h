// GphStp: the chart definitions file Gph.stp (ReadGphStp) and the series names of the nine charts
// (SetGphSeriesLbls).
#pragma once
#include "charts/ChartState.h"
#include <QString>

namespace vorn::charts {

// The file's path in the program folder.
QString gphStpPath(const QString &programFolder);

// Reads the file into state.MtxGphPrpty and state.iGphLnCnt. Line 1 must be "[DisplayGraph]" exactly, else the
// matrix stays Empty and iGphLnCnt 1. Each further line is a chart: its fields "{value}" are properties 0, 1, ...
// in order; text before a "{" is skipped, blanks after the last "}" are allowed. Raises 53 for a missing file,
// 9 for fewer than two lines or more than 39 fields, 5 for text after the last "}" or a "{" without "}". For the
// PAG1 set the titles of charts 4 to 8 are made from pag1Caption.
void ReadGphStp(const QString &path, ChartState &state, ChartLevel level, const QString &pag1Caption);
// The same over the file's bytes (tests, and the reader above).
void parseGphStp(const QByteArray &bytes, ChartState &state, ChartLevel level, const QString &pag1Caption);

// The series names of charts 0 to 8 from the age-sex labels of a result array (measure 1); raises 9 when the
// matrix holds fewer than nine charts.
void SetGphSeriesLbls(const vb::VArray &arrResult, ChartState &state);

} // namespace vorn::charts
