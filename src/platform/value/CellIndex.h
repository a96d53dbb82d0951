// CellIndex: flat positions of cells in an array's storage (first index fastest), the one index arithmetic of the
// six-dimensional result layout (year, BPU, DAP set, cause, age-sex group, measure) and of any other rank up to six.
#pragma once
#include "platform/value/VArray.h"
#include "platform/value/VbError.h"
#include <array>
#include <cstddef>
#include <vector>

namespace vb {

// The bounds and strides of an array, taken once. Element access by index (operator()) checks the bounds and
// raises error 9 as the array's own access does; place() is for loops whose indexes are known to lie within them.
class CellIndex
{
public:
    CellIndex() = default;
    explicit CellIndex(const VArray &a) : CellIndex(a.dims()) {}
    explicit CellIndex(const std::vector<Dim> &dims) : m_rank(int(dims.size()))
    {
        if (m_rank > 6)
            detail::throwSubscriptOutOfRange();
        size_t stride = 1;
        for (size_t d = 0; d < dims.size(); ++d) {
            m_lower[d] = dims[d].lower;
            m_upper[d] = dims[d].upper;
            m_stride[d] = stride;
            stride *= size_t(dims[d].count());
        }
        m_size = m_rank > 0 ? stride : 0;
    }
    // An index of six dimensions from 0 that refuses (error 9) an array of another shape.
    static CellIndex sixFromZero(const VArray &a)
    {
        CellIndex i(a);
        if (i.m_rank != 6)
            detail::throwSubscriptOutOfRange();
        for (int d = 0; d < 6; ++d)
            if (i.m_lower[size_t(d)] != 0)
                detail::throwSubscriptOutOfRange();
        return i;
    }

    int rank() const { return m_rank; }
    size_t size() const { return m_size; }
    int lower(int d) const { return m_lower[size_t(d - 1)]; } // 1-based dimension numbers
    int upper(int d) const { return m_upper[size_t(d - 1)]; }
    int count(int d) const { return m_upper[size_t(d - 1)] - m_lower[size_t(d - 1)] + 1; }
    // Distance between neighbouring cells of dimension d (1-based).
    size_t stride(int d) const { return m_stride[size_t(d - 1)]; }
    // Error 9 unless i lies within dimension d's bounds.
    void check(int d, int i) const
    {
        if (d < 1 || d > m_rank || i < m_lower[size_t(d - 1)] || i > m_upper[size_t(d - 1)])
            detail::throwSubscriptOutOfRange();
    }

    // The place of a cell by its indexes, each within its bounds (error 9 otherwise, or for another count).
    template <typename... I> size_t operator()(I... idx) const
    {
        static_assert(sizeof...(I) >= 1 && sizeof...(I) <= 6);
        if (int(sizeof...(I)) != m_rank)
            detail::throwSubscriptOutOfRange();
        const int list[] = {int(idx)...};
        size_t flat = 0;
        for (size_t d = 0; d < sizeof...(I); ++d) {
            if (list[d] < m_lower[d] || list[d] > m_upper[d])
                detail::throwSubscriptOutOfRange();
            flat += size_t(list[d] - m_lower[d]) * m_stride[d];
        }
        return flat;
    }
    // The same place unchecked, for indexes a loop keeps within the bounds.
    template <typename... I> size_t place(I... idx) const
    {
        static_assert(sizeof...(I) >= 1 && sizeof...(I) <= 6);
        const int list[] = {int(idx)...};
        size_t flat = 0;
        for (size_t d = 0; d < sizeof...(I); ++d)
            flat += size_t(list[d] - m_lower[d]) * m_stride[d];
        return flat;
    }
    // Where index i of dimension d (1-based) adds to a place (unchecked).
    size_t offset(int d, int i) const { return size_t(i - m_lower[size_t(d - 1)]) * m_stride[size_t(d - 1)]; }

private:
    int m_rank = 0;
    size_t m_size = 0;
    std::array<int, 6> m_lower{};
    std::array<int, 6> m_upper{};
    std::array<size_t, 6> m_stride{};
};

} // namespace vb
