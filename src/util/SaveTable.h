// SaveTable: the table a window's Save As writes from its grid: codes and names as text, figures as numbers, so a
// spreadsheet sums them and a database or dBase table gives them a number type.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <optional>

namespace vorn::util {

// A figure as the program's grids show it ("120", "-3.25", "1,234.5", "1E-05", ".5"); a code with a leading zero
// ("007"), a code with letters or an empty cell is none.
std::optional<double> figureOf(const QString &text);

// The rows with every text cell that reads as a figure made that number (a Double), except in the first
// labelColumns columns (codes and names, kept as they are) and the first headingRows rows (column names). A
// column of figures is then a number field in every kind of file; a column that also holds words ("NA") stays a
// text field in a database or dBase table and keeps its figures as numbers in a worksheet. A value that is not a
// two-dimensional array comes back as it is.
vb::Variant figuresAsNumbers(const vb::Variant &rows, int labelColumns, int headingRows = 0);

} // namespace vorn::util
