// Variant and VArray: the any-type cell and the N-dimensional array of cells that all data moves in.
#pragma once
#include "VbError.h"
#include <QDateTime>
#include <QString>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

// The cell's copy, move and release are a few instructions each and run billions of times: keep them inline.
#if defined(__GNUC__)
#define VB_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VB_ALWAYS_INLINE inline
#endif

namespace vb {

// Type codes as the runtime's VarType returns them.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Error = 10,
    Boolean = 11,
    Array = 0x2000
};

class Variant;

// Bounds of one dimension (inclusive), as Dim a(lower To upper).
struct Dim {
    int lower = 0;
    int upper = -1;
    int count() const { return upper - lower + 1; }
};

namespace detail {
[[noreturn]] void throwSubscriptOutOfRange();
} // namespace detail

// N-dimensional array of cells, any rank, any lower bounds. As in the old runtime the first index varies
// fastest in storage, which is what makes ReDim Preserve of the last dimension cheap.
// Shared with copy-on-write: after `b = a` the first change to either copies. The non-const accessors count as
// changes, so loops that only read a shared array should read through a const reference. A reference into a
// cell stays valid until the array is next copied, re-dimensioned or erased.
// An allocated array is one heap block holding its bounds and its cells.
class VArray
{
public:
    VArray() noexcept = default;            // no dimensions (an unallocated dynamic array)
    explicit VArray(std::vector<Dim> dims); // every cell Empty
    VArray(std::initializer_list<Dim> dims);
    // Takes ready cells in storage order (first index fastest) without writing them again; error 9 when their
    // number is not the number the bounds give.
    VArray(std::vector<Dim> dims, std::vector<Variant> &&cells);
    // Builds each cell once, in storage order, as makeCell(flat index) returns it. An exception from makeCell
    // leaves nothing behind and propagates.
    template <typename F> static VArray generate(std::initializer_list<Dim> dims, F &&makeCell);
    template <typename F> static VArray generate(const std::vector<Dim> &dims, F &&makeCell);
    // The same, visiting the cells with the dimensions in the given order instead (1-based numbers, the
    // fastest-varying first; each dimension once), for builders whose natural order is not storage order.
    // makeCell still receives the flat index in storage order. Error 5 when order is not such a list (or the rank
    // is above 32).
    template <typename F>
    static VArray generate(std::initializer_list<Dim> dims, std::initializer_list<int> order, F &&makeCell);
    // The same a run at a time: fillRun(first, flat, stride, count) builds the cells of one run of the first
    // dimension in order, at first, first + stride, ... (flat: the storage position of first). It builds all
    // count cells, or none and throws.
    template <typename F>
    static VArray generateRuns(std::initializer_list<Dim> dims, std::initializer_list<int> order, F &&fillRun);
    // Common shorthand: a(0 To rows-1, 0 To cols-1).
    static VArray make2D(int rows, int cols);
    static VArray make1D(int count, int lower = 0);

    VArray(const VArray &o) noexcept;
    VArray(VArray &&o) noexcept : m_d(std::exchange(o.m_d, nullptr)) {}
    VArray &operator=(const VArray &o) noexcept;
    VArray &operator=(VArray &&o) noexcept;
    ~VArray();

    int rank() const; // 0 when unallocated
    bool isAllocated() const { return rank() > 0; }
    int lbound(int dimension = 1) const; // 1-based dimension numbers as LBound/UBound; error 9
    int ubound(int dimension = 1) const;
    const std::vector<Dim> &dims() const;
    size_t size() const; // number of cells

    // ReDim (contents lost) and ReDim Preserve (only the last dimension may change; error 9 otherwise).
    void redim(std::vector<Dim> dims);
    void redimPreserve(std::vector<Dim> dims);
    void erase(); // Erase: back to unallocated

    // Element access with bounds check (error 9). Index count must equal rank (error 9). None of them allocates.
    const Variant &at(std::initializer_list<int> idx) const;
    Variant &at(std::initializer_list<int> idx); // detaches
    const Variant &at(const std::vector<int> &idx) const;
    Variant &at(const std::vector<int> &idx);
    const Variant &operator()(int i) const;
    Variant &operator()(int i);
    const Variant &operator()(int i, int j) const;
    Variant &operator()(int i, int j);
    // Any number of indexes: a(i, j, k, ...).
    template <std::integral... I>
    requires(sizeof...(I) >= 3) const Variant &operator()(I... idx) const;
    template <std::integral... I>
    requires(sizeof...(I) >= 3) Variant &operator()(I... idx);

