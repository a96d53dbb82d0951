// Typed arrays: cells kept as given, read without references, set run by run and field by field.
#include "platform/value/ArrayReserve.h"
#include "platform/value/CellIndex.h"
#include "platform/value/ValueView.h"
#include "platform/value/Variant.h"
#include "AllocationCount.h"
#include "QtPrint.h"
#include "TestErrors.h"
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <thread>
#include <tuple>

using namespace vb;
using vorntest::errorOf;

namespace {

// Every kind of cell, in a 3 x 4 array made typed run by run along the second dimension.
const std::vector<Variant> &everyKind()
{
    static const std::vector<Variant> cells = {Variant(),
                                               Variant::null(),
                                               Variant(true),
                                               Variant(int16_t(-7)),
                                               Variant(123456),
                                               Variant(1.5f),
                                               Variant(0.1),
                                               Variant::date(45000.25),
                                               Variant::currency(-12345678901),
                                               Variant(QStringLiteral("F0-4")),
                                               Variant::error(13),
                                               Variant(VArray::make1D(2))};
    return cells;
}

VArray typedOfEveryKind(VArray::Layout width)
{
    return VArray::generateTyped({Dim{0, 2}, Dim{1, 4}}, {2, 1}, width,
                                 [](Variant *out, size_t flat, size_t stride, size_t count) {
                                     for (size_t i = 0; i < count; ++i)
                                         new (out + i) Variant(everyKind()[flat + i * stride]);
                                 });
}

} // namespace

TEST(TypedArray, KeepsEveryKindOfCellAsItWasGiven)
{
    const VArray ordinary({Dim{0, 2}, Dim{1, 4}}, std::vector<Variant>(everyKind()));
    using W = VArray::Width;
    // Each kind in a field of each width, and lists that do not fit the last dimension.
    const VArray::Layout layouts[] = {W::Zero,
                                      W::Four,
                                      W::Eight,
                                      {W::Zero, W::Four, W::Eight, W::Zero},
                                      {W::Eight, W::Zero, W::Four, W::Four},
                                      {W::Four, W::Eight, W::Zero, W::Eight},
                                      {W::Zero, W::Four},
                                      {W::Zero, W::Zero, W::Four, W::Eight, W::Eight}};
    for (const VArray::Layout &width : layouts) {
        const VArray typed = typedOfEveryKind(width);
        ASSERT_TRUE(typed.isTyped());
        EXPECT_EQ(typed.dims().size(), 2u);
        EXPECT_EQ(typed.lbound(2), 1);
        for (size_t i = 0; i < ordinary.size(); ++i)
            EXPECT_TRUE(typed.cellAt(i).sameAs(ordinary.data()[i])) << i << " " << int(width.width(0));
        EXPECT_TRUE(typed.value(1, 4).sameAs(ordinary.at({1, 4})));
        EXPECT_EQ(errorOf([&] { (void)typed.value(3, 1); }), err::SubscriptOutOfRange);
        EXPECT_TRUE(typed.sameAs(ordinary));
        EXPECT_TRUE(ordinary.sameAs(typed));
        EXPECT_TRUE(typed.isTyped()); // reading by value leaves it typed
        EXPECT_TRUE(ordinary.typed(width, false).sameAs(ordinary));
    }
}

TEST(TypedArray, ReadingByReferenceOrChangingItGivesOrdinaryCellsWithTheSameValues)
{
    VArray a = typedOfEveryKind(VArray::Width::Four);
    const VArray shared = a;
    // Changing one copy leaves the other typed and as it was.
    a.at({0, 1}) = Variant(2.5);
    EXPECT_FALSE(a.isTyped());
    EXPECT_TRUE(shared.isTyped());
    EXPECT_EQ(a.at({0, 1}).toDouble(), 2.5);
    EXPECT_TRUE(shared.value(0, 1).isEmpty());
    EXPECT_EQ(shared.value(0, 4).toString(), QStringLiteral("F0-4"));
    // A const reference turns the shared block itself into ordinary cells; both copies still read alike.
    const VArray other = shared;
    EXPECT_EQ(other.at({2, 2}).toSingle(), 1.5f);
    EXPECT_FALSE(shared.isTyped());
    EXPECT_TRUE(shared.sameAs(typedOfEveryKind(VArray::Width::Eight)));
    // ReDim Preserve of a typed array keeps its cells.
    VArray grown = typedOfEveryKind(VArray::Width::Eight);
    grown.redimPreserve({Dim{0, 2}, Dim{1, 6}});
    EXPECT_EQ(grown.at({1, 3}).toDouble(), 45000.25);
    EXPECT_TRUE(grown.at({2, 6}).isEmpty());
}

