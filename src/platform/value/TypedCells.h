// The inline parts of typed arrays (VArray::generateTyped, typed reads and writes); include platform/value/Variant.h
// to use them.
#pragma once
#include "platform/value/ArrayBlock.h"
#include <algorithm>
#include <iterator>

namespace vb {

namespace detail {
enum TypedKind : uint8_t {
    TkEmpty,
    TkNull,
    TkBoolean,
    TkInteger,
    TkLong,
    TkSingle,
    TkDouble,
    TkDate,
    TkCurrency,
    TkOther, // the payload is the side-list index
    TkSpill, // kept aside: the cell's field has no room for its payload
    // From here on: the side-list entry smallBase + (kind - TkSmall), with no payload.
    TkSmall = 16
};
constexpr unsigned kSmallEntries = 256 - TkSmall;
} // namespace detail

inline size_t VArray::fieldOf(const Impl *d, size_t flat)
{
    __extension__ using Wide = unsigned __int128;
    return size_t((Wide(d->fieldMagic) * flat) >> 64);
}

inline unsigned char *VArray::payloadAt(const Impl *d, size_t flat, size_t *width)
{
    if (d->fieldCount == 0) [[likely]] {
        if (width)
            *width = d->width;
        return d->payload + flat * d->width;
    }
    const size_t field = fieldOf(d, flat);
    if (width)
        *width = d->fieldWidth[field];
    return d->payload + size_t(d->fieldCells) * d->fieldUnits[field]
           + (flat - field * d->fieldCells) * d->fieldWidth[field];
}

inline const unsigned char *VArray::payloadOf(size_t flat) const
{
    return payloadAt(m_d, flat, nullptr);
}

inline Variant *VArray::cellsOf() const
{
    Variant *c = std::atomic_ref<Variant *>(m_d->cells).load(std::memory_order_acquire);
    return c || !m_d->kinds ? c : inflate();
}

inline Variant *VArray::readCells() const
{
    if (Variant *c = std::atomic_ref<Variant *>(m_d->cells).load(std::memory_order_acquire))
        return c;
    if (m_d->kinds)
        referenceToTyped();
    return cellsOf();
}

inline Variant *VArray::changedCells()
{
    if (isTyped())
        referenceToTyped();
    detach();
    return cellsOf();
}

inline Variant VArray::typedCell(size_t flat) const
{
    const uint8_t kind = m_d->kinds[flat];
    if (kind >= detail::TkSmall)
        return sideOf(m_d)[m_d->smallBase + (kind - detail::TkSmall)];
    // One place finds the payload, so the read stays small enough to go inline in the loops that call it.
    const unsigned char *p = kind > detail::TkNull && kind < detail::TkSpill ? payloadOf(flat) : nullptr;
    int32_t i32;
    switch (kind) {
    case detail::TkEmpty: return Variant();
    case detail::TkNull: return Variant::null();
    case detail::TkBoolean: return Variant(*p != 0);
    case detail::TkInteger: {
        int16_t i;
        std::memcpy(&i, p, sizeof i);
        return Variant(i);
    }
    case detail::TkLong: std::memcpy(&i32, p, sizeof i32); return Variant(int(i32));
    case detail::TkSingle: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return Variant(f);
    }
    case detail::TkDouble:
    case detail::TkDate: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return kind == detail::TkDate ? Variant::date(d) : Variant(d);
    }
    case detail::TkCurrency: {
        int64_t c;
        std::memcpy(&c, p, sizeof c);
        return Variant::currency(c);
    }
    case detail::TkOther: {
        uint32_t index;
        std::memcpy(&index, p, sizeof index);
        return sideOf(m_d)[index];
    }
    default: return spilled(flat);
    }
}

inline Variant VArray::cellAt(size_t flat) const
{
    if (const Variant *c = std::atomic_ref<Variant *>(m_d->cells).load(std::memory_order_acquire))
        return c[flat];
    return typedCell(flat);
}

[[gnu::always_inline]] inline VArray::NumberKind VArray::numberOfCell(const Variant &v, double &number) noexcept
{
    if (v.m_type == VarType::Single) {
        number = v.m_u.f;
        return NumberKind::Single;
    }
    if (v.m_type == VarType::Double) {
        number = v.m_u.d;
        return NumberKind::Double;
    }
    return NumberKind::Other;
}

