#include "platform/value/Variant.h"

namespace vb {

struct VArray::Impl {
    std::vector<Dim> dims;
    std::vector<Variant> cells;
};

namespace {

[[noreturn]] void outOfRange() { throw VbError(err::SubscriptOutOfRange); }

size_t cellCount(const std::vector<Dim> &dims)
{
    if (dims.empty()) return 0;
    size_t n = 1;
    for (const Dim &d : dims) {
        if (d.count() < 0) outOfRange();
        n *= size_t(d.count());
    }
    return n;
}

const std::vector<Dim> &noDims()
{
    static const std::vector<Dim> none;
    return none;
}

} // namespace

VArray::VArray() = default;

VArray::VArray(std::vector<Dim> dims)
{
    redim(std::move(dims));
}

VArray::VArray(std::initializer_list<Dim> dims) : VArray(std::vector<Dim>(dims)) {}

VArray VArray::make2D(int rows, int cols)
{
    return VArray({Dim{0, rows - 1}, Dim{0, cols - 1}});
}

VArray VArray::make1D(int count, int lower)
{
    return VArray({Dim{lower, lower + count - 1}});
}

int VArray::rank() const { return m_d ? int(m_d->dims.size()) : 0; }

int VArray::lbound(int dimension) const
{
    if (dimension < 1 || dimension > rank()) outOfRange();
    return m_d->dims[size_t(dimension - 1)].lower;
}

int VArray::ubound(int dimension) const
{
    if (dimension < 1 || dimension > rank()) outOfRange();
    return m_d->dims[size_t(dimension - 1)].upper;
}

const std::vector<Dim> &VArray::dims() const { return m_d ? m_d->dims : noDims(); }

size_t VArray::size() const { return m_d ? m_d->cells.size() : 0; }

void VArray::redim(std::vector<Dim> dims)
{
    if (dims.empty()) {
        m_d.reset();
        return;
    }
    const size_t n = cellCount(dims);
    auto d = std::make_shared<Impl>();
    d->dims = std::move(dims);
    d->cells.resize(n);
    m_d = std::move(d);
}

void VArray::redimPreserve(std::vector<Dim> dims)
{
    if (!isAllocated()) {
        redim(std::move(dims));
        return;
    }
    const auto &old = m_d->dims;
    if (dims.size() != old.size()) outOfRange();
    for (size_t i = 0; i + 1 < dims.size(); ++i)
        if (dims[i].lower != old[i].lower || dims[i].upper != old[i].upper) outOfRange();
    const size_t n = cellCount(dims);
    // The last dimension varies slowest, so the surviving cells are a prefix of the storage once the lower bound
    // of the last dimension is unchanged; a moved lower bound keeps the cells in storage order, as the runtime did.
    detach();
    m_d->cells.resize(n);
    m_d->dims = std::move(dims);
}

void VArray::erase() { m_d.reset(); }

void VArray::detach()
{
    if (!m_d)
        return;
    if (m_d.use_count() != 1)
        m_d = std::make_shared<Impl>(*m_d);
}

size_t VArray::flatIndex(const std::vector<int> &idx) const
{
    return flatIndex(idx.data(), idx.size());
}

size_t VArray::flatIndex(const int *idx, size_t count) const
{
    if (!m_d || count != m_d->dims.size()) outOfRange();
    size_t flat = 0;
    size_t stride = 1;
    for (size_t i = 0; i < count; ++i) {
        const Dim &d = m_d->dims[i];
        if (idx[i] < d.lower || idx[i] > d.upper) outOfRange();
        flat += size_t(idx[i] - d.lower) * stride;
        stride *= size_t(d.count());
    }
    return flat;
}

const Variant &VArray::at(const std::vector<int> &idx) const
{
    return m_d->cells[flatIndex(idx.data(), idx.size())];
}

Variant &VArray::at(const std::vector<int> &idx)
{
    const size_t flat = flatIndex(idx);
    detach();
    return m_d->cells[flat];
}

const Variant &VArray::at(std::initializer_list<int> idx) const
{
    return m_d->cells[flatIndex(idx.begin(), idx.size())];
}

Variant &VArray::at(std::initializer_list<int> idx)
{
    const size_t flat = flatIndex(idx.begin(), idx.size());
    detach();
    return m_d->cells[flat];
}

const Variant *VArray::data() const { return m_d ? m_d->cells.data() : nullptr; }

Variant *VArray::data()
{
    detach();
    return m_d ? m_d->cells.data() : nullptr;
}

bool VArray::sameAs(const VArray &o) const
{
    const auto &a = dims();
    const auto &b = o.dims();
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].lower != b[i].lower || a[i].upper != b[i].upper) return false;
    if (m_d == o.m_d) return true;
    for (size_t i = 0; i < size(); ++i)
        if (!m_d->cells[i].sameAs(o.m_d->cells[i])) return false;
    return true;
}

} // namespace vb
