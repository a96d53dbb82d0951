// The user's typing into the workbench windows' grids.
#pragma once
#include "platform/grid/FlexGrid.h"
#include <QString>
#include <QTest>

namespace epitest {

// Types text into a cell as key events the grid's editing contract takes, then Enter.
inline void type(vorn::grid::FlexGrid *g, int row, int col, const QString &text)
{
    auto &m = g->model();
    m.setRow(row);
    m.setCol(col);
    QTest::keyClicks(g, text);
    QTest::keyClick(g, Qt::Key_Return);
}

} // namespace epitest
