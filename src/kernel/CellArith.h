// The runtime's addition and multiplication of the cells the builders meet.
#pragma once
#include "platform/value/Arith.h"
#include "platform/value/Variant.h"

namespace vorn::kernel_detail {

// a + b with the runtime's rules for the cells the builders hold (Empty counts 0, Integer + Integer stays Integer,
// Single + Single stays Single, Double wins); other kinds go through the value layer. Null is the caller's
// business.
inline vb::Variant cellSum(const vb::Variant &a, const vb::Variant &b)
{
    using vb::VarType;
    if (a.isEmpty())
        return b.isEmpty() ? vb::Variant(int16_t(0)) : b;
    if (b.isEmpty())
        return a;
    const VarType ta = a.type(), tb = b.type();
    if (ta == VarType::Single && tb == VarType::Single)
        return vb::Variant(a.toSingle() + b.toSingle());
    const bool aPlain = ta == VarType::Integer || ta == VarType::Single || ta == VarType::Double;
    const bool bPlain = tb == VarType::Integer || tb == VarType::Single || tb == VarType::Double;
    if (aPlain && bPlain) {
        if (ta == VarType::Double || tb == VarType::Double)
            return vb::Variant(a.toDouble() + b.toDouble());
        if (ta == VarType::Single || tb == VarType::Single)
            return vb::Variant(float(a.toDouble() + b.toDouble()));
        const int sum = int(a.toInt()) + int(b.toInt());
        if (sum >= -32768 && sum <= 32767)
            return vb::Variant(int16_t(sum));
        return vb::Variant(sum);
    }
    return vb::add(a, b);
}

// a * b with the same rules; Null gives Null.
inline vb::Variant cellProduct(const vb::Variant &a, const vb::Variant &b)
{
    using vb::VarType;
    if (a.isNull() || b.isNull())
        return vb::Variant::null();
    if (b.type() == VarType::Double && (a.isNumberType() || a.isEmpty()) && a.type() != VarType::Currency)
        return vb::Variant(a.toDouble() * b.toDouble());
    if (a.isEmpty() && b.isEmpty())
        return vb::Variant(int16_t(0));
    return vb::mul(a, b);
}

} // namespace vorn::kernel_detail