TEST(TypedArray, UnderValueReadsOnlyAReadByReferenceIsAnErrorAndValuesKeepItTyped)
{
    const VArray ordinary({Dim{0, 2}, Dim{1, 4}}, std::vector<Variant>(everyKind()));
    VArray lone = typedOfEveryKind(VArray::Width::Four);
    VArray a = typedOfEveryKind(VArray::Width::Four);
    const VArray shared = a;
    {
        const ValueReadsOnly valueReads;
        // Every road to a reference, on an unshared typed array and on a shared one (a change copies it first).
        const std::vector<std::function<void()>> references = {
            [&] {
                (void)shared.at({0, 1});
            },
            [&] {
                (void)shared.at(std::vector<int>{0, 1});
            },
            [&] { (void)shared(0, 1); },
            [&] { (void)shared.data(); },
            [&] {
                lone.at({0, 1}) = Variant(1.0);
            },
            [&] { (void)lone(2, 2); },
            [&] { (void)lone.data(); },
            [&] {
                a.at({0, 1}) = Variant(1.0);
            },
            [&] { (void)a.data(); },
        };
        for (size_t i = 0; i < references.size(); ++i)
            EXPECT_EQ(errorOf(references[i]), err::InvalidCall) << i;
        EXPECT_TRUE(shared.isTyped());
        EXPECT_TRUE(lone.isTyped());
        EXPECT_TRUE(lone.sameAs(ordinary));
        // Read by value, through the array or a view of it, the array stays typed; ordinary arrays keep their
        // references.
        const ValueView view(shared);
        EXPECT_TRUE(view.value(2, 2).sameAs(ordinary.at({2, 2})));
        EXPECT_EQ(view.stride(1), 1u);
        EXPECT_EQ(view.stride(2), 3u);
        EXPECT_EQ(errorOf([&] { (void)view.stride(3); }), err::SubscriptOutOfRange);
        EXPECT_TRUE(view.cellAt(1 + 3 * view.stride(2)).sameAs(ordinary.at({1, 4})));
        EXPECT_TRUE(shared.isTyped());
        EXPECT_TRUE(ValueView(ordinary).value(0, 4).sameAs(ordinary.at({0, 4})));
        // makeOrdinary is the way to change cells in place: a shared array gets cells of its own.
        a.makeOrdinary();
        EXPECT_FALSE(a.isTyped());
        EXPECT_TRUE(shared.isTyped());
        a.at({0, 1}) = Variant(1.0);
        EXPECT_TRUE(shared.value(0, 1).isEmpty());
        lone.makeOrdinary();
        EXPECT_FALSE(lone.isTyped());
        EXPECT_TRUE(lone.sameAs(ordinary));
        {
            const ValueReadsOnly inner; // they nest
        }
        EXPECT_TRUE(ValueReadsOnly::active());
        // Another thread reads as it always did.
        std::thread([&] {
            EXPECT_FALSE(ValueReadsOnly::active());
            const VArray other = typedOfEveryKind(VArray::Width::Eight);
            EXPECT_EQ(other.at({2, 2}).toSingle(), 1.5f);
        }).join();
    }
    EXPECT_FALSE(ValueReadsOnly::active());
    EXPECT_EQ(shared.at({2, 2}).toSingle(), 1.5f); // outside, a reference read turns it into ordinary cells
    EXPECT_FALSE(shared.isTyped());
}

TEST(TypedArray, TextsRepeatedInAnArrayAreKeptOnceAndNestedArraysTypedOnRequest)
{
    const Variant label(QStringLiteral("M15-29"));
    VArray inner = VArray::generate({Dim{0, 9}}, [](size_t i) { return Variant(float(i)); });
    const VArray outer = VArray::generate({Dim{0, 999}}, [&](size_t i) { return i == 0 ? Variant(inner) : label; });
    const VArray typed = outer.typed(VArray::Width::Four, true);
    ASSERT_TRUE(typed.isTyped());
    EXPECT_TRUE(typed.value(0).array().isTyped());
    EXPECT_TRUE(typed.sameAs(outer));
    // 999 cells share one text, kept once: the allocations do not grow with the cells.
    const VArray few = VArray::generate({Dim{0, 9}}, [&](size_t i) { return i == 0 ? Variant(inner) : label; });
    EXPECT_EQ(allocationsOf([&] { VArray again = outer.typed(VArray::Width::Four, false); }),
              allocationsOf([&] { VArray again = few.typed(VArray::Width::Four, false); }));
}

