// Array storage: one allocation per array, ready and generated cells, allocation-free element access, ReDim
// Preserve growth, and the batched reference counts of CellCopier.
#include "platform/value/ArrayReserve.h"
#include "platform/value/CellIndex.h"
#include "platform/value/ValueView.h"
#include "platform/value/Variant.h"
#include "AllocationCount.h"
#include "QtPrint.h"
#include "TestErrors.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <stdexcept>
#include <thread>
#include <tuple>

using namespace vb;
using vorntest::errorOf;

// Counts heap allocations while a test asks for it (all threads of the test binary share the counter).
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace

void *operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The nothrow form must come from the same heap, since the delete above frees whatever the program allocated.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
// Frees of blocks of at least 128 KiB, counted always: only large arrays and reserved memory are that large.
std::atomic<long> g_largeFrees{0};
void countFree(void *p)
{
    if (p && malloc_usable_size(p) >= (size_t(128) << 10))
        g_largeFrees.fetch_add(1, std::memory_order_relaxed);
}
void operator delete(void *p) noexcept
{
    countFree(p);
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    countFree(p);
    std::free(p);
}

// Heap allocations made by f.
long allocationsOf(const std::function<void()> &f)
{
    g_allocations = 0;
    g_counting = true;
    f();
    g_counting = false;
    return g_allocations.load();
}

namespace {

// A text whose data lives on the heap, so that QString::isDetached() tells whether any cell still holds it.
QString heapText(int n)
{
    return QStringLiteral("label ") + QString::number(n);
}

} // namespace

TEST(VArrayStorage, OneAllocationPerArrayAndNoneForAccess)
{
    // The bounds and the cells share one block; putting the array into a cell adds nothing.
    EXPECT_EQ(allocationsOf([] { VArray a({Dim{0, 1}, Dim{0, 39}, Dim{0, 3}}); }), 1);
    EXPECT_EQ(allocationsOf([] { Variant cell(VArray({Dim{0, 1}, Dim{0, 39}, Dim{0, 3}})); }), 1);
    EXPECT_EQ(allocationsOf([] {
                  Variant cell(VArray::generate({Dim{0, 1}, Dim{0, 3}}, [](size_t i) { return Variant(int(i)); }));
              }),
              1);

    VArray a({Dim{0, 3}, Dim{1, 4}, Dim{-1, 1}});
    const VArray &c = a;
    double sum = 0;
    const long n = allocationsOf([&] {
        a.at({3, 4, 1}) = Variant(2.5);
        a(0, 1, -1) = Variant(1.5);
        sum += c.at({3, 4, 1}).toDouble() + c(0, 1, -1).toDouble();
        sum += double(a.rank() + a.lbound(2) + a.ubound(3));
        VArray m = VArray::make2D(2, 2); // the one allocation of this block
        m(1, 1) = Variant(1);
        sum += c(3, 4, 1).toDouble() + m(1, 1).toDouble();
    });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(sum, 2.5 + 1.5 + 3 + 1 + 1 + 2.5 + 1);
    EXPECT_EQ(errorOf([&] { a(0, 0, 0); }), err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { a(0, 1, 0, 0); }), err::SubscriptOutOfRange);
}