    // Flat access in storage order (first index fastest), for fast loops.
    const Variant *data() const;
    Variant *data(); // detaches
    size_t flatIndex(const std::vector<int> &idx) const;

    bool sameAs(const VArray &o) const; // same dims and every cell sameAs

    // Typed cells. An array made by generateTyped (or typed()) keeps each cell as a kind and a payload of `width`
    // bytes, and the few other cells (texts, each once; nested arrays) in a side list: a large array of numbers
    // takes a third of the memory or less. value() and cellAt() read such an array as it is; the first access by
    // reference (at, operator(), data()) turns it into ordinary cells for good, since a reference needs a cell to
    // point at. Results stay the same either way.
    enum class Width : uint8_t {
        Zero = 0, // Empty, Null and the array's first texts typed (for fields of labels and marks)
        Four = 4, // also Boolean, Integer, Long and Single
        Eight = 8 // also Double, Date and Currency
    };
    // The payload widths of a typed array: one for every cell, or one for each index of the last dimension (the
    // fields of a table whose columns hold different kinds of value). A cell its width cannot hold is kept in the
    // side list, as a text is; any cell fits any width. A list that does not give one width per index of the last
    // dimension, or an array too large for one, takes the widest listed for every cell.
    class Layout
    {
    public:
        static constexpr size_t kMaxFields = 8;
        Layout(Width width) noexcept : m_widths{width}, m_count(0) {} // NOLINT(google-explicit-constructor)
        Layout(std::initializer_list<Width> fields) noexcept;
        bool perField() const { return m_count > 0; }
        size_t fields() const { return m_count; }
        Width width(size_t field) const { return m_widths[m_count ? field : 0]; }
        Width widest() const;

    private:
        Width m_widths[kMaxFields];
        uint8_t m_count;
    };
    // As generateRuns, except that fillRun(out, flat, stride, count) builds the run's count cells into the
    // unbuilt places out[0], out[1], ... (contiguous), which belong at flat, flat + stride, ...
    template <typename F>
    static VArray generateTyped(std::initializer_list<Dim> dims, std::initializer_list<int> order, Layout layout,
                                F &&fillRun);
    // A typed copy of this array (of its nested arrays too when nested); an unallocated array stays one.
    VArray typed(Layout layout, bool nested) const;
    bool isTyped() const; // cells kept typed, not yet turned into ordinary cells
    // A cell by value, whether the cells are typed or ordinary: cellAt in storage order (unchecked), value by
    // indexes (error 9 as at()).
    Variant cellAt(size_t flat) const;
    template <std::integral... I> Variant value(I... idx) const;
    Variant value(std::initializer_list<int> idx) const;
    // The cell in storage order (unchecked) by reference where it has one without turning a typed array into
    // ordinary cells: any cell of an ordinary array, a text or nested array of a typed one; null for a typed
    // cell kept as a number or a mark (read those by value). Valid while the array is not changed.
    const Variant *cellRef(size_t flat) const;
    // Gives back the room a typed array's side list holds beyond its entries, once the array is filled (many
    // small tables keep a few texts each). The cells stay as they are; references from cellRef do not. Does
    // nothing to an ordinary or shared array.
    void trimSideList();
    // A side list typed arrays read together: many small tables of one kind hold the same few texts.
    class SideList;
    // A shared copy of this typed array's side list (an empty list for an ordinary array).
    SideList sideList() const;
    // Reads the side list from `list` and gives back its own, when this array is typed and unshared and its
    // entries are the list's, in order: true then. Its cells read the same.
    bool readSideListFrom(const SideList &list);
    // For tables made one after another: reads the side list from `last` where its entries are the same;
    // otherwise this array's own list becomes `last`, for the tables that follow.
    void shareSideList(SideList &last);
    // Asks the processor for the memory of the array's cells (typed or ordinary) ahead of reading them.
    void prefetchCells() const;
    // The size of the block a typed array of these bounds takes (for reserving it).
    static size_t typedBlockBytes(const Dim *dims, size_t rank, size_t cells, Layout layout);
    // A typed array, every cell Empty, to fill through a TypedWriter.
    static VArray typedEmpty(const std::vector<Dim> &dims, Layout layout);
    class TypedPacker;
    // Sets cells of a typed array in place, for builders that fill it in their own order. The array must stay
    // unshared and typed while the writer lives. A text or array a cell held before stays in the side list until
    // the array goes.
    class TypedWriter;

private:
    friend class ArrayReserve;
    struct Impl;
    Impl *m_d = nullptr;

