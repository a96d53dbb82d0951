// The cell and the array: kinds, sharing, bounds, ReDim.
#include "platform/value/Runtime.h"
#include "QtPrint.h"
#include "TestErrors.h"
#include <gtest/gtest.h>

using namespace vb;
using vorntest::errorOf;

// Checks the value cell and the array it can hold, from kind tags up to arrays nested inside
// cells. The cell tests come first, because the array tests store cells and compare them with
// sameAs, which looks at kind as well as value. Failing calls go through errorOf, which turns the
// raised error into a number to compare. Each test builds its own values, so the tests do not
// depend on each other's order.
TEST(Variant, KindsAreDistinct)
{
    // Pins the cell size at compile time, so a new member that grows the cell stops the build.
    static_assert(sizeof(Variant) == 16);
    EXPECT_EQ(Variant().type(), VarType::Empty);
    EXPECT_EQ(Variant::null().type(), VarType::Null);
    EXPECT_EQ(Variant(true).type(), VarType::Boolean);
    EXPECT_EQ(Variant(int16_t(1)).type(), VarType::Integer);
    EXPECT_EQ(Variant(1).type(), VarType::Long);
    EXPECT_EQ(Variant(1.0f).type(), VarType::Single);
    EXPECT_EQ(Variant(1.0).type(), VarType::Double);
    EXPECT_EQ(Variant("a").type(), VarType::String);
    EXPECT_EQ(Variant::currency(15000).type(), VarType::Currency);
    EXPECT_EQ(Variant::date(1.0).type(), VarType::Date);
    EXPECT_EQ(Variant::error(13).type(), VarType::Error);
    EXPECT_EQ(Variant(VArray::make1D(2)).type(), VarType::Array);
    // Empty, Null, "" and 0 are four different things.
    const Variant four[] = {Variant(), Variant::null(), Variant(""), Variant(0)};
    // All 16 ordered pairs are tried, so this also proves that Null is the same as itself and that
    // the result does not depend on which side is asked.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(four[i].sameAs(four[j]), i == j) << i << " " << j;
    EXPECT_FALSE(Variant(1).sameAs(Variant(1.0)));
    EXPECT_TRUE(Variant(1).isNumberType());
    // Boolean counts as a number type, but Empty and a numeric string do not, even where they
    // could be converted.
    EXPECT_TRUE(Variant(true).isNumberType());
    EXPECT_FALSE(Variant().isNumberType());
    EXPECT_FALSE(Variant("1").isNumberType());
}

TEST(Variant, CopiesAndMovesKeepValues)
{
    Variant s("text");
    Variant t = s;
    t = Variant("other");
    EXPECT_EQ(s.toString(), "text");
    Variant m = std::move(t);
    EXPECT_EQ(m.toString(), "other");
    // The move must leave its source Empty, not merely valid but unspecified.
    EXPECT_TRUE(t.isEmpty());
    // Self-assignment must not release the string before copying it.
    m = m;
    EXPECT_EQ(m.toString(), "other");
    s = Variant(2.5);
    EXPECT_EQ(s.toDouble(), 2.5);
    // The raw currency integer counts ten-thousandths, so 15000 reads back as 1.5.
    EXPECT_EQ(Variant::currency(15000).toDouble(), 1.5);
    EXPECT_EQ(Variant::error(13).debugText(), "Error(13)");
    EXPECT_EQ(Variant(1.5f).debugText(), "Single(1.5)");
}

TEST(VArray, BoundsRankAndStorageOrder)
{
    // Bounds are inclusive and may be negative: 1..3 and -2..0 give 3 * 3 = 9 cells.
    VArray a({Dim{1, 3}, Dim{-2, 0}});
    EXPECT_EQ(a.rank(), 2);
    EXPECT_EQ(a.lbound(1), 1);
    EXPECT_EQ(a.ubound(1), 3);
    EXPECT_EQ(a.lbound(2), -2);
    EXPECT_EQ(a.ubound(2), 0);
    EXPECT_EQ(a.size(), 9u);
    for (int i = 1; i <= 3; ++i)
        for (int j = -2; j <= 0; ++j)
            a(i, j) = Variant(i * 10 + j);
    // First index fastest.
    EXPECT_EQ(a.flatIndex({2, -2}), 1u);
    // The offset is (i - 1) + 3 * (j + 2), so one step in the second index skips a whole run of
    // three: {1, -1} gives 0 + 3 * 1 = 3.
    EXPECT_EQ(a.flatIndex({1, -1}), 3u);
    // Offset 1 is cell (2, -2), which the loop filled with 2 * 10 - 2 = 18.
    EXPECT_TRUE(a.data()[1].sameAs(Variant(18)));
    EXPECT_TRUE(a.at({3, 0}).sameAs(Variant(30)));
    EXPECT_TRUE(a.at({1, -2}).isEmpty() == false);

    VArray r({Dim{0, 1}, Dim{0, 2}, Dim{0, 3}, Dim{0, 1}, Dim{5, 6}});
    EXPECT_EQ(r.rank(), 5);
    EXPECT_EQ(r.size(), 2u * 3 * 4 * 2 * 2);
    r.at({1, 2, 3, 1, 6}) = Variant("last");
    // Every index is at its upper bound, so the cell must land at the final offset, 95 of 96
    // cells.
    EXPECT_EQ(r.data()[r.size() - 1].toString(), "last");
}