[[gnu::always_inline]] inline VArray::NumberKind VArray::numberOfPayload(uint8_t kind, const unsigned char *p,
                                                                         double &number) noexcept
{
    if (kind == detail::TkSingle) {
        float f;
        std::memcpy(&f, p, sizeof f);
        number = f;
        return NumberKind::Single;
    }
    std::memcpy(&number, p, sizeof number);
    return NumberKind::Double;
}

inline VArray::NumberKind VArray::numberAt(size_t flat, double &number) const
{
    if (const Variant *c = std::atomic_ref<Variant *>(m_d->cells).load(std::memory_order_acquire))
        return numberOfCell(c[flat], number);
    const uint8_t kind = m_d->kinds[flat];
    if (kind == detail::TkSingle || kind == detail::TkDouble)
        return numberOfPayload(kind, payloadOf(flat), number);
    return NumberKind::Other;
}

class VArray::NumberRun
{
public:
    NumberRun() noexcept = default;
    NumberRun(const VArray &array, size_t flat, size_t stride, size_t count) noexcept
        : m_array(&array), m_flat(flat), m_stride(stride)
    {
        Impl *d = array.m_d;
        if (!d || count == 0)
            return;
        if (const Variant *c = std::atomic_ref<Variant *>(d->cells).load(std::memory_order_acquire)) {
            m_cells = c + flat;
            return;
        }
        // A run that crosses fields is read cell by cell.
        if (d->fieldCount != 0 && fieldOf(d, flat) != fieldOf(d, flat + (count - 1) * stride))
            return;
        size_t width = 0;
        m_payload = payloadAt(d, flat, &width);
        m_kinds = d->kinds + flat;
        m_step = stride * width;
    }
    // The run's i-th cell.
    NumberKind at(size_t i, double &number) const noexcept
    {
        if (m_cells)
            return numberOfCell(m_cells[i * m_stride], number);
        if (!m_kinds) [[unlikely]]
            return m_array->numberAt(m_flat + i * m_stride, number);
        const uint8_t kind = m_kinds[i * m_stride];
        if (kind == detail::TkSingle || kind == detail::TkDouble)
            return numberOfPayload(kind, m_payload + i * m_step, number);
        return NumberKind::Other;
    }

private:
    const VArray *m_array = nullptr;
    size_t m_flat = 0, m_stride = 0;
    const Variant *m_cells = nullptr;
    const uint8_t *m_kinds = nullptr;
    const unsigned char *m_payload = nullptr;
    size_t m_step = 0;
};

inline const Variant *VArray::cellRef(size_t flat) const
{
    if (const Variant *c = std::atomic_ref<Variant *>(m_d->cells).load(std::memory_order_acquire))
        return c + flat;
    const uint8_t kind = m_d->kinds[flat];
    if (kind >= detail::TkSmall)
        return &sideOf(m_d)[m_d->smallBase + (kind - detail::TkSmall)];
    if (kind == detail::TkSpill)
        return &spilled(flat);
    if (kind != detail::TkOther)
        return nullptr;
    uint32_t index;
    std::memcpy(&index, payloadOf(flat), sizeof index);
    return &sideOf(m_d)[index];
}

inline void VArray::prefetchCells() const
{
    if (!m_d)
        return;
    auto ask = [](const void *first, size_t bytes) {
        const char *p = static_cast<const char *>(first);
        for (size_t off = 0; off < bytes; off += 64)
            __builtin_prefetch(p + off);
    };
    if (const Variant *c = std::atomic_ref<Variant *>(m_d->cells).load(std::memory_order_acquire)) {
        ask(c, m_d->count * sizeof(Variant));
    } else if (m_d->kinds) {
        ask(m_d->kinds, m_d->count);
        const size_t payloadBytes = m_d->fieldCount
                                        ? size_t(m_d->fieldCells) * m_d->fieldUnits[m_d->fieldCount - 1]
                                              + size_t(m_d->fieldCells) * m_d->fieldWidth[m_d->fieldCount - 1]
                                        : m_d->count * m_d->width;
        ask(m_d->payload, payloadBytes);
    }
}

inline bool VArray::isTyped() const
{
    return m_d && m_d->kinds && !std::atomic_ref<Variant *>(m_d->cells).load(std::memory_order_acquire);
}