    static Impl *allocateTyped(const Dim *dims, size_t rank, Layout layout);
    Variant typedCell(size_t flat) const;
    const unsigned char *payloadOf(size_t flat) const;
    // Where a typed cell's payload lies, and (when asked) how many bytes it has there.
    static unsigned char *payloadAt(const Impl *d, size_t flat, size_t *width);
    static size_t fieldOf(const Impl *d, size_t flat); // of an array with widths by field
    const Variant &spilled(size_t flat) const;
    struct SharedSide;
    static const std::vector<Variant> &sideOf(const Impl *d);
    void ownSideList();       // a side list read from a shared one becomes the array's own again
    Variant *inflate() const; // the ordinary cells of a typed array, made on first need
    Variant *cellsOf() const; // the ordinary cells, made from typed ones when needed

    explicit VArray(Impl *d) noexcept : m_d(d) {}
    void detach();
    void detachShared();
    size_t flatIndex(const int *idx, size_t count) const;
    static size_t cellCount(const Dim *dims, size_t rank);
    // A block for the bounds and, unless cells go elsewhere (NoCells), room for the cells the bounds give: Empty
    // cells (Empty) or none built yet (Room, count 0).
    enum class Cells { Empty, Room, NoCells };
    static Impl *allocate(const Dim *dims, size_t rank, Cells cells);
    static size_t blockBytes(const Dim *dims, size_t rank, size_t cells); // the size of allocate's block
    static void destroy(Impl *d) noexcept;
    void assignDims(const Dim *dims, size_t rank);
    template <typename F> static VArray generateFrom(const Dim *dims, size_t rank, F &makeCell);
    // Storage strides of dims taken in order, checked; false when order is not a permutation of 1..rank.
    static bool orderedStrides(const Dim *dims, size_t rank, const int *order, size_t *counts, size_t *strides);
    // The same for the generators: error 5 when order is not such a list or the rank is above kMaxRank.
    struct RunOrder {
        static constexpr size_t kMaxRank = 32;
        size_t counts[kMaxRank], strides[kMaxRank];
    };
    static void runOrder(const Dim *dims, size_t rank, std::initializer_list<int> order, RunOrder &out);
    // A block of `bytes` for an array of these bounds, its header and bounds set.
    static Impl *newBlock(const Dim *dims, size_t rank, size_t bytes);
    static void destroyVisited(Impl *d, size_t rank, const size_t *counts, const size_t *strides,
                               size_t visited) noexcept;
    // One step of the odometer over the ordered dimensions from..rank-1: the next index and its flat position.
    static void step(size_t *index, const size_t *counts, const size_t *strides, size_t from, size_t rank,
                     size_t &flat) noexcept
    {
        for (size_t i = from; i < rank; ++i) {
            flat += strides[i];
            if (++index[i] < counts[i])
                return;
            flat -= strides[i] * counts[i];
            index[i] = 0;
        }
    }
};

