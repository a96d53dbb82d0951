// VArray: the N-dimensional array of cells (its declaration; include platform/value/Variant.h to use it).
#pragma once
#include "platform/value/VbError.h"
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vb {

class Variant;

// Bounds of one dimension (inclusive), as Dim a(lower To upper).
struct Dim {
    int lower = 0;
    int upper = -1;
    int count() const { return upper - lower + 1; }
    bool operator==(const Dim &) const = default;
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
    // takes a third of the memory or less. value() and cellAt() read such an array as it is (readers take a
    // ValueView, which has no other reads); the first access by reference (at, operator(), data()) turns it into
    // ordinary cells for good, since a reference needs a cell to point at, and is an error while a ValueReadsOnly
    // lives on the thread. Results stay the same either way.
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
    // The same without cells in between: fillRun(run, flat, stride, count) sets the run's count cells one after
    // another through run (a TypedRun), numbers straight into their payload. With `seed`, the side list of a table
    // made before of the same texts: the new table reads that list where its texts come in the same order, and
    // has a list of its own otherwise.
    class TypedRun;
    // A side list typed arrays read together: many small tables of one kind hold the same few texts.
    class SideList;
    template <typename F>
    static VArray generateTypedRuns(std::initializer_list<Dim> dims, std::initializer_list<int> order, Layout layout,
                                    F &&fillRun, const SideList *seed = nullptr);
    // The same with the runs in storage order, each over the first `spanDims` dimensions together (stride 1, count
    // their number of cells): for builders whose cells depend on those dimensions alike. Error 5 when spanDims is
    // not 1 to the rank.
    template <typename F>
    static VArray generateTypedSpans(const std::vector<Dim> &dims, size_t spanDims, Layout layout, F &&fillRun);
    // The same starting from a copy of `like`, a typed array whose bounds, layout and side list the new one takes:
    // a run's cells not set again (TypedRun::keep) stay as like holds them. Error 5 when like is not typed.
    template <typename F>
    static VArray generateTypedRunsLike(const VArray &like, std::initializer_list<int> order, F &&fillRun);
    // A typed copy of this array (of its nested arrays too when nested); an unallocated array stays one.
    VArray typed(Layout layout, bool nested) const;
    bool isTyped() const; // cells kept typed, not yet turned into ordinary cells
    // A cell by value, whether the cells are typed or ordinary: cellAt in storage order (unchecked), value by
    // indexes (error 9 as at()).
    Variant cellAt(size_t flat) const;
    // For loops over numbers: a cell that holds a Single or a Double (typed or not) read as its number, without
    // making a cell; Other for every other cell, which is then read by value.
    enum class NumberKind : uint8_t { Other, Single, Double };
    NumberKind numberAt(size_t flat, double &number) const;
    // The same for the cells of one run (flat, flat + stride, ... count of them), with the places of a typed
    // array's payloads found once for the run. Valid while the array is not changed.
    class NumberRun;
    template <std::integral... I> Variant value(I... idx) const;
    Variant value(std::initializer_list<int> idx) const;
    // The cell in storage order (unchecked) by reference where it has one without turning a typed array into
    // ordinary cells: any cell of an ordinary array, a text or nested array of a typed one; null for a typed
    // cell kept as a number or a mark (read those by value). Valid while the array is not changed.
    const Variant *cellRef(size_t flat) const;
    // A shared copy of this typed array's side list (an empty list for an ordinary array).
    SideList sideList() const;
    // Reads the side list from `list` and gives back its own, when this array is typed and unshared and its
    // entries are the list's, in order: true then. Its cells read the same.
    bool readSideListFrom(const SideList &list);
    // For tables made one after another: reads the side list from `last` where its entries are the same;
    // otherwise this array's own list becomes `last`, for the tables that follow.
    void shareSideList(SideList &last);
    // Turns a typed array into ordinary cells (a shared one gets ordinary cells of its own), for code that then
    // changes cells in place by reference; allowed under ValueReadsOnly. An ordinary array stays as it is.
    void makeOrdinary();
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
    static Impl *copyTyped(const Impl *src); // the block, its cells and its side list (shared when it is)
    Variant typedCell(size_t flat) const;
    // numberAt of an ordinary cell, and of a typed cell of kind Single or Double whose payload is at p.
    static NumberKind numberOfCell(const Variant &v, double &number) noexcept;
    static NumberKind numberOfPayload(uint8_t kind, const unsigned char *p, double &number) noexcept;
    const unsigned char *payloadOf(size_t flat) const;
    // Where a typed cell's payload lies, and (when asked) how many bytes it has there.
    static unsigned char *payloadAt(const Impl *d, size_t flat, size_t *width);
    static size_t fieldOf(const Impl *d, size_t flat); // of an array with widths by field
    const Variant &spilled(size_t flat) const;
    struct SharedSide;
    static const std::vector<Variant> &sideOf(const Impl *d);
    void ownSideList() { ownSideList(m_d); }
    static void ownSideList(Impl *d); // a side list read from a shared one becomes the array's own again
    Variant *inflate() const;         // the ordinary cells of a typed array, made on first need
    Variant *cellsOf() const;         // the ordinary cells, made from typed ones when needed
    // The same for a read or a change by reference: a typed array is checked by referenceToTyped first.
    Variant *readCells() const;
    Variant *changedCells();
    // Raises error 5 while a ValueReadsOnly lives on this thread; does nothing otherwise.
    void referenceToTyped() const;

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
    // The opening the run generators share: the runs' order, the rank and the number of cells; false for no
    // dimensions (the array stays unallocated). Errors as runOrder.
    struct RunPlan : RunOrder {
        size_t rank = 0, cells = 0;
    };
    static bool planRuns(std::initializer_list<Dim> dims, std::initializer_list<int> order, RunPlan &plan);
    static bool planRuns(const Dim *dims, size_t rank, std::initializer_list<int> order, RunPlan &plan);
    static void planSpans(const std::vector<Dim> &dims, size_t spanDims, RunPlan &plan);
    // run(flat) for the first cell of each run in turn; visited counts the cells of the runs done before it.
    template <typename F> static void eachRun(const RunPlan &plan, size_t &visited, F &&run);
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

// While one lives on a thread, a read by reference (at, operator(), data()) of a typed array on that thread raises
// error 5 instead of turning the array into ordinary cells for good. The computation and the loading of results
// live under one: they read the typed arrays by value (VArray::value, cellAt), and a reference read there would
// silently give up the compact cells of the largest arrays. makeOrdinary() stays allowed. They nest.
class ValueReadsOnly
{
public:
    ValueReadsOnly() noexcept;
    ~ValueReadsOnly();
    ValueReadsOnly(const ValueReadsOnly &) = delete;
    ValueReadsOnly &operator=(const ValueReadsOnly &) = delete;
    static bool active() noexcept; // on this thread
};

} // namespace vb
