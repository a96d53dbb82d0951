// Small builders of cells and arrays for the computation-input tests.
#pragma once
#include "ArrayText.h"
#include "QtPrint.h"
#include "platform/value/Variant.h"
#include <QStringList>
#include <initializer_list>
#include <ostream>

namespace vorntest {

// A table from rows of cells.
inline vb::VArray table(std::initializer_list<std::initializer_list<vb::Variant>> rows)
{
    const int nr = int(rows.size());
    const int nc = nr ? int(rows.begin()->size()) : 0;
    vb::VArray t = vb::VArray::make2D(nr, nc);
    int r = 0;
    for (const auto &row : rows) {
        int c = 0;
        for (const auto &cell : row)
            t.at({r, c++}) = cell;
        ++r;
    }
    return t;
}

} // namespace vorntest
