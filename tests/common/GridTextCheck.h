// What a shown grid view cuts of its text: columns out of view and cell texts wider than their cells.
#pragma once
#include "platform/grid/FlexGrid.h"
#include <QFontMetrics>
#include <QScrollBar>
#include <QStringList>
#include <string>

namespace vorntest {

// The faults, "; "-separated ("column 3 out of view; cell 1,3 cuts '1[0.03,1,0.04,0.1658]'"); empty when the view
// shows every column whole and every text inside its cell. Measured as the view paints: its font, its cell rectangles
// and the 2 + 3 pixels it keeps clear beside a cell's text. The view must be shown and its events processed.
inline std::string cutTexts(const vorn::grid::FlexGrid &view)
{
    const vorn::grid::FlexGridModel &m = view.model();
    QStringList faults;
    if (view.horizontalScrollBar()->isVisible())
        faults << QStringLiteral("horizontal scroll bar shown");
    const int viewportWidth = view.viewport()->width();
    QFont bold = view.font();
    bold.setBold(true);
    for (int c = 0; c < m.cols(); ++c) {
        const QRect head = view.cellRect(0, c);
        if (head.isEmpty() || head.right() >= viewportWidth) {
            faults << QStringLiteral("column %1 out of view").arg(c);
            continue;
        }
        for (int r = 0; r < m.rows(); ++r) {
            const QString text = m.textMatrix(r, c);
            const QFontMetrics fm(m.boldAt(r, c) ? bold : view.font());
            if (fm.horizontalAdvance(text) > head.width() - 5)
                faults << QStringLiteral("cell %1,%2 cuts '%3'").arg(r).arg(c).arg(text);
        }
    }
    return faults.join(QStringLiteral("; ")).toStdString();
}

} // namespace vorntest
