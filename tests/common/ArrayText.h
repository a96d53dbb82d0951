// A two-dimensional array read back from an export, as one line of text to compare.
#pragma once
#include "platform/value/Runtime.h"
#include "util/DelimitedText.h"
#include <QStringList>

namespace vorntest {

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
