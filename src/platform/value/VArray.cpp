#include "platform/value/ArrayReserve.h"
#include "platform/value/Background.h"
#include "platform/value/Variant.h"
#include <algorithm>
#include <memory>
#include <unordered_map>

namespace vb {

namespace detail {
void throwSubscriptOutOfRange()
{
    throw VbError(err::SubscriptOutOfRange);
}
} // namespace detail

namespace {

using detail::throwSubscriptOutOfRange;

size_t roundUp16(size_t bytes)
{
    return (bytes + 15) / 16 * 16;
}

size_t dimsBytes(size_t rank)
{
    return roundUp16(rank * sizeof(Dim));
}

const std::vector<Dim> &noDims()
{
    static const std::vector<Dim> none;
    return none;
}

} // namespace

size_t VArray::cellCount(const Dim *dims, size_t rank)
{
    if (rank == 0)
        return 0;
    size_t n = 1;
    for (size_t i = 0; i < rank; ++i) {
        if (dims[i].count() < 0)
            throwSubscriptOutOfRange();
        n *= size_t(dims[i].count());
    }
    return n;
}

size_t VArray::blockBytes(const Dim *, size_t rank, size_t cells)
{
    // Block layout: the header, the bounds, then the cells (when they live in the block).
    static_assert(alignof(Impl) <= 16 && alignof(Variant) <= 16 && alignof(Dim) <= 16);
    return roundUp16(sizeof(Impl)) + dimsBytes(rank) + cells * sizeof(Variant);
}

VArray::Impl *VArray::allocate(const Dim *dims, size_t rank, Cells cells)
{
    const size_t n = cellCount(dims, rank);
    size_t cellBytes = 0;
    if (cells != Cells::NoCells) {
        cellBytes = n * sizeof(Variant);
        if (n != 0 && cellBytes / n != sizeof(Variant))
            throw VbError(err::OutOfMemory);
    }
    const size_t headerBytes = roundUp16(sizeof(Impl));
    Impl *d = newBlock(dims, rank, VArray::blockBytes(dims, rank, cellBytes / sizeof(Variant)));
    char *block = reinterpret_cast<char *>(d);
    if (cells == Cells::NoCells) {
        d->inBlock = false;
        return d;
    }
    d->cells = reinterpret_cast<Variant *>(block + headerBytes + dimsBytes(rank));
    if (cells == Cells::Empty) {
        std::uninitialized_value_construct_n(d->cells, n);
        d->count = n;
    }
    return d;
}

VArray::Impl *VArray::newBlock(const Dim *dims, size_t rank, size_t bytes)
{
    bool piece = false;
    char *block = detail::takeReservedBlock(bytes, piece);
    if (!block)
        block = static_cast<char *>(::operator new(bytes));
    auto *d = new (block) Impl;
    d->piece = piece;
    d->rank = int(rank);
    d->dims = reinterpret_cast<Dim *>(block + roundUp16(sizeof(Impl)));
    std::copy(dims, dims + rank, d->dims);
    return d;
}

void VArray::runOrder(const Dim *dims, size_t rank, std::initializer_list<int> order, RunOrder &out)
{
    if (rank > RunOrder::kMaxRank || order.size() != rank
        || !orderedStrides(dims, rank, order.begin(), out.counts, out.strides))
        throw VbError(err::InvalidCall);
}

bool VArray::planRuns(std::initializer_list<Dim> dims, std::initializer_list<int> order, RunPlan &plan)
{
    return planRuns(dims.begin(), dims.size(), order, plan);
}

bool VArray::planRuns(const Dim *dims, size_t rank, std::initializer_list<int> order, RunPlan &plan)
{
    plan.rank = rank;
    if (plan.rank == 0 && order.size() == 0)
        return false;
    runOrder(dims, plan.rank, order, plan);
    plan.cells = cellCount(dims, plan.rank);
    return true;
}

VArray::Layout::Layout(std::initializer_list<Width> fields) noexcept : m_widths{}, m_count(0)
{
    if (fields.size() == 0) {
        m_widths[0] = Width::Eight;
        return;
    }
    if (fields.size() > kMaxFields) {
        // Too many to keep apart: the widest for every cell.
        Width w = Width::Zero;
        for (Width f : fields)
            w = std::max(w, f);
        m_widths[0] = w;
        return;
    }
    std::copy(fields.begin(), fields.end(), m_widths);
    m_count = uint8_t(fields.size());
}

VArray::Width VArray::Layout::widest() const
{
    Width w = m_widths[0];
    for (size_t f = 1; f < m_count; ++f)
        w = std::max(w, m_widths[f]);
    return w;
}

namespace {

// A layout as an array of these bounds takes it: by field where the list fits the last dimension, otherwise the
// widest width for every cell.
struct TypedShape {
    uint8_t width = 0;
    uint8_t fieldCount = 0;
    uint8_t fieldWidth[VArray::Layout::kMaxFields] = {};
    uint8_t fieldUnits[VArray::Layout::kMaxFields] = {};
    uint32_t fieldCells = 0;
    size_t payloadBytes = 0;
};

TypedShape shapeOf(const Dim *dims, size_t rank, size_t cells, VArray::Layout layout)
{
    TypedShape t;
    const size_t fields = layout.fields();
    // The field of a cell is found by a multiplication that is exact for fewer than 2^32 cells, at least two a
    // field.
    if (layout.perField() && rank > 0 && size_t(std::max(dims[rank - 1].count(), 0)) == fields
        && cells < (uint64_t(1) << 32) && cells / fields >= 2) {
        t.fieldCount = uint8_t(fields);
        t.fieldCells = uint32_t(cells / fields);
        unsigned units = 0;
        for (size_t f = 0; f < fields; ++f) {
            t.fieldWidth[f] = uint8_t(layout.width(f));
            t.fieldUnits[f] = uint8_t(units);
            units += t.fieldWidth[f];
        }
        t.payloadBytes = size_t(t.fieldCells) * units;
    } else {
        t.width = uint8_t(layout.widest());
        t.payloadBytes = cells * t.width;
    }
    return t;
}

} // namespace

// Where a cell too large for its field's payload went in the side list.
struct VArray::Impl::Spill {
    std::unordered_map<size_t, uint32_t> at;
};

const Variant &VArray::spilled(size_t flat) const
{
    return sideOf(m_d)[m_d->spill->at.find(flat)->second];
}

size_t VArray::typedBlockBytes(const Dim *dims, size_t rank, size_t cells, Layout layout)
{
    return roundUp16(sizeof(Impl)) + dimsBytes(rank) + roundUp16(cells)
           + shapeOf(dims, rank, cells, layout).payloadBytes;
}

VArray::Impl *VArray::allocateTyped(const Dim *dims, size_t rank, Layout layout)
{
    const size_t n = cellCount(dims, rank);
    if (n > (size_t(-1) - 4096) / 16)
        throw VbError(err::OutOfMemory);
    const size_t headerBytes = roundUp16(sizeof(Impl));
    const TypedShape shape = shapeOf(dims, rank, n, layout);
    Impl *d = newBlock(dims, rank, headerBytes + dimsBytes(rank) + roundUp16(n) + shape.payloadBytes);
    char *block = reinterpret_cast<char *>(d);
    d->inBlock = false;
    d->count = n;
    d->kinds = reinterpret_cast<uint8_t *>(block + headerBytes + dimsBytes(rank));
    d->payload = reinterpret_cast<unsigned char *>(d->kinds) + roundUp16(n);
    d->width = shape.width;
    d->fieldCount = shape.fieldCount;
    d->fieldCells = shape.fieldCells;
    std::copy(shape.fieldWidth, shape.fieldWidth + shape.fieldCount, d->fieldWidth);
    std::copy(shape.fieldUnits, shape.fieldUnits + shape.fieldCount, d->fieldUnits);
    if (shape.fieldCount)
        d->fieldMagic = UINT64_MAX / shape.fieldCells + 1;
    return d;
}

void VArray::planSpans(const std::vector<Dim> &dims, size_t spanDims, RunPlan &plan)
{
    const size_t rank = dims.size();
    if (spanDims == 0 || spanDims > rank || rank > RunOrder::kMaxRank)
        throw VbError(err::InvalidCall);
    plan.rank = rank - spanDims + 1;
    plan.cells = cellCount(dims.data(), rank);
    plan.counts[0] = cellCount(dims.data(), spanDims);
    plan.strides[0] = 1;
    for (size_t i = 1; i < plan.rank; ++i) {
        plan.counts[i] = size_t(std::max(dims[spanDims - 1 + i].count(), 0));
        plan.strides[i] = plan.strides[i - 1] * plan.counts[i - 1];
    }
}

VArray::Impl *VArray::copyTyped(const Impl *src)
{
    const size_t rank = size_t(src->rank), n = src->count;
    const size_t kindsAt = roundUp16(sizeof(Impl)) + dimsBytes(rank);
    // The payload runs from its start to the end of the last field's (or of the one width's) cells.
    const size_t payloadBytes = src->fieldCount ? size_t(src->fieldCells)
                                                      * (src->fieldUnits[src->fieldCount - 1]
                                                         + src->fieldWidth[src->fieldCount - 1])
                                                : n * src->width;
    Impl *d = newBlock(src->dims, rank, kindsAt + roundUp16(n) + payloadBytes);
    char *block = reinterpret_cast<char *>(d);
    d->inBlock = false;
    d->count = n;
    d->kinds = reinterpret_cast<uint8_t *>(block + kindsAt);
    d->payload = reinterpret_cast<unsigned char *>(d->kinds) + roundUp16(n);
    std::memcpy(d->kinds, src->kinds, n);
    std::memcpy(d->payload, src->payload, payloadBytes);
    d->width = src->width;
    d->fieldCount = src->fieldCount;
    d->fieldCells = src->fieldCells;
    d->fieldMagic = src->fieldMagic;
    std::copy(src->fieldWidth, src->fieldWidth + src->fieldCount, d->fieldWidth);
    std::copy(src->fieldUnits, src->fieldUnits + src->fieldCount, d->fieldUnits);
    d->smallBase = src->smallBase;
    VArray guard(d); // released if a copy below runs out of memory
    if (src->spill)
        d->spill = new Impl::Spill(*src->spill);
    if (src->sharedSide)
        d->sharedSide = src->sharedSide->hold();
    else
        d->others = src->others;
    guard.m_d = nullptr;
    return d;
}

VArray::TypedPacker::TypedPacker(Impl *target, size_t runCount, const SideList *seed)
    : m_d(target), m_buffer(runCount ? static_cast<Variant *>(::operator new(runCount * sizeof(Variant))) : nullptr)
{
    if (seed && seed->m_side && target->others.empty() && !target->sharedSide)
        m_seed = seed->m_side->hold();
}

VArray::TypedPacker::~TypedPacker()
{
    SharedSide::release(m_seed);
    ::operator delete(static_cast<void *>(m_buffer));
}

void VArray::TypedPacker::unseed()
{
    m_d->others.assign(m_seed->cells.begin(), m_seed->cells.begin() + m_seedNext);
    SharedSide::release(m_seed);
    m_seed = nullptr;
}

void VArray::TypedPacker::finish() noexcept
{
    if (!m_seed)
        return;
    if (m_seedNext == m_seed->cells.size()) {
        m_d->sharedSide = std::exchange(m_seed, nullptr); // the packer's hold becomes the array's
        return;
    }
    // A list of its own: running out of memory here ends the program like any failed allocation in a build.
    unseed();
}

uint32_t VArray::TypedPacker::push(Variant &&cell)
{
    if (m_seed)
        unseed();
    if (m_d->sharedSide) // a copy that read another array's list adds to a list of its own
        ownSideList(m_d);
    const auto index = uint32_t(m_d->others.size());
    m_d->others.push_back(std::move(cell));
    return index;
}

template <typename Take> uint32_t VArray::TypedPacker::textIndex(const Variant &text, Take &&take)
{
    const void *box = text.m_u.s;
    if (box == m_lastText)
        return m_lastIndex;
    uint32_t index = 0;
    bool known = false;
    // A seeded table's texts come as the seed's did: its next entry is tried before the texts met so far. The
    // seed holds the entry's text; a text equal to it but held elsewhere is held here while it is known by its
    // payload.
    const Variant *next = m_seed && m_seedNext < m_seed->cells.size() ? &m_seed->cells[m_seedNext] : nullptr;
    if (next && next->m_type == VarType::String && (next->m_u.s == box || next->m_u.s->s == text.m_u.s->s)) {
        index = m_seedNext++;
        if (next->m_u.s != box)
            m_held.push_back(text);
    } else {
        for (size_t i = 0; i < m_textCount; ++i)
            if (m_texts[i].box == box) {
                index = m_texts[i].index;
                known = true;
                break;
            }
        if (!known)
            index = push(take());
    }
    // Few texts repeat in a large array; beyond a few hundred, more are not worth a search.
    if (!known && m_textCount < kKnownTexts)
        m_texts[m_textCount++] = {box, index};
    m_lastText = box;
    m_lastIndex = index;
    return index;
}

uint32_t VArray::TypedPacker::other(Variant &&cell)
{
    if (cell.m_type == VarType::String)
        return textIndex(cell, [&] { return std::move(cell); });
    return push(std::move(cell));
}

void VArray::TypedPacker::pack(size_t flat, size_t stride, size_t count) noexcept
{
    if (count == 0)
        return;
    // A run along any dimension but the last stays in one field: its payload places are found once.
    size_t width = 0;
    unsigned char *p = payloadAt(m_d, flat, &width);
    const bool oneField = m_d->fieldCount == 0 || fieldOf(m_d, flat) == fieldOf(m_d, flat + (count - 1) * stride);
    for (size_t i = 0; i < count; ++i, flat += stride) {
        if (oneField) {
            putAt(flat, std::move(m_buffer[i]), p, width);
            p += stride * width;
        } else {
            put(flat, std::move(m_buffer[i]));
        }
        std::destroy_at(m_buffer + i);
    }
}

void VArray::TypedPacker::put(size_t flat, Variant &&cell) noexcept
{
    size_t width = 0;
    unsigned char *p = payloadAt(m_d, flat, &width);
    putAt(flat, std::move(cell), p, width);
}

void VArray::TypedPacker::putAt(size_t flat, Variant &&cell, unsigned char *p, size_t width) noexcept
{
    using namespace detail;
    const bool wide = width == 8, room = width >= 4;
    uint8_t kind = TkOther;
    switch (cell.m_type) {
    case VarType::Empty: kind = TkEmpty; break;
    case VarType::Null: kind = TkNull; break;
    case VarType::Boolean:
        if (room) {
            kind = TkBoolean;
            *p = cell.m_u.b ? 1 : 0;
        }
        break;
    case VarType::Integer:
        if (room) {
            kind = TkInteger;
            std::memcpy(p, &cell.m_u.i16, sizeof cell.m_u.i16);
        }
        break;
    case VarType::Long:
        if (room) {
            kind = TkLong;
            std::memcpy(p, &cell.m_u.i32, sizeof cell.m_u.i32);
        }
        break;
    case VarType::Single:
        if (room) {
            kind = TkSingle;
            std::memcpy(p, &cell.m_u.f, sizeof cell.m_u.f);
        }
        break;
    case VarType::Double:
    case VarType::Date:
        if (wide) {
            kind = cell.m_type == VarType::Date ? TkDate : TkDouble;
            std::memcpy(p, &cell.m_u.d, sizeof cell.m_u.d);
        }
        break;
    case VarType::Currency:
        if (wide) {
            kind = TkCurrency;
            std::memcpy(p, &cell.m_u.cy, sizeof cell.m_u.cy);
        }
        break;
    default: break;
    }
    if (kind == TkOther) {
        // A side-list entry; running out of memory here ends the program like any failed allocation in
        // a run that cannot be built halfway.
        const bool text = cell.m_type == VarType::String;
        setOther(flat, other(std::move(cell)), text, p, width);
        return;
    }
    m_d->kinds[flat] = kind;
}

void VArray::TypedPacker::putNewText(size_t flat, const Variant &text, unsigned char *p, size_t width) noexcept
{
    setOther(flat, textIndex(text, [&] { return Variant(text); }), true, p, width);
    // A text its kind byte names is found again by its payload alone.
    if (const uint8_t kind = m_d->kinds[flat]; kind >= detail::TkSmall)
        m_recent[slotOf(text.m_u.s)] = {text.m_u.s, kind};
}

void VArray::TypedPacker::setOther(size_t flat, uint32_t index, bool text, unsigned char *p, size_t width) noexcept
{
    using namespace detail;
    uint8_t kind = TkOther;
    if (text && m_d->smallBase == UINT32_MAX)
        m_d->smallBase = index;
    if (m_d->smallBase != UINT32_MAX && index >= m_d->smallBase && index - m_d->smallBase < kSmallEntries) {
        kind = uint8_t(TkSmall + (index - m_d->smallBase));
    } else if (width >= 4) {
        std::memcpy(p, &index, sizeof index);
    } else {
        if (!m_d->spill)
            m_d->spill = new Impl::Spill;
        m_d->spill->at[flat] = index;
        kind = TkSpill;
    }
    m_d->kinds[flat] = kind;
}

VArray VArray::typedEmpty(const std::vector<Dim> &dims, Layout layout)
{
    if (dims.empty())
        return VArray();
    VArray out(allocateTyped(dims.data(), dims.size(), layout));
    static_assert(detail::TkEmpty == 0);
    std::memset(out.m_d->kinds, 0, out.m_d->count);
    return out;
}

Variant *VArray::inflate() const
{
    static Monitor inflating;
    const Monitor::Hold hold(inflating);
    if (Variant *c = m_d->cells)
        return c;
    std::vector<Variant> cells;
    cells.reserve(m_d->count);
    for (size_t i = 0; i < m_d->count; ++i)
        cells.push_back(typedCell(i));
    m_d->grown = std::move(cells);
    std::atomic_ref<Variant *>(m_d->cells).store(m_d->grown.data(), std::memory_order_release);
    return m_d->cells;
}

namespace {
thread_local int t_valueReadsOnly = 0;
} // namespace

ValueReadsOnly::ValueReadsOnly() noexcept
{
    ++t_valueReadsOnly;
}

ValueReadsOnly::~ValueReadsOnly()
{
    --t_valueReadsOnly;
}

bool ValueReadsOnly::active() noexcept
{
    return t_valueReadsOnly > 0;
}

void VArray::referenceToTyped() const
{
    if (t_valueReadsOnly > 0)
        throw VbError(err::InvalidCall, QStringLiteral("A typed array was read by reference where it is read by value "
                                                       "only (an internal error)."));
}

void VArray::makeOrdinary()
{
    if (!isTyped())
        return;
    if (m_d->ref.load(std::memory_order_acquire) != 1)
        detachShared();
    else
        inflate();
}

VArray VArray::typed(Layout layout, bool nested) const
{
    if (!m_d)
        return VArray();
    const size_t rank = size_t(m_d->rank);
    VArray out(allocateTyped(m_d->dims, rank, layout));
    const size_t n = m_d->count;
    constexpr size_t kRun = 256;
    TypedPacker packer(out.m_d, kRun);
    for (size_t first = 0; first < n; first += kRun) {
        const size_t count = std::min(kRun, n - first);
        Variant *buffer = packer.buffer();
        for (size_t i = 0; i < count; ++i) {
            Variant cell = cellAt(first + i);
            if (nested && cell.isArray())
                cell = Variant(cell.array().typed(layout, true));
            new (buffer + i) Variant(std::move(cell));
        }
        packer.pack(first, 1, count);
    }
    return out;
}

void VArray::destroy(Impl *d) noexcept
{
    if (d->inBlock)
        std::destroy_n(d->cells, d->count);
    delete d->dimsList.load(std::memory_order_acquire);
    delete d->spill;
    SharedSide::release(d->sharedSide);
    const bool piece = d->piece;
    d->~Impl();
    if (piece)
        detail::releasePiece(d);
    else
        ::operator delete(static_cast<void *>(d));
}

bool VArray::orderedStrides(const Dim *dims, size_t rank, const int *order, size_t *counts, size_t *strides)
{
    uint64_t seen = 0;
    for (size_t i = 0; i < rank; ++i) {
        const int d = order[i];
        if (d < 1 || size_t(d) > rank || (seen >> (d - 1)) & 1u)
            return false;
        seen |= uint64_t(1) << (d - 1);
        size_t stride = 1;
        for (int j = 0; j + 1 < d; ++j)
            stride *= size_t(std::max(dims[j].count(), 0));
        counts[i] = size_t(std::max(dims[d - 1].count(), 0));
        strides[i] = stride;
    }
    return true;
}

// Destroys the first `visited` cells of an ordered generate that failed; the block holds no live cells after.
void VArray::destroyVisited(Impl *d, size_t rank, const size_t *counts, const size_t *strides, size_t visited) noexcept
{
    size_t index[32] = {};
    size_t flat = 0;
    for (size_t v = 0; v < visited; ++v) {
        std::destroy_at(d->cells + flat);
        step(index, counts, strides, 0, rank, flat);
    }
    d->count = 0;
}

VArray::VArray(std::vector<Dim> dims)
{
    redim(std::move(dims));
}

VArray::VArray(std::initializer_list<Dim> dims)
{
    if (dims.size() != 0)
        m_d = allocate(dims.begin(), dims.size(), Cells::Empty);
}

VArray::VArray(std::vector<Dim> dims, std::vector<Variant> &&cells)
{
    if (dims.empty()) {
        if (!cells.empty())
            throwSubscriptOutOfRange();
        return;
    }
    if (cellCount(dims.data(), dims.size()) != cells.size())
        throwSubscriptOutOfRange();
    VArray out(allocate(dims.data(), dims.size(), Cells::NoCells));
    out.m_d->grown = std::move(cells);
    out.m_d->cells = out.m_d->grown.data();
    out.m_d->count = out.m_d->grown.size();
    *this = std::move(out);
}

VArray VArray::make2D(int rows, int cols)
{
    return VArray({Dim{0, rows - 1}, Dim{0, cols - 1}});
}

VArray VArray::make1D(int count, int lower)
{
    return VArray({Dim{lower, lower + count - 1}});
}

const std::vector<Dim> &VArray::dims() const
{
    if (!m_d)
        return noDims();
    if (std::vector<Dim> *list = m_d->dimsList.load(std::memory_order_acquire))
        return *list;
    auto *made = new std::vector<Dim>(m_d->dims, m_d->dims + m_d->rank);
    std::vector<Dim> *expected = nullptr;
    if (m_d->dimsList.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return *made;
    delete made; // another reader made it first
    return *expected;
}

void VArray::redim(std::vector<Dim> dims)
{
    if (dims.empty()) {
        erase();
        return;
    }
    *this = VArray(allocate(dims.data(), dims.size(), Cells::Empty));
}

void VArray::assignDims(const Dim *dims, size_t rank)
{
    std::copy(dims, dims + rank, m_d->dims);
    // A list handed out by dims() stays the same object and follows the new bounds (no reader can be on
    // another thread: the array is not shared once detached).
    if (std::vector<Dim> *list = m_d->dimsList.load(std::memory_order_acquire))
        list->assign(dims, dims + rank);
}

void VArray::redimPreserve(std::vector<Dim> dims)
{
    if (!isAllocated()) {
        redim(std::move(dims));
        return;
    }
    const Dim *old = m_d->dims;
    if (dims.size() != size_t(m_d->rank))
        throwSubscriptOutOfRange();
    for (size_t i = 0; i + 1 < dims.size(); ++i)
        if (dims[i].lower != old[i].lower || dims[i].upper != old[i].upper)
            throwSubscriptOutOfRange();
    const size_t n = cellCount(dims.data(), dims.size());
    // The last dimension varies slowest, so the surviving cells are a prefix of the storage once the lower bound
    // of the last dimension is unchanged; a moved lower bound keeps the cells in storage order, as the runtime did.
    detach();
    Impl *d = m_d;
    cellsOf(); // typed cells become ordinary ones (in `grown`)
    if (!d->inBlock) {
        d->grown.resize(n);
        d->cells = d->grown.data();
    } else if (n <= d->count) {
        std::destroy(d->cells + n, d->cells + d->count);
    } else {
        // Growing beyond the block: the cells move to a vector with room to spare, so a loop that adds one row
        // at a time does not copy the whole array each time.
        std::vector<Variant> grown;
        grown.reserve(std::max(n, d->count * 2));
        for (size_t i = 0; i < d->count; ++i)
            grown.push_back(std::move(d->cells[i]));
        grown.resize(n);
        std::destroy_n(d->cells, d->count);
        d->grown = std::move(grown);
        d->cells = d->grown.data();
        d->inBlock = false;
    }
    d->count = n;
    assignDims(dims.data(), dims.size());
}

void VArray::erase()
{
    *this = VArray();
}

void VArray::detachShared()
{
    Impl *src = m_d;
    VArray copy(allocate(src->dims, size_t(src->rank), Cells::Room));
    Impl *d = copy.m_d;
    const size_t n = src->count;
    CellCopier copier; // arrays repeat a few texts many times
    if (const Variant *cells = std::atomic_ref<Variant *>(src->cells).load(std::memory_order_acquire)) {
        for (size_t i = 0; i < n; ++i)
            new (d->cells + i) Variant(copier.copy(cells[i]));
    } else {
        // A shared typed array stays typed for the others; this copy gets ordinary cells.
        for (size_t i = 0; i < n; ++i)
            new (d->cells + i) Variant(typedCell(i));
    }
    d->count = n;
    *this = std::move(copy);
}

bool VArray::sameAs(const VArray &o) const
{
    if (rank() != o.rank())
        return false;
    for (int i = 0; i < rank(); ++i)
        if (m_d->dims[i].lower != o.m_d->dims[i].lower || m_d->dims[i].upper != o.m_d->dims[i].upper)
            return false;
    if (m_d == o.m_d)
        return true;
    if (isTyped() || o.isTyped()) {
        for (size_t i = 0; i < size(); ++i)
            if (!cellAt(i).sameAs(o.cellAt(i)))
                return false;
        return true;
    }
    for (size_t i = 0; i < size(); ++i)
        if (!m_d->cells[i].sameAs(o.m_d->cells[i]))
            return false;
    return true;
}

} // namespace vb