TEST(TypedArray, FieldsOfEveryWidthKeepTheirCellsAtAnySize)
{
    using W = VArray::Width;
    const VArray::Layout layout{W::Four, W::Zero, W::Eight, W::Zero};
    // Field 0: numbers; 1: a few texts repeated, Empty and Null; 2: doubles; 3: more distinct texts than a kind
    // byte names, numbers and arrays, so most go aside.
    auto cell = [](size_t row, size_t field) {
        switch (field) {
        case 0: return Variant(int(row * 7 + 1));
        case 1: return row % 5 == 4 ? Variant::null() : row % 5 == 3 ? Variant() : Variant(QString::number(row % 3));
        case 2: return Variant(double(row) / 3);
        default:
            return row % 4 == 0   ? Variant(QStringLiteral("t%1").arg(row))
                   : row % 4 == 1 ? Variant(float(row))
                   : row % 4 == 2 ? Variant(VArray::make1D(int(row % 3)))
                                  : Variant(true);
        }
    };
    for (int rows : {2, 3, 7, 256, 1001, 65537}) {
        VArray a = VArray::generateTyped({Dim{1, rows}, Dim{0, 3}}, {1, 2}, layout,
                                         [&](Variant *out, size_t flat, size_t stride, size_t count) {
                                             for (size_t i = 0; i < count; ++i) {
                                                 const size_t at = flat + i * stride;
                                                 new (out + i) Variant(cell(at % size_t(rows), at / size_t(rows)));
                                             }
                                         });
        ASSERT_TRUE(a.isTyped());
        for (int r = 1; r <= rows; ++r)
            for (int f = 0; f <= 3; ++f) {
                const Variant want = cell(size_t(r - 1), size_t(f));
                ASSERT_TRUE(a.value(r, f).sameAs(want)) << rows << " " << r << " " << f;
                const Variant *ref = a.cellRef(a.flatIndex({r, f}));
                if (want.isString() || want.isArray()) {
                    ASSERT_TRUE(ref && ref->sameAs(want)) << rows << " " << r << " " << f;
                }
            }
        EXPECT_TRUE(a.isTyped());
        // Cells rewritten in place, to other kinds and back.
        {
            VArray::TypedWriter w(a);
            w.set(a.flatIndex({1, 1}), Variant(2.25));
            w.set(a.flatIndex({rows, 3}), Variant(QStringLiteral("last")));
            w.set(a.flatIndex({1, 0}), Variant(QStringLiteral("first")));
            w.set(a.flatIndex({rows, 2}), Variant());
        }
        EXPECT_EQ(a.value(1, 1).toDouble(), 2.25);
        EXPECT_EQ(a.value(rows, 3).toString(), QStringLiteral("last"));
        EXPECT_EQ(a.value(1, 0).toString(), QStringLiteral("first"));
        EXPECT_TRUE(a.value(rows, 2).isEmpty());
        // A copy, the ordinary cells and ReDim Preserve read the same.
        VArray ordinary = a;
        ordinary.at({1, 1}) = ordinary.at({1, 1});
        EXPECT_FALSE(ordinary.isTyped());
        EXPECT_TRUE(ordinary.sameAs(a));
        a.redimPreserve({Dim{1, rows}, Dim{0, 4}});
        EXPECT_TRUE(a.at({rows, 3}).sameAs(Variant(QStringLiteral("last"))));
        EXPECT_EQ(a.at({rows, 0}).toLong(), (rows - 1) * 7 + 1);
        EXPECT_EQ(a.at({1, 3}).toString(), QStringLiteral("t0"));
        EXPECT_TRUE(a.at({1, 4}).isEmpty());
    }
}