inline Variant VArray::value(std::initializer_list<int> idx) const
{
    return cellAt(flatIndex(idx.begin(), idx.size()));
}

template <std::integral... I> Variant VArray::value(I... idx) const
{
    const int list[] = {int(idx)...};
    return cellAt(flatIndex(list, sizeof...(I)));
}

// Moves the runs generateTyped builds into a typed array, a run at a time through a buffer of ordinary cells.
class VArray::TypedPacker
{
public:
    TypedPacker(Impl *target, size_t runCount, const SideList *seed = nullptr);
    ~TypedPacker();
    TypedPacker(const TypedPacker &) = delete;
    TypedPacker &operator=(const TypedPacker &) = delete;
    Variant *buffer() { return m_buffer; }
    // Takes the buffer's count cells to flat, flat + stride, ...; the buffer is unbuilt again after.
    void pack(size_t flat, size_t stride, size_t count) noexcept;
    // Sets one cell.
    void put(size_t flat, Variant &&cell) noexcept;
    // Sets one cell whose payload place p of width bytes is known.
    void putAt(size_t flat, Variant &&cell, unsigned char *p, size_t width) noexcept;
    // Sets one cell to a Single, a Double or a mark (Empty, Null) straight, without a cell in between; a number
    // its field has no room for goes to the side list as put() sends it.
    void putSingle(size_t flat, float v) noexcept
    {
        size_t width = 0;
        unsigned char *p = payloadAt(m_d, flat, &width);
        if (width < 4) [[unlikely]] {
            putAt(flat, Variant(v), p, width);
            return;
        }
        std::memcpy(p, &v, sizeof v);
        m_d->kinds[flat] = detail::TkSingle;
    }
    void putDouble(size_t flat, double v) noexcept
    {
        size_t width = 0;
        unsigned char *p = payloadAt(m_d, flat, &width);
        if (width != 8) [[unlikely]] {
            putAt(flat, Variant(v), p, width);
            return;
        }
        std::memcpy(p, &v, sizeof v);
        m_d->kinds[flat] = detail::TkDouble;
    }
    void putNull(size_t flat) noexcept { m_d->kinds[flat] = detail::TkNull; }
    void putEmpty(size_t flat) noexcept { m_d->kinds[flat] = detail::TkEmpty; }
    // Any cell as a copy; a text is copied only when the side list takes it.
    void putCopy(size_t flat, const Variant &cell) noexcept
    {
        if (cell.m_type != VarType::String) {
            put(flat, Variant(cell));
            return;
        }
        size_t width = 0;
        unsigned char *p = payloadAt(m_d, flat, &width);
        putText(flat, cell, p, width);
    }
    // The same for a text set again and again: hint, kept by the caller for this text and this packer (0 at
    // first), learns the kind byte that names the text where it needs no payload, and sets it alone after.
    void putCopy(size_t flat, const Variant &cell, uint8_t &hint) noexcept
    {
        if (hint >= detail::TkSmall) [[likely]] {
            m_d->kinds[flat] = hint;
            return;
        }
        putCopy(flat, cell);
        if (cell.m_type == VarType::String && m_d->kinds[flat] >= detail::TkSmall)
            hint = m_d->kinds[flat];
    }
    // A text cell set at flat, its payload place p of width bytes: copied only when the side list takes it.
    void putText(size_t flat, const Variant &text, unsigned char *p, size_t width) noexcept
    {
        if (!m_recentSet) [[unlikely]] {
            std::fill(std::begin(m_recent), std::end(m_recent), TextSlot{nullptr, 0});
            m_recentSet = true;
        }
        const TextSlot &slot = m_recent[slotOf(text.m_u.s)];
        if (slot.box == text.m_u.s) [[likely]] {
            m_d->kinds[flat] = slot.kind;
            return;
        }
        putNewText(flat, text, p, width);
    }
    // The array built: a seeded array that read only the seed's texts, in its order, reads the seed's list.
    void finish() noexcept;

private:
    // Texts met lately whose kind byte names them (no payload), by their shared payload; cleared at the first
    // text (many tables are built of numbers alone).
    struct TextSlot {
        const void *box;
        uint8_t kind;
    };
    static constexpr size_t kRecentSlots = 256;
    static size_t slotOf(const void *box) { return (reinterpret_cast<uintptr_t>(box) >> 4) & (kRecentSlots - 1); }
    void putNewText(size_t flat, const Variant &text, unsigned char *p, size_t width) noexcept;
    template <typename Take> uint32_t textIndex(const Variant &text, Take &&take);
    uint32_t other(Variant &&cell);
    uint32_t push(Variant &&cell);
    void unseed();
    void setOther(size_t flat, uint32_t index, bool text, unsigned char *p, size_t width) noexcept;
    friend class TypedWriter; // its fields write where the packer's array keeps them
    Impl *m_d;
    Variant *m_buffer;
    // Texts already in the side list, by their shared payload; the last one found first. Held in place: a packer
    // often builds a small table of a few texts.
    struct KnownText {
        const void *box;
        uint32_t index;
    };
    static constexpr size_t kKnownTexts = 256;
    KnownText m_texts[kKnownTexts]; // the first m_textCount set
    size_t m_textCount = 0;
    const void *m_lastText = nullptr;
    uint32_t m_lastIndex = 0;
    TextSlot m_recent[kRecentSlots];
    bool m_recentSet = false;
    // A seed list read while the texts come as it holds them; m_seedNext of its entries are used so far.
    SharedSide *m_seed = nullptr;
    uint32_t m_seedNext = 0;
    // The texts found in the seed, held while the packer knows them by their payload.
    std::vector<Variant> m_held;
};