// One cell: Empty, Null, Boolean, Integer (16-bit), Long (32-bit), Single, Double, Currency (scaled by 10,000),
// Date (days since 1899-12-30 as a double), String, Error (a number), or a nested Array.
// 16 bytes: a tag and a payload; strings and arrays are shared and copied on write, so assignment copies.
class Variant
{
public:
    Variant() noexcept : m_type(VarType::Empty) {} // Empty
    Variant(bool b) noexcept : m_type(VarType::Boolean) { m_u.b = b; }
    Variant(int16_t i) noexcept : m_type(VarType::Integer) { m_u.i16 = i; } // Integer
    Variant(int i) noexcept : m_type(VarType::Long) { m_u.i32 = i; }        // Long
    Variant(float f) noexcept : m_type(VarType::Single) { m_u.f = f; }      // Single
    Variant(double d) noexcept : m_type(VarType::Double) { m_u.d = d; }     // Double
    // Other integer types (sizes, counts, 64-bit values): Long when they fit, Double otherwise.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, int16_t> && !std::same_as<T, int>) Variant(T v)
    noexcept : m_type(VarType::Long)
    {
        if (std::in_range<int32_t>(v)) {
            m_u.i32 = int32_t(v);
        } else {
            m_type = VarType::Double;
            m_u.d = double(v);
        }
    }
    Variant(const QString &s);
    Variant(const char *s);
    Variant(const VArray &a) noexcept : m_type(VarType::Array) { new (&m_u.a) VArray(a); }
    Variant(VArray &&a) noexcept : m_type(VarType::Array) { new (&m_u.a) VArray(std::move(a)); }
    Variant(const Variant &o) noexcept : m_type(o.m_type) { copyPayload(o); }
    Variant(Variant &&o) noexcept : m_type(o.m_type) { takePayload(o); }
    Variant &operator=(const Variant &o) noexcept
    {
        if (!holdsShared()) {
            // Nothing to let go, so o cannot live inside this cell.
            m_type = o.m_type;
            copyPayload(o);
            return *this;
        }
        // Copied first: o may live inside what this cell is about to let go.
        Variant tmp(o);
        return *this = std::move(tmp);
    }
    Variant &operator=(Variant &&o) noexcept
    {
        if (this == &o)
            return *this;
        if (!holdsShared()) {
            m_type = o.m_type;
            takePayload(o);
            return *this;
        }
        Variant tmp(std::move(o));
        release();
        m_type = tmp.m_type;
        takePayload(tmp);
        return *this;
    }
    VB_ALWAYS_INLINE ~Variant() { release(); }

    static Variant null() noexcept { return Variant(VarType::Null); }
    static Variant currency(int64_t scaledBy10000) noexcept
    {
        Variant v(VarType::Currency);
        v.m_u.cy = scaledBy10000;
        return v;
    }
    static Variant date(double serial) noexcept
    {
        Variant v(VarType::Date);
        v.m_u.d = serial;
        return v;
    }
    static Variant date(const QDateTime &dt);
    static Variant error(int number) noexcept
    {
        Variant v(VarType::Error);
        v.m_u.errnum = number;
        return v;
    }
    static Variant fromLong(int32_t v) { return Variant(int(v)); }

    // Moves count cells from src onwards into the unbuilt places dst, dst + stride, ...; the src cells are left
    // Empty. No cell points into itself, so moving its bytes moves it; Empty is all zero bits.
    static void relocate(Variant *dst, size_t stride, Variant *src, size_t count) noexcept
    {
        if (stride == 1) {
            std::memcpy(static_cast<void *>(dst), src, count * sizeof(Variant));
        } else {
            for (size_t i = 0; i < count; ++i)
                std::memcpy(static_cast<void *>(dst + i * stride), src + i, sizeof(Variant));
        }
        std::memset(static_cast<void *>(src), 0, count * sizeof(Variant));
    }

    VarType type() const noexcept { return m_type; }
    bool isEmpty() const noexcept { return m_type == VarType::Empty; }
    bool isNull() const noexcept { return m_type == VarType::Null; }
    bool isString() const noexcept { return m_type == VarType::String; }
    bool isArray() const noexcept { return m_type == VarType::Array; }
    bool isError() const noexcept { return m_type == VarType::Error; }
    // A number type (Boolean counts, as in the runtime's arithmetic; Empty does not).
    bool isNumberType() const noexcept
    {
        switch (m_type) {
        case VarType::Boolean:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Date: return true;
        default: return false;
        }
    }