TEST(VArrayStorage, ReadyCellsAndGeneratedCells)
{
    std::vector<Variant> cells;
    for (int i = 0; i < 6; ++i)
        cells.emplace_back(i * 10);
    const VArray ready({Dim{1, 2}, Dim{0, 2}}, std::move(cells));
    EXPECT_EQ(ready.size(), 6u);
    EXPECT_TRUE(ready(2, 0).sameAs(Variant(10))); // first index fastest
    EXPECT_TRUE(ready(1, 2).sameAs(Variant(40)));
    EXPECT_EQ(errorOf([] { VArray({Dim{0, 2}}, std::vector<Variant>(2)); }), err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([] { VArray({}, std::vector<Variant>(1)); }), err::SubscriptOutOfRange);
    EXPECT_FALSE(VArray({}, std::vector<Variant>()).isAllocated());

    // A ready array changes and grows like any other; a copy taken before keeps its cells.
    VArray grown = ready;
    grown.redimPreserve({Dim{1, 2}, Dim{0, 4}});
    grown(2, 4) = Variant("new");
    EXPECT_TRUE(grown(1, 2).sameAs(Variant(40)));
    EXPECT_EQ(ready.ubound(2), 2);

    std::vector<size_t> seen;
    const VArray g = VArray::generate({Dim{0, 1}, Dim{5, 7}}, [&](size_t i) {
        seen.push_back(i);
        return Variant(int(i) + 100);
    });
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(g(1, 6).sameAs(Variant(103)));

    // Visiting the second dimension fastest: the flat indexes come in that order.
    seen.clear();
    const VArray t = VArray::generate({Dim{0, 1}, Dim{0, 2}}, {2, 1}, [&](size_t i) {
        seen.push_back(i);
        return Variant(int(seen.size()));
    });
    EXPECT_EQ(seen, (std::vector<size_t>{0, 2, 4, 1, 3, 5}));
    EXPECT_TRUE(t(0, 2).sameAs(Variant(3)));
    EXPECT_TRUE(t(1, 0).sameAs(Variant(4)));
    for (const std::initializer_list<int> &bad : {std::initializer_list<int>{1}, {1, 1}, {0, 1}, {1, 3}})
        EXPECT_EQ(errorOf([&] {
                      VArray::generate({Dim{0, 1}, Dim{0, 2}}, bad, [](size_t) { return Variant(); });
                  }),
                  err::InvalidCall);
    EXPECT_EQ(errorOf([] {
                  VArray::generate({Dim{0, -2}}, [](size_t) { return Variant(); });
              }),
              err::SubscriptOutOfRange);
    EXPECT_EQ(VArray::generate({Dim{0, 3}, Dim{0, -1}}, {2, 1}, [](size_t) { return Variant(1); }).size(), 0u);
}

TEST(VArrayStorage, AFailedGenerateLetsGoOfWhatItBuilt)
{
    const QString text = heapText(1);
    for (bool ordered : {false, true}) {
        {
            const Variant source(text);
            int calls = 0;
            auto cellAt = [&](size_t) {
                if (++calls == 5)
                    throw VbError(err::Overflow);
                return source;
            };
            EXPECT_EQ(errorOf([&] {
                          if (ordered)
                              VArray::generate({Dim{0, 2}, Dim{0, 2}}, {2, 1}, cellAt);
                          else
                              VArray::generate({Dim{0, 2}, Dim{0, 2}}, cellAt);
                      }),
                      err::Overflow);
            EXPECT_FALSE(text.isDetached()); // the source still holds it
        }
        EXPECT_TRUE(text.isDetached()) << "ordered " << ordered; // and nothing else
    }
}

TEST(VArrayStorage, CellsMoveAndTakeArraysWithoutCopying)
{
    VArray a = VArray::make1D(3);
    a(0) = Variant("x");
    const Variant *cells = a.data();
    Variant moved(std::move(a));
    EXPECT_FALSE(a.isAllocated());
    EXPECT_EQ(moved.array().data(), cells);

    // A cell takes a value from inside the array it holds, by copy and by move.
    Variant v(VArray::make1D(2));
    v.array()(0) = Variant(VArray::make1D(1));
    v.array()(0).array()(0) = Variant("inner");
    Variant w = v;
    v = v.array()(0);
    EXPECT_EQ(v.array()(0).toString(), "inner");
    w = std::move(w.array()(0));
    EXPECT_EQ(w.array()(0).toString(), "inner");
}

TEST(VArrayStorage, RedimPreserveGrowsRowByRowAndDimsFollow)
{
    VArray a = VArray::make2D(3, 1);
    const std::vector<Dim> &dims = a.dims();
    for (int row = 0; row < 500; ++row) {
        if (row > 0)
            a.redimPreserve({Dim{0, 2}, Dim{0, row}});
        for (int c = 0; c < 3; ++c)
            a(c, row) = Variant(row * 3 + c);
    }
    EXPECT_EQ(dims[1].upper, 499);
    EXPECT_EQ(a.size(), 1500u);
    for (int row = 0; row < 500; row += 37)
        EXPECT_TRUE(a(2, row).sameAs(Variant(row * 3 + 2)));
    a.redimPreserve({Dim{0, 2}, Dim{0, 9}});
    EXPECT_EQ(a.size(), 30u);
    EXPECT_TRUE(a(1, 9).sameAs(Variant(28)));
    EXPECT_EQ(dims[1].upper, 9);
}