// The cells of one run being built by generateTypedRuns, set in order; each call sets the next cell.
class VArray::TypedRun
{
public:
    // inField: the run is known to stay in one field (it does not go along the last dimension).
    TypedRun(TypedPacker &packer, Impl *d, size_t flat, size_t stride, size_t count, bool keeps = false,
             bool inField = false) noexcept
        : m_packer(packer), m_d(d), m_kind(d->kinds + flat), m_stride(stride), m_keeps(keeps)
    {
        size_t width = 0;
        m_p = payloadAt(d, flat, &width);
        m_width = width;
        m_oneField = inField || d->fieldCount == 0 || count == 0
                     || fieldOf(d, flat) == fieldOf(d, flat + (count - 1) * stride);
        m_step = stride * width;
    }
    void empty(size_t count = 1) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            kind(detail::TkEmpty);
    }
    void null() noexcept { kind(detail::TkNull); }
    // Leaves the next count cells as the array they are copied from holds them (generateTypedRunsLike); Empty
    // in a new array.
    void keep(size_t count = 1) noexcept
    {
        if (!m_keeps) {
            empty(count);
            return;
        }
        m_kind += count * m_stride;
        m_p += count * m_step;
    }
    void single(float v) noexcept
    {
        locate();
        if (m_width >= 4) {
            std::memcpy(m_p, &v, sizeof v);
            kind(detail::TkSingle);
        } else {
            slow(Variant(v));
        }
    }
    void real(double v) noexcept
    {
        locate();
        if (m_width == 8) {
            std::memcpy(m_p, &v, sizeof v);
            kind(detail::TkDouble);
        } else {
            slow(Variant(v));
        }
    }
    void integer(int16_t v) noexcept
    {
        locate();
        if (m_width >= 4) {
            std::memcpy(m_p, &v, sizeof v);
            kind(detail::TkInteger);
        } else {
            slow(Variant(v));
        }
    }
    // What numbers() sets a cell to.
    enum class Number : uint8_t { Empty, Null, Single };
    // The next count cells as cellOf(i, value) gives them: Empty, Null or the Single it leaves in value. For runs of
    // many numbers: the run's places stay in registers from one cell to the next.
    template <typename F> void numbers(size_t count, F &&cellOf) noexcept
    {
        locate();
        if (!m_oneField || m_width < 4) [[unlikely]] {
            for (size_t i = 0; i < count; ++i) {
                float v = 0;
                switch (cellOf(i, v)) {
                case Number::Empty: empty(); break;
                case Number::Null: null(); break;
                case Number::Single: single(v); break;
                }
            }
            return;
        }
        uint8_t *kind = m_kind;
        unsigned char *p = m_p;
        const size_t stride = m_stride, step = m_step;
        auto at = cellOf; // a copy of its own: what it reads stays in registers across the stores
        for (size_t i = 0; i < count; ++i, kind += stride, p += step) {
            float v = 0;
            const Number n = at(i, v);
            if (n == Number::Single) {
                std::memcpy(p, &v, sizeof v);
                *kind = detail::TkSingle;
            } else {
                *kind = n == Number::Null ? detail::TkNull : detail::TkEmpty;
            }
        }
        m_kind = kind;
        m_p = p;
    }
    // Any cell: a copy of it (a text is copied only when the side list takes it).
    void copy(const Variant &cell) noexcept
    {
        switch (cell.m_type) {
        case VarType::String:
            locate();
            m_packer.putText(flat(), cell, m_p, m_width);
            next();
            return;
        case VarType::Empty: empty(); return;
        case VarType::Null: null(); return;
        case VarType::Single: single(cell.m_u.f); return;
        case VarType::Double: real(cell.m_u.d); return;
        default: locate(); slow(Variant(cell));
        }
    }
    void take(Variant &&cell) noexcept
    {
        switch (cell.m_type) {
        case VarType::String:
            copy(cell);
            cell = Variant();
            return;
        case VarType::Empty: empty(); return;
        case VarType::Null: null(); return;
        case VarType::Single: single(cell.m_u.f); return;
        case VarType::Double: real(cell.m_u.d); return;
        default: locate(); slow(std::move(cell));
        }
    }