TEST(TypedArray, AFieldOfLabelsTakesNoPayload)
{
    using W = VArray::Width;
    const std::vector<Dim> dims{Dim{0, 99999}, Dim{0, 2}};
    // 100,000 cells each of doubles, labels and singles: 8 + 0 + 4 bytes a row against 3 x 8.
    EXPECT_EQ(VArray::typedBlockBytes(dims.data(), 2, 300000, {W::Eight, W::Zero, W::Four}) + 100000 * 12,
              VArray::typedBlockBytes(dims.data(), 2, 300000, W::Eight));
    const QString labels[] = {QStringLiteral("M0-4"), QStringLiteral("F0-4"), QStringLiteral("M5-9")};
    const VArray a = VArray::generateTyped({Dim{0, 99999}, Dim{0, 2}}, {1, 2}, {W::Eight, W::Zero, W::Four},
                                           [&](Variant *out, size_t flat, size_t stride, size_t count) {
                                               for (size_t i = 0; i < count; ++i) {
                                                   const size_t at = flat + i * stride;
                                                   new (out + i) Variant(at < 100000   ? Variant(double(at))
                                                                         : at < 200000 ? Variant(labels[at % 3])
                                                                                       : Variant(float(at % 100)));
                                               }
                                           });
    EXPECT_EQ(a.value(99999, 0).toDouble(), 99999.0);
    EXPECT_EQ(a.value(99998, 1).toString(), labels[(100000 + 99998) % 3]);
    EXPECT_EQ(a.value(12345, 2).toSingle(), float((200000 + 12345) % 100));
}

TEST(TypedArray, TablesHoldingTheSameTextsReadOneSideList)
{
    using W = VArray::Width;
    const Variant code(QStringLiteral("S01")), label(QStringLiteral("M15-29"));
    auto table = [&](const Variant &first, float value) {
        return VArray::generateTyped({Dim{0, 1}, Dim{0, 2}}, {1, 2}, {W::Zero, W::Zero, W::Four},
                                     [&](Variant *out, size_t flat, size_t stride, size_t count) {
                                         for (size_t i = 0; i < count; ++i) {
                                             const size_t at = flat + i * stride;
                                             new (out + i) Variant(at < 2 ? first : at < 4 ? label : Variant(value));
                                         }
                                     });
    };
    VArray::SideList list;
    {
        const VArray first = table(code, 1.5f);
        list = first.sideList();
    } // the list outlives the table it came from
    VArray a = table(code, 2.5f);
    VArray b = table(Variant(QStringLiteral("S02")), 3.5f);
    EXPECT_TRUE(a.readSideListFrom(list));
    EXPECT_FALSE(b.readSideListFrom(list)); // other texts
    const VArray shared = a;
    VArray c = table(code, 4.5f);
    EXPECT_FALSE(VArray(c).readSideListFrom(list)); // a shared array keeps its own
    for (const auto &[t, first, value] :
         {std::tuple{&a, code, 2.5f}, std::tuple{&b, Variant(QStringLiteral("S02")), 3.5f}}) {
        EXPECT_TRUE(t->value(1, 0).sameAs(first));
        EXPECT_TRUE(t->value(0, 1).sameAs(label));
        EXPECT_EQ(t->value(1, 2).toSingle(), value);
        ASSERT_NE(t->cellRef(2), nullptr);
        EXPECT_TRUE(t->cellRef(2)->sameAs(label));
    }
    // Writing into a table that reads a shared list gives it its own again; the list stays as it was.
    EXPECT_TRUE(c.readSideListFrom(list));
    {
        VArray::TypedWriter w(c);
        w.set(0, Variant(QStringLiteral("S09")));
    }
    EXPECT_EQ(c.value(0, 0).toString(), QStringLiteral("S09"));
    EXPECT_TRUE(c.value(1, 0).sameAs(code));
    EXPECT_TRUE(shared.value(0, 0).sameAs(code));
    EXPECT_TRUE(table(code, 2.5f).readSideListFrom(list));

    // Tables made one after another: a table with other texts starts the list the next ones read.
    VArray::SideList last;
    std::vector<VArray> chain;
    for (const auto &[first, value] :
         {std::pair{code, 1.0f}, std::pair{code, 2.0f}, std::pair{Variant(QStringLiteral("S02")), 3.0f},
          std::pair{Variant(QStringLiteral("S02")), 4.0f}}) {
        chain.push_back(table(first, value));
        chain.back().shareSideList(last);
    }
    EXPECT_TRUE(chain[3].readSideListFrom(last));
    EXPECT_FALSE(chain[0].readSideListFrom(last)); // the list is now the one of the S02 tables
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i].value(0, 0).toString(), i < 2 ? QStringLiteral("S01") : QStringLiteral("S02"));
        EXPECT_TRUE(chain[i].value(0, 1).sameAs(label));
        EXPECT_EQ(chain[i].value(1, 2).toSingle(), float(i + 1));
    }
}