TEST(CellCopier, CopiesAsAssignmentDoesAndCountsStayRight)
{
    const QString text = heapText(2);
    {
        const Variant source(text);
        std::vector<Variant> cells(2000);
        {
            CellCopier copier;
            for (size_t i = 0; i < cells.size(); ++i)
                copier.assign(cells[i], i % 7 == 3 ? Variant(int(i)) : source);
            // Copies may be let go of, changed or copied before the copier hands its references back.
            for (size_t i = 0; i < cells.size(); i += 2)
                cells[i] = Variant();
            cells[1] = copier.copy(cells[5]);
            cells[9] = cells[1];
        }
        EXPECT_TRUE(cells[1].sameAs(source));
        EXPECT_TRUE(cells[9].sameAs(source));
        EXPECT_TRUE(cells[17].sameAs(Variant(17)));
        EXPECT_TRUE(cells[11].sameAs(source));
        EXPECT_TRUE(cells[10].isEmpty());
        cells.clear();
        EXPECT_FALSE(text.isDetached());
    }
    EXPECT_TRUE(text.isDetached());

    // More texts than the copier keeps at once, copied in turns; the source cells go before the copies do.
    std::vector<QString> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(heapText(i));
    {
        std::vector<Variant> copies;
        {
            std::vector<Variant> sources(texts.begin(), texts.end());
            CellCopier copier;
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < sources.size(); i += size_t(1 + round))
                    copies.push_back(copier.copy(sources[i]));
        }
        for (size_t i = 0; i < 3000; i += 499)
            EXPECT_EQ(copies[i].toString(), texts[i]);
    }
    for (const QString &t : texts)
        ASSERT_TRUE(t.isDetached());
}

TEST(CellCopier, OnePerThreadOverSharedTexts)
{
    const QString text = heapText(3);
    {
        const Variant source(text);
        auto work = [&] {
            std::vector<Variant> cells(20000);
            CellCopier copier;
            for (Variant &c : cells)
                copier.assign(c, source);
            for (size_t i = 0; i < cells.size(); i += 3)
                cells[i] = Variant(1.5);
        };
        std::thread a(work), b(work);
        work();
        a.join();
        b.join();
    }
    EXPECT_TRUE(text.isDetached());
}

TEST(ArrayReserve, ArraysOfAReservedSizeTakeItsBlocksOnce)
{
    const std::vector<Dim> big{Dim{0, 99}, Dim{0, 999}}; // 100,000 cells, 1.6 MB
    const std::vector<Dim> sameSize{Dim{1, 100}, Dim{-5, 994}};
    const std::vector<Dim> small{Dim{0, 9}, Dim{0, 9}};
    VArray kept;
    {
        ArrayReserve reserve({big, big, small});
        reserve.waitReady();
        auto fill = [](size_t i) { return Variant(double(i)); };
        // Made in the reserved blocks: no allocation of their own.
        EXPECT_EQ(allocationsOf([&] { kept = VArray::generate(big, fill); }), 0);
        VArray second;
        EXPECT_EQ(allocationsOf([&] { second = VArray::generate(sameSize, fill); }), 0);
        EXPECT_EQ(reserve.taken(), 2);
        // Both blocks are taken; the small shape was never reserved.
        EXPECT_EQ(allocationsOf([&] { VArray third = VArray::generate(big, fill); }), 1);
        EXPECT_EQ(allocationsOf([&] { VArray tiny = VArray::generate(small, fill); }), 1);
        EXPECT_EQ(reserve.taken(), 2);
        EXPECT_EQ(second.at({100, 994}).toDouble(), 99999.0);
    }
    // An array made in a reserved block outlives the reserve, and frees its block as any other.
    EXPECT_EQ(kept.at({99, 999}).toDouble(), 99999.0);
    EXPECT_EQ(kept.at({3, 2}).toDouble(), 203.0);
    kept.erase();
    EXPECT_EQ(allocationsOf([&] { VArray after = VArray::generate(big, [](size_t) { return Variant(); }); }), 1);
}