TEST(VArray, SubscriptErrorsAreNine)
{
    // make2D takes counts, not upper bounds, so the valid indexes are 0..1 and 0..2.
    VArray a = VArray::make2D(2, 3);
    const VArray unallocated;
    const std::function<void()> cases[] = {
        [&] { a(2, 0); },
        [&] { a(0, 3); },
        [&] { a(-1, 0); },
        [&] { a(0); }, // wrong number of indexes
        [&] {
            a.at({0, 0, 0});
        },
        [&] { a.lbound(3); },
        [&] { a.ubound(0); },
        [&] { unallocated(0); },
        [&] { unallocated.ubound(1); },
        [&] {
            VArray({Dim{3, 1}});
        },
        [&] {
            a.redimPreserve({Dim{0, 2}, Dim{0, 2}});
        }, // first dimension may not change
        [&] {
            a.redimPreserve({Dim{0, 1}});
        }, // nor the rank
        [&] {
            // The extent is still two, so comparing sizes alone would miss this; the bounds
            // themselves must match.
            a.redimPreserve({Dim{1, 2}, Dim{0, 2}});
        }, // nor a lower bound other than the last
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(errorOf(cases[i]), err::SubscriptOutOfRange) << "case " << i;
    EXPECT_EQ(unallocated.rank(), 0);
    EXPECT_FALSE(unallocated.isAllocated());
    EXPECT_EQ(VArray::make1D(0).ubound(), -1); // an empty list, as Split("") gives
}

TEST(VArray, RedimPreserveKeepsCellsOfLastDimension)
{
    VArray a = VArray::make2D(2, 2);
    a(0, 0) = Variant(1);
    a(1, 0) = Variant(2);
    a(0, 1) = Variant(3);
    a(1, 1) = Variant(4);
    VArray copy = a;
    // Only the last dimension grows, so stored offsets stay put: (1, 1) is at 1 + 2 * 1 = 3 before
    // and after, and the new cells follow as Empty.
    a.redimPreserve({Dim{0, 1}, Dim{0, 3}});
    EXPECT_EQ(a.ubound(2), 3);
    EXPECT_TRUE(a(1, 1).sameAs(Variant(4)));
    EXPECT_TRUE(a(0, 1).sameAs(Variant(3)));
    EXPECT_TRUE(a(1, 3).isEmpty());
    // Shrinking to one column keeps offsets 0 and 1 and drops the rest, so (0, 1) is now out of
    // range.
    a.redimPreserve({Dim{0, 1}, Dim{0, 0}});
    EXPECT_TRUE(a(1, 0).sameAs(Variant(2)));
    EXPECT_EQ(errorOf([&] { a(0, 1); }), 9);
    // The copy taken before was not touched.
    EXPECT_EQ(copy.ubound(2), 1);
    EXPECT_TRUE(copy(1, 1).sameAs(Variant(4)));

    // Plain redim may change the rank, and it discards the contents: a(0) reads Empty, not the
    // earlier 1.
    a.redim({Dim{0, 4}});
    EXPECT_EQ(a.rank(), 1);
    EXPECT_TRUE(a(0).isEmpty());
    VArray fresh;
    // With nothing allocated there are no old bounds to match, so the rank rule does not apply.
    fresh.redimPreserve({Dim{0, 2}});
    EXPECT_EQ(fresh.ubound(), 2);
    fresh.erase();
    EXPECT_FALSE(fresh.isAllocated());
}

TEST(VArray, AssignmentCopiesAndNestedArraysToo)
{
    VArray inner = VArray::make1D(2);
    inner(0) = Variant("in");
    VArray outer = VArray::make1D(2);
    outer(0) = Variant(inner);
    outer(1) = Variant(5);

    VArray b = outer;
    b(1) = Variant(6);
    // Writes through two levels: array() gives access to the nested array in place, and the change
    // must reach neither outer nor inner.
    b(0).array()(0) = Variant("changed");
    EXPECT_TRUE(outer(1).sameAs(Variant(5)));
    EXPECT_EQ(outer(0).array()(0).toString(), "in");
    EXPECT_EQ(b(0).array()(0).toString(), "changed");
    EXPECT_EQ(inner(0).toString(), "in");

    Variant cell(outer);
    Variant cell2 = cell;
    cell2.array()(1) = Variant(7);
    EXPECT_TRUE(cell.array()(1).sameAs(Variant(5)));
    EXPECT_TRUE(cell2.array()(1).sameAs(Variant(7)));
    EXPECT_FALSE(cell.sameAs(cell2));
    // Arrays compare by contents, so a newly built cell matches as long as outer is unchanged.
    EXPECT_TRUE(cell.sameAs(Variant(outer)));

    // An array put into one of its own cells holds the old contents, not itself.
    outer(1) = Variant(outer);
    // Cell 1 of outer was still 5 when the right-hand side was built, so the nested copy reads 5
    // there.
    EXPECT_TRUE(outer(1).array()(1).sameAs(Variant(5)));
    EXPECT_EQ(errorOf([&] { Variant(1).array(); }), err::TypeMismatch);
}