// Cells set straight into a typed array through its runs read as the same cells set through a buffer, in every
// width; a table seeded with the list of one made before reads that list only where its texts come as the seed's
// did, also when its texts are other copies of the same words; numbers read without a cell.
TEST(TypedArray, CellsSetRunByRunReadAsGivenAndSeededTablesShareOnlyTheSameTexts)
{
    using W = VArray::Width;
    const VArray ordinary({Dim{0, 2}, Dim{1, 4}}, std::vector<Variant>(everyKind()));
    for (const VArray::Layout &width :
         {VArray::Layout(W::Zero), VArray::Layout(W::Four), VArray::Layout(W::Eight),
          VArray::Layout{W::Zero, W::Four, W::Eight, W::Zero}, VArray::Layout{W::Eight, W::Zero, W::Four, W::Four}}) {
        const std::vector<Variant> cells = everyKind();
        const VArray typed = VArray::generateTypedRuns({Dim{0, 2}, Dim{1, 4}}, {2, 1}, width,
                                                       [&](VArray::TypedRun &run, size_t flat, size_t stride,
                                                           size_t count) {
                                                           for (size_t i = 0; i < count; ++i) {
                                                               const Variant &c = cells[flat + i * stride];
                                                               // Through every setter that takes the cell's kind.
                                                               if (c.type() == VarType::Single)
                                                                   run.single(c.toSingle());
                                                               else if (c.type() == VarType::Double)
                                                                   run.real(c.toDouble());
                                                               else if (c.type() == VarType::Integer)
                                                                   run.integer(c.toInt());
                                                               else if (c.isNull())
                                                                   run.null();
                                                               else if (c.isEmpty())
                                                                   run.empty();
                                                               else if (i % 2)
                                                                   run.copy(c);
                                                               else
                                                                   run.take(Variant(c));
                                                           }
                                                       });
        ASSERT_TRUE(typed.isTyped());
        for (size_t i = 0; i < ordinary.size(); ++i)
            EXPECT_TRUE(typed.cellAt(i).sameAs(ordinary.data()[i])) << i << " " << int(width.width(0));
        for (size_t i = 0; i < ordinary.size(); ++i) {
            double d = -1;
            const VArray::NumberKind kind = typed.numberAt(i, d);
            const VarType t = ordinary.data()[i].type();
            // A number its field holds in place reads as one (in eight-byte fields always); any other is Other.
            const bool wide = width.widest() == W::Eight && !width.perField();
            if (kind == VArray::NumberKind::Single || (wide && t == VarType::Single)) {
                EXPECT_EQ(t, VarType::Single) << i;
            }
            if (kind == VArray::NumberKind::Double || (wide && t == VarType::Double)) {
                EXPECT_EQ(t, VarType::Double) << i;
            }
            if (wide && (t == VarType::Single || t == VarType::Double)) {
                EXPECT_NE(kind, VArray::NumberKind::Other) << i;
            }
            if (kind != VArray::NumberKind::Other) {
                EXPECT_EQ(d, ordinary.data()[i].toDouble()) << i;
            } else {
                EXPECT_TRUE(t != VarType::Single || width.width(0) == W::Zero || width.perField()) << i;
            }
        }
    }

    // Sequela-like tables: a code, then labels, then values; each table seeded with the list of the one before.
    const Variant code(QStringLiteral("S01")), other(QStringLiteral("S02"));
    const std::vector<Variant> labels = {Variant(QStringLiteral("F0-4")), Variant(QStringLiteral("M0-4"))};
    auto table = [&](const Variant &first, const std::vector<Variant> &groups, float value, VArray::SideList &last) {
        VArray t = VArray::generateTypedRuns(
            {Dim{0, 1}, Dim{0, 1}, Dim{0, 2}}, {2, 1, 3}, {W::Zero, W::Zero, W::Four},
            [&](VArray::TypedRun &run, size_t flat, size_t, size_t count) {
                const size_t field = flat / 4;
                for (size_t i = 0; i < count; ++i) {
                    if (field == 0)
                        i == 0 ? run.copy(first) : run.empty();
                    else if (field == 1)
                        run.copy(groups[i]);
                    else
                        run.single(value + float(i));
                }
            },
            &last);
        t.shareSideList(last);
        return t;
    };
    VArray::SideList last;
    const std::vector<Variant> copies = {Variant(QStringLiteral("F0-4")), Variant(QStringLiteral("M0-4"))};
    const std::vector<Variant> swapped = {labels[1], labels[0]};
    std::vector<VArray> chain;
    chain.push_back(table(code, labels, 1.0f, last));
    chain.push_back(table(code, copies, 2.0f, last)); // the same words in other copies: the list is shared
    const VArray::SideList afterSecond = last;
    chain.push_back(table(other, labels, 3.0f, last));  // another code: a list of its own
    chain.push_back(table(other, swapped, 4.0f, last)); // the labels in another order: its own again
    chain.push_back(table(other, swapped, 5.0f, last));
    EXPECT_TRUE(chain[1].readSideListFrom(afterSecond));
    EXPECT_TRUE(chain[0].readSideListFrom(afterSecond));
    EXPECT_FALSE(chain[2].readSideListFrom(afterSecond));
    EXPECT_TRUE(chain[4].readSideListFrom(last));
    EXPECT_FALSE(chain[2].readSideListFrom(last));
    for (size_t t = 0; t < chain.size(); ++t) {
        const VArray &x = chain[t];
        EXPECT_EQ(x.value(0, 0, 0).toString(), t < 2 ? QStringLiteral("S01") : QStringLiteral("S02")) << t;
        EXPECT_TRUE(x.value(1, 0, 0).sameAs(x.value(0, 0, 0))); // each row's code at its group 0
        EXPECT_TRUE(x.value(1, 1, 0).isEmpty());
        for (int a = 0; a < 2; ++a) {
            const QString want = (t >= 3 ? swapped : labels)[size_t(a)].toString();
            for (int s = 0; s < 2; ++s) {
                EXPECT_EQ(x.value(s, a, 1).toString(), want) << t;
                EXPECT_EQ(x.value(s, a, 2).toSingle(), float(t + 1) + float(a)) << t;
            }
        }
    }
}

