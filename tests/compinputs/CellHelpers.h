// Small builders of cells and arrays for the computation-input tests.
#pragma once
#include "QtPrint.h"
#include "platform/value/Variant.h"
#include <QStringList>
#include <initializer_list>
#include <ostream>

namespace vorntest {

inline vb::VArray textList(const QStringList &items)
{
    vb::VArray a = vb::VArray::make1D(int(items.size()));
    for (int i = 0; i < items.size(); ++i)
        a.at({i}) = vb::Variant(items[i]);
    return a;
}

inline QStringList textsOf(const vb::Variant &list)
{
    QStringList out;
    const vb::VArray &a = list.array();
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        out << a.at({i}).toString();
    return out;
}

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
