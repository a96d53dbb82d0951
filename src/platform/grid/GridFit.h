// GridFit: widths and sizes at which a grid view shows its text whole, for windows whose texts must not be cut.
#pragma once
#include "platform/grid/FlexGrid.h"
#include <QFont>
#include <climits>

namespace vorn::grid {

// The font the view draws a cell's text in.
QFont cellFont(const FlexGrid &view, bool bold = false);

// The column width, in twips, at which `text` shows whole in the view, the cell's inner margins included.
int textWidthTwips(const FlexGrid &view, const QString &text, bool bold = false);

// The width, in twips, that the widest text of column `col` needs (0 when the column holds no text).
int colTextWidthTwips(const FlexGrid &view, int col);

// Widens every column whose text would be cut to the width that text needs, but not beyond maxTwips; a column that
// is already wide enough keeps its width, so the widths a window sets stay wherever they suffice.
void widenColsToText(FlexGrid &view, int maxTwips = INT_MAX);

// The outer width, in pixels, at which the view shows every column with no horizontal scroll bar; with
// roomForVerticalBar, also while the vertical scroll bar is up (the view has more rows than it shows).
int widthToShowAllCols(const FlexGrid &view, bool roomForVerticalBar);

// The outer height, in pixels, at which the view shows its first `rows` rows (fixed rows included) whole.
int heightToShowRows(const FlexGrid &view, int rows);

} // namespace vorn::grid