TEST(TypedArray, AFailedRunLeavesNothingBehind)
{
    int runs = 0;
    EXPECT_THROW(VArray::generateTyped({Dim{0, 3}, Dim{0, 3}}, {1, 2}, VArray::Width::Four,
                                       [&](Variant *out, size_t, size_t, size_t count) {
                                           if (++runs == 3)
                                               throw std::runtime_error("stop");
                                           for (size_t i = 0; i < count; ++i)
                                               new (out + i) Variant(QStringLiteral("text %1").arg(i));
                                       }),
                 std::runtime_error);
    EXPECT_EQ(runs, 3);
}

TEST(TypedArray, CopiesKeepTheCellsNotSetAgainAndSpansAndNumberRunsReadAsCellsDo)
{
    using W = VArray::Width;
    const std::vector<VArray::Layout> layouts = {
        VArray::Layout(W::Zero), VArray::Layout(W::Four), VArray::Layout(W::Eight),
        VArray::Layout{W::Zero, W::Four, W::Eight, W::Zero}, VArray::Layout{W::Eight, W::Zero, W::Four, W::Four}};
    for (const VArray::Layout &layout : layouts) {
        const VArray like = typedOfEveryKind(layout);
        // Columns 0 and 2 kept, 1 and 3 set again: numbers, a new text and a nested array.
        auto replacement = [](size_t flat) {
            return flat == 4    ? Variant(QStringLiteral("new text"))
                   : flat == 10 ? Variant(VArray::make1D(1))
                                : Variant(float(flat) + 0.5f);
        };
        const VArray copy = VArray::generateTypedRunsLike(
            like, {1, 2}, [&](VArray::TypedRun &run, size_t flat, size_t stride, size_t count) {
                if ((flat / 3) % 2 == 0) {
                    run.keep(count);
                    return;
                }
                for (size_t i = 0; i < count; ++i) {
                    const Variant cell = replacement(flat + i * stride);
                    cell.type() == VarType::Single ? run.single(cell.toSingle()) : run.copy(cell);
                }
            });
        ASSERT_TRUE(copy.isTyped());
        for (size_t i = 0; i < like.size(); ++i) {
            EXPECT_TRUE(like.cellAt(i).sameAs(everyKind()[i])) << i; // the original is left as it was
            const Variant want = (i / 3) % 2 == 0 ? everyKind()[i] : replacement(i);
            EXPECT_TRUE(copy.cellAt(i).type() == want.type() && copy.cellAt(i).sameAs(want))
                << i << " " << int(layout.width(0));
        }

        // The runs of a number reader give what numberAt gives, along either dimension (across fields too), in a
        // typed array and in an ordinary one.
        const VArray ordinary({Dim{0, 2}, Dim{1, 4}}, std::vector<Variant>(everyKind()));
        for (const VArray *a : {&like, &ordinary})
            for (const auto &[first, stride, count] : {std::tuple<size_t, size_t, size_t>{3, 1, 3}, {1, 3, 4}}) {
                const VArray::NumberRun run(*a, first, stride, count);
                for (size_t i = 0; i < count; ++i) {
                    double fromRun = -1, fromCell = -2;
                    EXPECT_EQ(run.at(i, fromRun), a->numberAt(first + i * stride, fromCell)) << first << " " << i;
                    if (a->numberAt(first + i * stride, fromCell) != VArray::NumberKind::Other) {
                        EXPECT_EQ(fromRun, fromCell);
                    }
                }
            }
    }
    // keep() in a new array leaves Empty; only a typed array can be copied this way.
    const VArray fresh = VArray::generateTypedRuns({Dim{0, 1}, Dim{0, 1}}, {1, 2}, W::Four,
                                                   [](VArray::TypedRun &run, size_t flat, size_t, size_t count) {
                                                       flat == 0 ? run.keep(count) : run.empty(count);
                                                   });
    EXPECT_TRUE(fresh.cellAt(0).isEmpty() && fresh.cellAt(1).isEmpty());
    EXPECT_EQ(errorOf([] {
                  VArray::generateTypedRunsLike(VArray::make1D(2), {1}, [](auto &, size_t, size_t, size_t) {});
              }),
              err::InvalidCall);

    // Spans over the first dimensions together: storage order, stride 1, and the same cells as runs give.
    const std::vector<Dim> dims{Dim{0, 1}, Dim{1, 3}, Dim{0, 3}};
    for (size_t spanDims : {1u, 2u, 3u}) {
        std::vector<size_t> starts;
        const VArray spans = VArray::generateTypedSpans(
            dims, spanDims, {W::Zero, W::Four, W::Eight, W::Four},
            [&](VArray::TypedRun &run, size_t flat, size_t stride, size_t count) {
                EXPECT_EQ(stride, 1u);
                starts.push_back(flat);
                for (size_t i = 0; i < count; ++i)
                    flat + i == 5 ? run.copy(Variant(QStringLiteral("five"))) : run.single(float(flat + i));
            });
        const size_t span = spanDims == 1 ? 2 : spanDims == 2 ? 6 : 24;
        ASSERT_EQ(starts.size(), 24 / span) << spanDims;
        for (size_t r = 0; r < starts.size(); ++r)
            EXPECT_EQ(starts[r], r * span);
        for (size_t i = 0; i < spans.size(); ++i)
            EXPECT_TRUE(spans.cellAt(i).sameAs(i == 5 ? Variant(QStringLiteral("five")) : Variant(float(i))))
                << spanDims << " " << i;
    }
    for (size_t bad : {0u, 4u})
        EXPECT_EQ(errorOf([&] {
                      VArray::generateTypedSpans(dims, bad, W::Four, [](auto &, size_t, size_t, size_t) {});
                  }),
                  err::InvalidCall);
}