    // Conversions with the runtime's rules (CBool, CInt, CLng, CSng, CDbl, CStr). Strings are parsed
    // locale-free; failures throw VbError 13 (type mismatch), 6 (overflow) or 94 (Null).
    bool toBool() const;
    int16_t toInt() const;  // CInt: round half to even, range check
    int32_t toLong() const; // CLng
    float toSingle() const  // CSng
    {
        switch (m_type) {
        case VarType::Single: return m_u.f;
        case VarType::Integer: return float(m_u.i16);
        case VarType::Empty: return 0.0f;
        default: return toSingleOther();
        }
    }
    double toDouble() const // CDbl; Empty -> 0
    {
        switch (m_type) {
        case VarType::Empty: return 0.0;
        case VarType::Integer: return m_u.i16;
        case VarType::Long: return m_u.i32;
        case VarType::Single: return m_u.f;
        case VarType::Double:
        case VarType::Date: return m_u.d;
        default: return toDoubleOther();
        }
    }
    QString toString() const; // CStr; Empty -> "", Null -> error 94, Boolean -> "True"/"False"
    // The text of a String cell read in place, without a copy; nullptr for every other kind.
    const QString *textOrNull() const noexcept { return m_type == VarType::String ? &m_u.s->s : nullptr; }
    double toDateSerial() const;
    int64_t toCurrencyScaled() const;
    const VArray &array() const // the nested array; error 13 when not an array
    {
        if (m_type != VarType::Array)
            mismatch();
        return m_u.a;
    }
    VArray &array() // changes to it detach a shared array first (read through const to
    {               // avoid the copy)
        if (m_type != VarType::Array)
            mismatch();
        return m_u.a;
    }

    // Strict equality of kind and value (for tests and containers; not the runtime's "=").
    bool sameAs(const Variant &o) const;
    // Debug text: type and value, e.g. "Single(1.5)".
    QString debugText() const;

private:
    friend class CellCopier;
    friend class VArray;
    // String payload, reference counted; the text itself is shared by QString as well.
    struct StringBox {
        std::atomic<int> ref{1};
        QString s;
    };

    explicit Variant(VarType t) noexcept : m_type(t) {}
    [[noreturn]] static void mismatch();
    double toDoubleOther() const;
    float toSingleOther() const;
    static void freeString(StringBox *s) noexcept;