TEST(ArrayReserve, BlocksNoArrayTookAreFreedWithTheReserve)
{
    // Destroyed at once, while its thread may still be touching pages, and after that with a block left over.
    {
        ArrayReserve reserve({{Dim{0, 999}, Dim{0, 999}}, {Dim{0, 999}, Dim{0, 499}}});
    }
    {
        ArrayReserve reserve({{Dim{0, 999}, Dim{0, 99}}});
        reserve.waitReady();
        EXPECT_EQ(reserve.taken(), 0);
    }
    // With no reserve live the arrays allocate as always.
    EXPECT_EQ(allocationsOf([] { VArray a({Dim{0, 999}, Dim{0, 99}}); }), 1);
}

TEST(ArrayReserve, SmallArraysOfTheWorkAreCutFromItsRoomWhichGoesBackWithTheLastOfThem)
{
    const std::vector<Dim> big{Dim{0, 99}, Dim{0, 999}};
    const std::vector<Dim> table{Dim{0, 1}, Dim{0, 39}, Dim{0, 3}}; // 320 cells, 5 KiB: 50 of them make a 256 KiB room
    auto makeTable = [] { return VArray({Dim{0, 1}, Dim{0, 39}, Dim{0, 3}}); };
    std::vector<VArray> kept;
    kept.reserve(50);
    VArray large;
    {
        ArrayReserve reserve({big}, {}, {{table, std::nullopt, 50}});
        reserve.waitReady();
        // Until the work makes its large arrays, small ones allocate as always.
        EXPECT_EQ(allocationsOf([&] { makeTable(); }), 1);
        EXPECT_EQ(allocationsOf([&] { large = VArray({Dim{0, 99}, Dim{0, 999}}); }), 0);
        EXPECT_EQ(allocationsOf([&] {
                      for (int i = 0; i < 50; ++i)
                          kept.push_back(makeTable());
                  }),
                  0);
        EXPECT_EQ(reserve.piecesTaken(), 50u);
        // The room is used up; and another thread's arrays never take a piece of it.
        EXPECT_EQ(allocationsOf([&] { makeTable(); }), 1);
        long other = -1;
        std::thread([&] { other = allocationsOf([&] { makeTable(); }); }).join();
        EXPECT_EQ(other, 1);
        EXPECT_EQ(reserve.piecesTaken(), 50u);
        for (int i = 0; i < 50; ++i)
            kept[size_t(i)].at({1, 39, 3}) = Variant(double(i));
    }
    // The pieces outlive the reserve, each keeps its own cells, and the room is freed with the last of them.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(kept[size_t(i)].at({1, 39, 3}).toDouble(), double(i));
    large.erase();
    const long before = g_largeFrees.load();
    while (kept.size() > 1)
        kept.pop_back();
    EXPECT_EQ(g_largeFrees.load(), before);
    kept.clear();
    EXPECT_EQ(g_largeFrees.load(), before + 1);
}

TEST(ArrayReserve, TypedArraysTakeABlockReservedForTheirWidth)
{
    const std::vector<Dim> big{Dim{0, 999}, Dim{0, 999}};
    ArrayReserve reserve({big}, {VArray::Width::Eight});
    reserve.waitReady();
    const long allocations = allocationsOf([&] {
        VArray a = VArray::generateTyped({Dim{0, 999}, Dim{0, 999}}, {1, 2}, VArray::Width::Eight,
                                         [](Variant *out, size_t flat, size_t, size_t count) {
                                             for (size_t i = 0; i < count; ++i)
                                                 new (out + i) Variant(double(flat + i));
                                         });
        EXPECT_EQ(a.value(999, 999).toDouble(), 999999.0);
    });
    EXPECT_EQ(reserve.taken(), 1);
    EXPECT_EQ(allocations, 1); // the run buffer only
}