private:
    size_t flat() const noexcept { return size_t(m_kind - m_d->kinds); }
    void locate() noexcept
    {
        if (!m_oneField) [[unlikely]] {
            size_t width = 0;
            m_p = payloadAt(m_d, flat(), &width);
            m_width = width;
        }
    }
    void kind(uint8_t k) noexcept
    {
        *m_kind = k;
        next();
    }
    void next() noexcept
    {
        m_kind += m_stride;
        m_p += m_step;
    }
    void slow(Variant &&cell) noexcept
    {
        m_packer.putAt(flat(), std::move(cell), m_p, m_width);
        next();
    }
    TypedPacker &m_packer;
    Impl *m_d;
    uint8_t *m_kind; // the next cell's
    size_t m_stride, m_step;
    unsigned char *m_p;
    size_t m_width;
    bool m_oneField;
    bool m_keeps; // the cells are copies: keep() leaves them
};

class VArray::TypedWriter
{
public:
    explicit TypedWriter(VArray &array) : m_packer(array.m_d, 0)
    {
        if (!array.isTyped() || array.m_d->ref.load(std::memory_order_acquire) != 1)
            throw VbError(err::InvalidCall);
        array.ownSideList();
    }
    // The numbers of one field (an index of the last dimension of an array laid out by field; every cell of an
    // array of one width), for builders that set millions there: the field's payload is found once. Only cells of
    // the field the place given to field() lies in are set through it. Valid while the writer lives.
    class Field
    {
    public:
        void setSingle(size_t flat, float v) noexcept
        {
            if (m_width < 4) [[unlikely]] {
                m_packer->putSingle(flat, v);
                return;
            }
            std::memcpy(m_payload + (flat - m_first) * m_width, &v, sizeof v);
            m_kinds[flat] = detail::TkSingle;
        }
        void setDouble(size_t flat, double v) noexcept
        {
            if (m_width != 8) [[unlikely]] {
                m_packer->putDouble(flat, v);
                return;
            }
            std::memcpy(m_payload + (flat - m_first) * m_width, &v, sizeof v);
            m_kinds[flat] = detail::TkDouble;
        }
        void setNull(size_t flat) noexcept { m_kinds[flat] = detail::TkNull; }
        void setEmpty(size_t flat) noexcept { m_kinds[flat] = detail::TkEmpty; }
        // A copy of cell with the hint TypedWriter::setCopy keeps (for any field: a hint sets the kind alone).
        void setCopy(size_t flat, const Variant &cell, uint8_t &hint) noexcept
        {
            if (hint >= detail::TkSmall) [[likely]]
                m_kinds[flat] = hint;
            else
                m_packer->putCopy(flat, cell, hint);
        }

