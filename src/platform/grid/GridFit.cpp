// Text widths of grid cells in the view's font, and the view sizes that show them whole.
#include "platform/grid/GridFit.h"
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace vorn::grid {

namespace {

// The painter leaves 2 pixels left and 3 right of a cell's text (grid line included); one more pixel absorbs the
// rounding of column edges, which are placed from the running total of the twips widths.
constexpr int kCellMarginPx = 6;

} // namespace

QFont cellFont(const FlexGrid &view, bool bold)
{
    // As the view applies the model's font: its family and size on the widget's font.
    QFont f = view.font();
    const FlexGridModel &m = view.model();
    if (!m.fontName().isEmpty())
        f.setFamily(m.fontName());
    if (m.fontSize() > 0)
        f.setPointSizeF(m.fontSize());
    f.setBold(bold);
    return f;
}

int textWidthTwips(const FlexGrid &view, const QString &text, bool bold)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics fm(cellFont(view, bold));
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return int(std::ceil((widest + kCellMarginPx) * view.twipsPerPixelX()));
}

int colTextWidthTwips(const FlexGrid &view, int col)
{
    const FlexGridModel &m = view.model();
    int widest = 0;
    for (int r = 0; r < m.rows(); ++r)
        widest = std::max(widest, textWidthTwips(view, m.textMatrix(r, col), m.boldAt(r, col)));
    return widest;
}

void widenColsToText(FlexGrid &view, int maxTwips)
{
    FlexGridModel &m = view.model();
    for (int c = 0; c < m.cols(); ++c) {
        const int need = std::min(colTextWidthTwips(view, c), maxTwips);
        if (need > m.colWidth(c))
            m.setColWidth(c, need);
    }
}

int widthToShowAllCols(const FlexGrid &view, bool roomForVerticalBar)
{
    const FlexGridModel &m = view.model();
    int twips = 0;
    for (int c = 0; c < m.cols(); ++c)
        twips += m.colWidth(c);
    int w = int(std::ceil(twips / view.twipsPerPixelX())) + 2 * view.frameWidth() + 1;
    if (roomForVerticalBar)
        w += view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    return w;
}

int heightToShowRows(const FlexGrid &view, int rows)
{
    const FlexGridModel &m = view.model();
    int twips = 0;
    for (int r = 0; r < std::min(rows, m.rows()); ++r)
        twips += m.rowHeight(r);
    return int(std::ceil(twips / view.twipsPerPixelY())) + 2 * view.frameWidth() + 1;
}

} // namespace vorn::grid