TEST(TypedArray, TypedSettersAndFieldsWriteWhatSetWould)
{
    using W = VArray::Width;
    const std::vector<Dim> dims{Dim{0, 299}, Dim{0, 3}};
    // The cell each setter writes at a place, by what the place asks for; texts repeat (a few labels) or not
    // (more than a kind byte names), so hints are learned and refused.
    const auto cellAt = [](size_t flat) {
        const size_t row = flat % 300;
        switch ((row + flat / 300) % 6) {
        case 0: return Variant(float(row) + 0.25f);
        case 1: return Variant(double(row) / 7);
        case 2: return Variant::null();
        case 3: return Variant();
        case 4: return Variant(QStringLiteral("L%1").arg(row % 3));
        default: return Variant(QStringLiteral("text %1").arg(flat));
        }
    };
    for (const VArray::Layout &layout :
         {VArray::Layout(W::Zero), VArray::Layout(W::Four), VArray::Layout(W::Eight),
          VArray::Layout{W::Four, W::Zero, W::Eight, W::Zero}, VArray::Layout{W::Eight, W::Zero, W::Four, W::Four}}) {
        const int width = int(layout.width(0));
        // Each writer's cells over a typed array holding other cells first.
        VArray want = VArray::typedEmpty(dims, layout), bySetter = VArray::typedEmpty(dims, layout),
               byField = VArray::typedEmpty(dims, layout);
        for (VArray *a : {&want, &bySetter, &byField}) {
            VArray::TypedWriter w(*a);
            for (size_t i = 0; i < a->size(); ++i)
                w.set(i, Variant(int16_t(i % 100)));
        }
        {
            VArray::TypedWriter w(want);
            for (size_t i = 0; i < want.size(); ++i)
                w.set(i, cellAt(i));
        }
        // Cell i through the setter of its kind, on the writer or on one of its fields (a label without a hint
        // through the writer).
        const auto setByKind = [&](auto &setter, VArray::TypedWriter &w, size_t i, std::vector<uint8_t> &hints) {
            const Variant c = cellAt(i);
            if (c.type() == VarType::Single)
                setter.setSingle(i, c.toSingle());
            else if (c.type() == VarType::Double)
                setter.setDouble(i, c.toDouble());
            else if (c.isNull())
                setter.setNull(i);
            else if (c.isEmpty())
                setter.setEmpty(i);
            else if (c.toString().startsWith(QLatin1Char('L')))
                setter.setCopy(i, c, hints[size_t(c.toString().mid(1).toInt())]);
            else
                w.setCopy(i, c);
        };
        {
            VArray::TypedWriter w(bySetter);
            std::vector<uint8_t> hints(3, 0);
            for (size_t i = 0; i < bySetter.size(); ++i)
                setByKind(w, w, i, hints);
        }
        {
            // Through the field each cell lies in (one for an array of one width).
            VArray::TypedWriter w(byField);
            std::vector<uint8_t> hints(3, 0);
            const CellIndex index(byField);
            for (int f = 0; f < 4; ++f) {
                VArray::TypedWriter::Field field = w.field(index.place(0, f));
                for (int r = 0; r < 300; ++r)
                    setByKind(field, w, index.place(r, f), hints);
            }
        }
        for (const VArray *a : {&bySetter, &byField}) {
            ASSERT_TRUE(a->isTyped()) << width;
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_TRUE(a->cellAt(i).type() == want.cellAt(i).type() && a->cellAt(i).sameAs(want.cellAt(i)))
                    << width << " " << i << " " << (a == &byField ? "field" : "setter");
        }

        // numbers(): a run of Empty, Null and Singles, as single(), null() and empty() give it, along a field and
        // across fields.
        const auto number = [](size_t flat, float &v) {
            v = float(flat) * 0.5f;
            return flat % 5 == 1   ? VArray::TypedRun::Number::Null
                   : flat % 5 == 3 ? VArray::TypedRun::Number::Empty
                                   : VArray::TypedRun::Number::Single;
        };
        for (std::initializer_list<int> order : {std::initializer_list<int>{1, 2}, {2, 1}}) {
            const auto build = [&](bool bulk) {
                return VArray::generateTypedRuns({dims[0], dims[1]}, order, layout,
                                                 [&](VArray::TypedRun &run, size_t flat, size_t stride, size_t count) {
                                                     if (bulk) {
                                                         run.numbers(count, [&](size_t i, float &v) {
                                                             return number(flat + i * stride, v);
                                                         });
                                                         return;
                                                     }
                                                     for (size_t i = 0; i < count; ++i) {
                                                         float v = 0;
                                                         switch (number(flat + i * stride, v)) {
                                                         case VArray::TypedRun::Number::Null: run.null(); break;
                                                         case VArray::TypedRun::Number::Empty: run.empty(); break;
                                                         case VArray::TypedRun::Number::Single: run.single(v); break;
                                                         }
                                                     }
                                                 });
            };
            const VArray bulk = build(true), oneByOne = build(false);
            for (size_t i = 0; i < bulk.size(); ++i)
                ASSERT_TRUE(bulk.cellAt(i).type() == oneByOne.cellAt(i).type()
                            && bulk.cellAt(i).sameAs(oneByOne.cellAt(i)))
                    << width << " " << i;
        }
    }
}
