// A grid's texts row by row, its cells joined by "|": what a person reads off it, to compare two showings.
#pragma once
#include "platform/grid/FlexGridModel.h"
#include <QStringList>

namespace vorntest {

inline QStringList gridRows(const vorn::grid::FlexGridModel &g)
{
    QStringList rows;
    for (int r = 0; r < g.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.cols(); ++c)
            cells << g.textMatrix(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace vorntest
