// CellIndex and cell arithmetic for the builders' loops: flat positions of cells in an array (first index fastest)
// with the bounds check of element access, and the runtime's addition and multiplication of the cells they meet.
#pragma once
#include "platform/value/Arith.h"
#include "platform/value/Variant.h"
#include <array>
#include <cstddef>

namespace vorn::kernel_detail {

// Flat positions in an array of up to six dimensions. Out-of-range indexes raise error 9, as element access does.
class CellIndex
{
public:
    explicit CellIndex(const vb::VArray &a) : m_rank(a.rank())
    {
        size_t stride = 1;
        for (int d = 0; d < m_rank && d < 6; ++d) {
            m_lower[size_t(d)] = a.lbound(d + 1);
            m_upper[size_t(d)] = a.ubound(d + 1);
            m_stride[size_t(d)] = stride;
            stride *= size_t(m_upper[size_t(d)] - m_lower[size_t(d)] + 1);
        }
        if (m_rank > 6)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
    }

    int rank() const { return m_rank; }
    int lower(int d) const { return m_lower[size_t(d - 1)]; } // 1-based dimension numbers
    int upper(int d) const { return m_upper[size_t(d - 1)]; }

    template <typename... I> size_t operator()(I... idx) const
    {
        static_assert(sizeof...(I) >= 1 && sizeof...(I) <= 6);
        if (int(sizeof...(I)) != m_rank)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        const int list[] = {int(idx)...};
        size_t flat = 0;
        for (size_t d = 0; d < sizeof...(I); ++d) {
            if (list[d] < m_lower[d] || list[d] > m_upper[d])
                throw vb::VbError(vb::err::SubscriptOutOfRange);
            flat += size_t(list[d] - m_lower[d]) * m_stride[d];
        }
        return flat;
    }

    // Distance between neighbouring cells of dimension d (1-based).
    size_t stride(int d) const { return m_stride[size_t(d - 1)]; }

private:
    int m_rank;
    std::array<int, 6> m_lower{};
    std::array<int, 6> m_upper{};
    std::array<size_t, 6> m_stride{};
};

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