    private:
        friend class TypedWriter;
        TypedPacker *m_packer = nullptr;
        uint8_t *m_kinds = nullptr;
        unsigned char *m_payload = nullptr; // of the field's first cell, m_first
        size_t m_first = 0, m_width = 0;
    };
    Field field(size_t flat) noexcept
    {
        Field f;
        f.m_packer = &m_packer;
        f.m_kinds = m_packer.m_d->kinds;
        const Impl *d = m_packer.m_d;
        f.m_first = d->fieldCount == 0 ? 0 : fieldOf(d, flat) * d->fieldCells;
        f.m_payload = payloadAt(d, f.m_first, &f.m_width);
        return f;
    }
    void set(size_t flat, Variant cell) noexcept { m_packer.put(flat, std::move(cell)); }
    // The same for cells of a known kind, written straight into the typed store (for builders that set millions).
    void setSingle(size_t flat, float v) noexcept { m_packer.putSingle(flat, v); }
    void setDouble(size_t flat, double v) noexcept { m_packer.putDouble(flat, v); }
    void setNull(size_t flat) noexcept { m_packer.putNull(flat); }
    void setEmpty(size_t flat) noexcept { m_packer.putEmpty(flat); }
    // A copy of cell (a text copied only when the side list takes it: a text set again and again costs a byte).
    void setCopy(size_t flat, const Variant &cell) noexcept { m_packer.putCopy(flat, cell); }
    // The same with a hint the caller keeps for this cell's text and this writer, 0 at first: the text's later
    // cells take one byte's store.
    void setCopy(size_t flat, const Variant &cell, uint8_t &hint) noexcept { m_packer.putCopy(flat, cell, hint); }

private:
    TypedPacker m_packer;
};

template <typename F>
VArray VArray::generateTyped(std::initializer_list<Dim> dims, std::initializer_list<int> order, Layout layout,
                             F &&fillRun)
{
    RunPlan plan;
    if (!planRuns(dims, order, plan))
        return VArray();
    VArray out(allocateTyped(dims.begin(), plan.rank, layout));
    TypedPacker packer(out.m_d, plan.counts[0]);
    size_t visited = 0;
    eachRun(plan, visited, [&](size_t flat) {
        fillRun(packer.buffer(), flat, plan.strides[0], plan.counts[0]);
        packer.pack(flat, plan.strides[0], plan.counts[0]);
    });
    return out;
}

template <typename F>
VArray VArray::generateTypedRuns(std::initializer_list<Dim> dims, std::initializer_list<int> order, Layout layout,
                                 F &&fillRun, const SideList *seed)
{
    RunPlan plan;
    if (!planRuns(dims, order, plan))
        return VArray();
    VArray out(allocateTyped(dims.begin(), plan.rank, layout));
    TypedPacker packer(out.m_d, 0, seed);
    size_t visited = 0;
    const bool inField = size_t(*order.begin()) != plan.rank;
    eachRun(plan, visited, [&](size_t flat) {
        TypedRun run(packer, out.m_d, flat, plan.strides[0], plan.counts[0], false, inField);
        fillRun(run, flat, plan.strides[0], plan.counts[0]);
    });
    packer.finish();
    return out;
}

template <typename F>
VArray VArray::generateTypedSpans(const std::vector<Dim> &dims, size_t spanDims, Layout layout, F &&fillRun)
{
    RunPlan plan;
    planSpans(dims, spanDims, plan);
    VArray out(allocateTyped(dims.data(), dims.size(), layout));
    TypedPacker packer(out.m_d, 0);
    size_t visited = 0;
    const bool inField = spanDims < dims.size();
    eachRun(plan, visited, [&](size_t flat) {
        TypedRun run(packer, out.m_d, flat, 1, plan.counts[0], false, inField);
        fillRun(run, flat, size_t(1), plan.counts[0]);
    });
    packer.finish();
    return out;
}

template <typename F>
VArray VArray::generateTypedRunsLike(const VArray &like, std::initializer_list<int> order, F &&fillRun)
{
    if (!like.isTyped())
        throw VbError(err::InvalidCall);
    RunPlan plan;
    planRuns(like.m_d->dims, size_t(like.m_d->rank), order, plan);
    VArray out(copyTyped(like.m_d));
    TypedPacker packer(out.m_d, 0);
    size_t visited = 0;
    const bool inField = size_t(*order.begin()) != plan.rank;
    eachRun(plan, visited, [&](size_t flat) {
        TypedRun run(packer, out.m_d, flat, plan.strides[0], plan.counts[0], true, inField);
        fillRun(run, flat, plan.strides[0], plan.counts[0]);
    });
    packer.finish();
    return out;
}

} // namespace vb
