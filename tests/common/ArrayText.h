// Arrays as text to compare: a list of texts made into a one-dimensional array and read back, and a
// two-dimensional array read back from an export as one line.
#pragma once
#include "platform/value/Runtime.h"
#include "util/DelimitedText.h"
#include <QStringList>

namespace vorntest {

// A one-dimensional array from 0 holding the texts.
inline vb::VArray textList(const QStringList &items)
{
    vb::VArray a = vb::VArray::make1D(int(items.size()));
    for (int i = 0; i < items.size(); ++i)
        a.at({i}) = vb::Variant(items[i]);
    return a;
}

// The texts of a one-dimensional array, an Empty cell as "<Empty>".
inline QStringList textsOf(const vb::Variant &list)
{
    QStringList out;
    const vb::VArray &a = list.array();
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        out << (a.at({i}).isEmpty() ? QStringLiteral("<Empty>") : a.at({i}).toString());
    return out;
}

// Rows joined by "/", cells by ",", blanks of every kind as "".
inline QString flat(const vb::Variant &v)
{
    if (!v.isArray())
        return QStringLiteral("<not an array: %1>").arg(v.debugText());
    const vb::VArray &a = v.array();
    QStringList rows;
    for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
        QStringList cells;
        for (int c = a.lbound(2); c <= a.ubound(2); ++c)
            cells << (vb::isBlank(a(r, c)) ? QString() : vorn::util::cellText(a(r, c)));
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('/'));
}

} // namespace vorntest
