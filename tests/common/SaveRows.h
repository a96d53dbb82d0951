// The small table the tests of the Save As and export roads write: two causes with a figure each, and the names
// of its two fields.
#pragma once
#include "platform/value/Variant.h"
#include <QString>

namespace vorntest {

inline vb::Variant rows2D()
{
    vb::VArray a = vb::VArray::make2D(2, 2);
    a(0, 0) = vb::Variant(QStringLiteral("A01"));
    a(0, 1) = vb::Variant(1.5);
    a(1, 0) = vb::Variant(QStringLiteral("A02"));
    a(1, 1) = vb::Variant(2.5);
    return vb::Variant(a);
}

inline vb::Variant names2()
{
    vb::VArray a = vb::VArray::make1D(2);
    a(0) = vb::Variant(QStringLiteral("Cause"));
    a(1) = vb::Variant(QStringLiteral("Value"));
    return vb::Variant(a);
}

} // namespace vorntest
