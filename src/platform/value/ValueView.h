// ValueView: an array seen by value only, as the readers of results take it.
#pragma once
#include "platform/value/CellIndex.h"
#include "platform/value/Variant.h"

namespace vb {

// An array's bounds and cells read as values, never as a reference into it: a typed array read through a view
// stays compact, and a reader holding one cannot change or turn the array by mistake. The view reads the array
// it was made from, which must outlive it (a temporary passed to a function taking a view lives long enough), so
// the array's later changes show through.
class ValueView
{
public:
    ValueView(const VArray &array) noexcept : m_a(&array) {} // NOLINT(google-explicit-constructor)

    int rank() const { return m_a->rank(); }
    bool isAllocated() const { return m_a->isAllocated(); }
    bool isTyped() const { return m_a->isTyped(); }
    int lbound(int dimension = 1) const { return m_a->lbound(dimension); } // error 9 as VArray's
    int ubound(int dimension = 1) const { return m_a->ubound(dimension); }
    const std::vector<Dim> &dims() const { return m_a->dims(); }
    size_t size() const { return m_a->size(); }

    // A cell by its indexes (error 9 outside the bounds or with another count of indexes).
    template <std::integral... I> Variant value(I... idx) const { return m_a->value(idx...); }
    Variant value(std::initializer_list<int> idx) const { return m_a->value(idx); }
    // For loops over every cell: a cell by its place in storage order (first index fastest; unchecked), and the
    // distance in that order between neighbours along a dimension (1-based; error 9).
    Variant cellAt(size_t flat) const { return m_a->cellAt(flat); }
    // A Single or Double cell in storage order as its number, without making a cell (VArray::numberAt).
    VArray::NumberKind numberAt(size_t flat, double &number) const { return m_a->numberAt(flat, number); }
    size_t stride(int dimension) const
    {
        const CellIndex index(*m_a);
        if (dimension < 1 || dimension > index.rank())
            detail::throwSubscriptOutOfRange();
        return index.stride(dimension);
    }
    bool sameAs(const ValueView &o) const { return m_a->sameAs(*o.m_a); }

private:
    const VArray *m_a;
};

} // namespace vb