    bool holdsShared() const noexcept { return m_type == VarType::String || m_type == VarType::Array; }
    // Payload copy for a cell whose m_type is already set to o's.
    VB_ALWAYS_INLINE void copyPayload(const Variant &o) noexcept
    {
        if (m_type == VarType::Array) {
            new (&m_u.a) VArray(o.m_u.a);
        } else {
            m_u.raw = o.m_u.raw;
            if (m_type == VarType::String)
                m_u.s->ref.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Payload move; o is left Empty.
    VB_ALWAYS_INLINE void takePayload(Variant &o) noexcept
    {
        if (m_type == VarType::Array) {
            new (&m_u.a) VArray(std::move(o.m_u.a));
            o.m_u.a.~VArray();
            o.m_u.raw = 0;
        } else {
            m_u.raw = o.m_u.raw;
        }
        o.m_type = VarType::Empty;
    }
    VB_ALWAYS_INLINE void release() noexcept
    {
        if (m_type == VarType::String) {
            if (m_u.s->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
                freeString(m_u.s);
        } else if (m_type == VarType::Array) {
            m_u.a.~VArray();
        }
        m_type = VarType::Empty;
        m_u.raw = 0;
    }

    VarType m_type;
    union Payload {
        int64_t raw; // the whole payload, for copies of the plain kinds
        bool b;
        int16_t i16;
        int32_t i32;
        float f;
        double d;
        int64_t cy;
        int32_t errnum;
        StringBox *s;
        VArray a; // a pointer to the array's shared block
        Payload() noexcept : raw(0) {}
        ~Payload() {}
    } m_u;
};
static_assert(sizeof(void *) != 8 || sizeof(Variant) == 16, "Variant must stay 16 bytes");
static_assert(int(VarType::Empty) == 0, "relocate leaves zero bits as Empty");

// Copies cells the way `dst = src` does, for loops that copy the same texts many times (the labels of a large
// array). Each copy of a text costs an atomic update of its reference count, and those updates stall the writes
// around them; the copier takes references for a text in growing batches instead and hands the unused ones back
// when it is flushed or destroyed. Reference counts are never lower than the true number of holders, so
// the copies may be read, copied, changed or released at any time, also before the flush. One copier belongs to
// one thread.
class CellCopier
{
public:
    CellCopier() = default;
    CellCopier(const CellCopier &) = delete;
    CellCopier &operator=(const CellCopier &) = delete;
    ~CellCopier() { flush(); }

    // A copy of src, as Variant(src) gives it.
    Variant copy(const Variant &src)
    {
        if (src.m_type != VarType::String)
            return src;
        Variant copy;
        copy.m_type = VarType::String;
        copy.m_u.s = src.m_u.s;
        take(src.m_u.s);
        return copy;
    }
    // dst = src.
    void assign(Variant &dst, const Variant &src) { dst = copy(src); }
    // Hands back the references taken ahead.
    void flush() noexcept;

private:
    struct Slot {
        Variant::StringBox *box = nullptr;
        int credit = 0; // references taken and not yet given to a copy
        int batch = 2;  // size of the next batch
    };
    static constexpr int kSetBits = 8;
    static constexpr size_t kSlots = 2u << kSetBits;

    void take(Variant::StringBox *box)
    {
        // Runs of copies of one text are the common case.
        if (box == m_slots[m_last].box && m_slots[m_last].credit > 0) {
            --m_slots[m_last].credit;
            return;
        }
        // Two slots per set, the one used last first; a text that finds neither gets the older one.
        const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(box)) * 0x9E3779B97F4A7C15ull;
        Slot *set = m_slots + 2 * (hash >> (64 - kSetBits));
        m_last = size_t(set - m_slots);
        if (set[0].box != box) {
            if (set[1].box != box) {
                giveBack(set[1]);
                set[1].box = box;
                box->ref.fetch_add(1, std::memory_order_relaxed);
                std::swap(set[0], set[1]);
                return;
            }
            std::swap(set[0], set[1]);
        }
        Slot &slot = set[0];
        if (slot.credit == 0) {
            box->ref.fetch_add(slot.batch, std::memory_order_relaxed);
            slot.credit = slot.batch;
            if (slot.batch < 4096)
                slot.batch *= 2;
        }
        --slot.credit;
    }
    static void giveBack(Slot &slot) noexcept;

    Slot m_slots[kSlots];
    size_t m_last = 0; // the slot of the text copied last (always the first of its set)
};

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
    SideList(const SideList &o) noexcept : m_s(o.m_s ? o.m_s->hold() : nullptr) {}
    SideList &operator=(SideList o) noexcept
    {
        std::swap(m_s, o.m_s);
        return *this;
    }
    ~SideList() { SharedSide::release(m_s); }

private:
    friend class VArray;
    SharedSide *m_s = nullptr;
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
    return cellsOf()[flat];
}

inline Variant &VArray::at(std::initializer_list<int> idx)
{
    const size_t flat = flatIndex(idx.begin(), idx.size());
    detach();
    return cellsOf()[flat];
}

inline const Variant &VArray::at(const std::vector<int> &idx) const
{
    const size_t flat = flatIndex(idx.data(), idx.size());
    return cellsOf()[flat];
}

inline Variant &VArray::at(const std::vector<int> &idx)
{
    const size_t flat = flatIndex(idx.data(), idx.size());
    detach();
    return cellsOf()[flat];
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
    return cellsOf()[flat];
}

template <std::integral... I>
requires(sizeof...(I) >= 3) Variant &VArray::operator()(I... idx)
{
    const int list[] = {int(idx)...};
    const size_t flat = flatIndex(list, sizeof...(I));
    detach();
    return cellsOf()[flat];
}

inline const Variant *VArray::data() const
{
    return m_d ? cellsOf() : nullptr;
}

inline Variant *VArray::data()
{
    detach();
    return m_d ? cellsOf() : nullptr;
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

template <typename F>
VArray VArray::generateRuns(std::initializer_list<Dim> dims, std::initializer_list<int> order, F &&fillRun)
{
    const size_t rank = dims.size();
    if (rank == 0 && order.size() == 0)
        return VArray();
    RunOrder o;
    runOrder(dims.begin(), rank, order, o);
    const size_t *counts = o.counts, *strides = o.strides;
    const size_t n = cellCount(dims.begin(), rank);
    VArray out(allocate(dims.begin(), rank, Cells::Room));
    Impl *d = out.m_d;
    const size_t runCount = counts[0], runStride = strides[0];
    size_t index[RunOrder::kMaxRank] = {};
    size_t flat = 0, visited = 0;
    try {
        for (; visited < n; visited += runCount) {
            fillRun(d->cells + flat, flat, runStride, runCount);
            step(index, counts, strides, 1, rank, flat); // start of the next run
        }
    } catch (...) {
        destroyVisited(d, rank, counts, strides, visited);
        throw;
    }
    d->count = n;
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

#include "platform/value/TypedCells.h" // the typed arrays' inline parts
