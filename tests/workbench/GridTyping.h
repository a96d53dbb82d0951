// The user's typing into the workbench windows' grids.
#pragma once
#include "platform/grid/FlexGrid.h"
#include <QString>

namespace epitest {

// Types text into a cell through the grid's own key handling, then Enter.
inline void type(vorn::grid::FlexGrid *g, int row, int col, const QString &text)
{
    auto &m = g->model();
    m.setRow(row);
    m.setCol(col);
    for (QChar c : text)
        m.userKeyPress(c.unicode());
    m.userKeyPress(13);
}

} // namespace epitest
