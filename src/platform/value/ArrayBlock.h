// The shared block of an array and the inline parts of ordinary arrays (include platform/value/Variant.h to use them).
#pragma once
#include "platform/value/VariantCell.h"

namespace vb {

// The shared block of an allocated array. The bounds and, normally, the cells follow this header in the same
// allocation; an array that grew by ReDim Preserve, or took ready cells, keeps its cells in `grown` instead.
struct VArray::Impl {
    std::atomic<int> ref{1};
    int rank = 0;
    size_t count = 0; // cells alive
    Variant *cells = nullptr;
    Dim *dims = nullptr;
    std::vector<Variant> grown;
    mutable std::atomic<std::vector<Dim> *> dimsList{nullptr}; // dims() as a vector, made when asked for
    // A typed array: a kind per cell and a payload of `width` bytes per cell in this block, the other cells in
    // `others` (the payload is their index). `cells` stays null until they are turned into ordinary cells.
    uint8_t *kinds = nullptr;
    unsigned char *payload = nullptr;
    std::vector<Variant> others;
    // Widths by field: field f's payload starts fieldCells * fieldUnits[f] bytes into `payload`, fieldWidth[f]
    // bytes a cell. fieldCount 0: `width` for every cell. fieldMagic finds a cell's field without a division.
    uint64_t fieldMagic = 0;
    // Cells of a field too narrow for them, by place: their side-list entries.
    struct Spill;
    Spill *spill = nullptr;
    uint32_t fieldCells = 0;
    // The first side-list entry a text took: its kind byte names it and the next texts, so they need no payload.
    uint32_t smallBase = UINT32_MAX;
    bool inBlock = true; // the cells follow the bounds in this block; otherwise they are `grown`
    bool piece = false;  // the block is a piece of an ArrayReserve's room, given back there
    uint8_t width = 0;
    uint8_t fieldCount = 0;
    uint8_t fieldWidth[Layout::kMaxFields] = {};
    uint8_t fieldUnits[Layout::kMaxFields] = {};
    // When set, the side list is read from here and `others` is empty.
    SharedSide *sharedSide = nullptr;
};

struct VArray::SharedSide {
    std::atomic<int> ref{1};
    std::vector<Variant> cells;
    SharedSide *hold() noexcept
    {
        ref.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    static void release(SharedSide *s) noexcept
    {
        if (s && s->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete s;
    }
};

class VArray::SideList
{
public:
    SideList() = default;
    SideList(const SideList &o) noexcept : m_side(o.m_side ? o.m_side->hold() : nullptr) {}
    SideList &operator=(SideList o) noexcept
    {
        std::swap(m_side, o.m_side);
        return *this;
    }
    ~SideList() { SharedSide::release(m_side); }

private:
    friend class VArray;
    SharedSide *m_side = nullptr; // the list of entries, held with the arrays that read it
};

inline const std::vector<Variant> &VArray::sideOf(const Impl *d)
{
    return d->sharedSide ? d->sharedSide->cells : d->others;
}

inline VArray::VArray(const VArray &o) noexcept : m_d(o.m_d)
{
    if (m_d)
        m_d->ref.fetch_add(1, std::memory_order_relaxed);
}

inline VArray &VArray::operator=(const VArray &o) noexcept
{
    VArray tmp(o);
    return *this = std::move(tmp);
}

inline VArray &VArray::operator=(VArray &&o) noexcept
{
    if (this != &o) {
        Impl *old = std::exchange(m_d, std::exchange(o.m_d, nullptr));
        if (old && old->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy(old);
    }
    return *this;
}

inline VArray::~VArray()
{
    if (m_d && m_d->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroy(m_d);
}

inline int VArray::rank() const
{
    return m_d ? m_d->rank : 0;
}

inline int VArray::lbound(int dimension) const
{
    if (dimension < 1 || dimension > rank())
        detail::throwSubscriptOutOfRange();
    return m_d->dims[dimension - 1].lower;
}

inline int VArray::ubound(int dimension) const
{
    if (dimension < 1 || dimension > rank())
        detail::throwSubscriptOutOfRange();
    return m_d->dims[dimension - 1].upper;
}

inline size_t VArray::size() const
{
    return m_d ? m_d->count : 0;
}

inline void VArray::detach()
{
    if (m_d && m_d->ref.load(std::memory_order_acquire) != 1)
        detachShared();
}

inline size_t VArray::flatIndex(const int *idx, size_t count) const
{
    if (!m_d || count != size_t(m_d->rank))
        detail::throwSubscriptOutOfRange();
    const Dim *d = m_d->dims;
    size_t flat = 0;
    size_t stride = 1;
    for (size_t i = 0; i < count; ++i) {
        if (idx[i] < d[i].lower || idx[i] > d[i].upper)
            detail::throwSubscriptOutOfRange();
        flat += size_t(idx[i] - d[i].lower) * stride;
        stride *= size_t(d[i].count());
    }
    return flat;
}

inline size_t VArray::flatIndex(const std::vector<int> &idx) const
{
    return flatIndex(idx.data(), idx.size());
}

inline const Variant &VArray::at(std::initializer_list<int> idx) const
{
    const size_t flat = flatIndex(idx.begin(), idx.size()); // first: it checks that there are cells
    return readCells()[flat];
}

inline Variant &VArray::at(std::initializer_list<int> idx)
{
    const size_t flat = flatIndex(idx.begin(), idx.size());
    return changedCells()[flat];
}

inline const Variant &VArray::at(const std::vector<int> &idx) const
{
    const size_t flat = flatIndex(idx.data(), idx.size());
    return readCells()[flat];
}

inline Variant &VArray::at(const std::vector<int> &idx)
{
    const size_t flat = flatIndex(idx.data(), idx.size());
    return changedCells()[flat];
}

inline const Variant &VArray::operator()(int i) const
{
    return at({i});
}
inline Variant &VArray::operator()(int i)
{
    return at({i});
}
inline const Variant &VArray::operator()(int i, int j) const
{
    return at({i, j});
}
inline Variant &VArray::operator()(int i, int j)
{
    return at({i, j});
}

template <std::integral... I>
requires(sizeof...(I) >= 3) const Variant &VArray::operator()(I... idx) const
{
    const int list[] = {int(idx)...};
    const size_t flat = flatIndex(list, sizeof...(I));
    return readCells()[flat];
}

template <std::integral... I>
requires(sizeof...(I) >= 3) Variant &VArray::operator()(I... idx)
{
    const int list[] = {int(idx)...};
    const size_t flat = flatIndex(list, sizeof...(I));
    return changedCells()[flat];
}

inline const Variant *VArray::data() const
{
    return m_d ? readCells() : nullptr;
}

inline Variant *VArray::data()
{
    return m_d ? changedCells() : nullptr;
}

template <typename F> VArray VArray::generateFrom(const Dim *dims, size_t rank, F &makeCell)
{
    if (rank == 0)
        return VArray();
    const size_t n = cellCount(dims, rank);
    VArray out(allocate(dims, rank, Cells::Room));
    // count grows with each cell built, so an exception leaves only built cells to destroy.
    Impl *d = out.m_d;
    for (size_t i = 0; i < n; ++i) {
        new (d->cells + i) Variant(makeCell(i));
        ++d->count;
    }
    return out;
}

template <typename F> void VArray::eachRun(const RunPlan &plan, size_t &visited, F &&run)
{
    size_t index[RunOrder::kMaxRank] = {};
    size_t flat = 0;
    for (visited = 0; visited < plan.cells; visited += plan.counts[0]) {
        run(flat);
        step(index, plan.counts, plan.strides, 1, plan.rank, flat); // start of the next run
    }
}

template <typename F>
VArray VArray::generateRuns(std::initializer_list<Dim> dims, std::initializer_list<int> order, F &&fillRun)
{
    RunPlan plan;
    if (!planRuns(dims, order, plan))
        return VArray();
    VArray out(allocate(dims.begin(), plan.rank, Cells::Room));
    Impl *d = out.m_d;
    size_t visited = 0;
    try {
        eachRun(plan, visited, [&](size_t flat) { fillRun(d->cells + flat, flat, plan.strides[0], plan.counts[0]); });
    } catch (...) {
        destroyVisited(d, plan.rank, plan.counts, plan.strides, visited);
        throw;
    }
    d->count = plan.cells;
    return out;
}

template <typename F>
VArray VArray::generate(std::initializer_list<Dim> dims, std::initializer_list<int> order, F &&makeCell)
{
    return generateRuns(dims, order, [&](Variant *first, size_t flat, size_t stride, size_t count) {
        size_t built = 0;
        try {
            for (; built < count; ++built)
                new (first + built * stride) Variant(makeCell(flat + built * stride));
        } catch (...) {
            for (size_t i = 0; i < built; ++i)
                std::destroy_at(first + i * stride);
            throw;
        }
    });
}

template <typename F> VArray VArray::generate(std::initializer_list<Dim> dims, F &&makeCell)
{
    return generateFrom(dims.begin(), dims.size(), makeCell);
}

template <typename F> VArray VArray::generate(const std::vector<Dim> &dims, F &&makeCell)
{
    return generateFrom(dims.data(), dims.size(), makeCell);
}

} // namespace vb
