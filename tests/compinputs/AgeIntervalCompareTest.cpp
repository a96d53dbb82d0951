// Age-interval tables: mapping, the index of dissimilarity, header rows, integer cells, column ranges, minimum.
#include "CellHelpers.h"
#include "InputsFixture.h"
#include "compinputs/AgeIntervalCompare.h"
#include <gtest/gtest.h>

using namespace vorn;
using vb::Variant;
using vb::VArray;
using vorntest::table;

namespace {

// Makes a one-dimensional array of Doubles, indexed from 0, in the order given.
VArray vec(std::initializer_list<double> v)
{
    VArray a = VArray::make1D(int(v.size()));
    int i = 0;
    for (double x : v)
        a.at({i++}) = Variant(x);
    return a;
}

} // namespace

// Source intervals 0, 5, 10, 15, 20 with values 1 to 5 onto targets 0 and 10 (the last open); a target that
// begins inside the source drops the rows below it; the arguments come back converted and sorted.
TEST(AgeIntervalCompare, MapAgeIntervals)
{
    // The targets are deliberately out of order, and the last source age is the text "20", so the
    // call has to convert and sort both arguments before it can map them.
    Variant target(table({{Variant(10), Variant(0)}, {Variant(0), Variant(0)}}));
    Variant source(table({{Variant(0), Variant(1)},
                          {Variant(5), Variant(2)},
                          {Variant(10), Variant(3)},
                          {Variant(15), Variant(4)},
                          {Variant("20"), Variant(5)}}));
    // A source row counts for the target interval in which its start age falls. Target 0 takes the
    // rows at 0 and 5 (1 + 2 = 3); target 10 has no upper end and takes 10, 15 and 20 (3 + 4 + 5 =
    // 12).
    const Variant r = FnMapAgeIntervals(target, source);
    ASSERT_TRUE(r.isArray());
    EXPECT_EQ(r.array().at({0, 0}).toDouble(), 0);
    EXPECT_EQ(r.array().at({0, 1}).toDouble(), 3);
    EXPECT_EQ(r.array().at({1, 0}).toDouble(), 10);
    EXPECT_EQ(r.array().at({1, 1}).toDouble(), 12);
    EXPECT_TRUE(target.array().at({0, 0}).sameAs(Variant(int16_t(0)))); // sorted and made Integer
    EXPECT_TRUE(source.array().at({4, 0}).sameAs(Variant(int16_t(20))));

    // The first target starts at 5, so the source row at age 0 with value 1 belongs to no target
    // and is missing from the sums: 2 + 3 = 5 and 4 + 5 = 9.
    Variant later(table({{Variant(5), Variant(0)}, {Variant(15), Variant(0)}}));
    const Variant r2 = FnMapAgeIntervals(later, source);
    EXPECT_EQ(r2.array().at({0, 1}).toDouble(), 5); // 5 and 10
    EXPECT_EQ(r2.array().at({1, 1}).toDouble(), 9); // 15 and 20 (open)

    // A target interval that receives no source row stays Empty rather than 0, so it can be told
    // apart from a true sum of zero.
    Variant gap(table({{Variant(0), Variant(0)}, {Variant(2), Variant(0)}, {Variant(5), Variant(0)}}));
    const Variant r3 = FnMapAgeIntervals(gap, source);
    EXPECT_TRUE(r3.array().at({1, 0}).isEmpty()); // nothing starts in 2..4

    // Starting below the first source age is refused as a whole, unlike starting above it: the
    // result is Empty, not a partly filled table.
    Variant below(table({{Variant(-5), Variant(0)}, {Variant(10), Variant(0)}}));
    EXPECT_TRUE(FnMapAgeIntervals(below, source).isEmpty());
    // Identical intervals also give Empty, so a caller cannot take Empty as a sign of bad input
    // alone.
    Variant same = source;
    EXPECT_TRUE(FnMapAgeIntervals(same, source).isEmpty());
}

TEST(AgeIntervalCompare, Dissimilarity)
{
    // The index is half the sum of the absolute differences: (10 + 10 + 0) / 2 = 10.
    EXPECT_EQ(FnDissimilarity(Variant(vec({50, 30, 20})), Variant(vec({40, 40, 20}))), 10);
    EXPECT_EQ(FnDissimilarity(Variant(vec({1, 2})), Variant(vec({2, 3.5}))), 1); // 1, then CInt(2.5) = 2
    // Arrays of different length and a missing array give 0, the same value as two identical
    // distributions, so 0 alone does not prove that a comparison took place.
    EXPECT_EQ(FnDissimilarity(Variant(vec({1, 2})), Variant(vec({1}))), 0);
    EXPECT_EQ(FnDissimilarity(Variant(), Variant(vec({1}))), 0);

    // The reference values are set against each column of the second table after the ages, and its
    // header row supplies the names. The result has one row per compared column, name then index:
    // A differs by 10 + 10 + 0, hence 10, and B matches, hence 0.
    const Variant ref(table({{Variant(0), Variant(50)}, {Variant(5), Variant(30)}, {Variant(10), Variant(20)}}));
    const Variant cmp(table({{Variant("Age"), Variant("A"), Variant("B")},
                             {Variant(0), Variant(40), Variant(50)},
                             {Variant(5), Variant(40), Variant(30)},
                             {Variant(10), Variant(20), Variant(20)}}));
    const Variant r = FnCompareArrays(ref, cmp);
    EXPECT_EQ(r.array().at({0, 0}).toString(), QStringLiteral("A"));
    EXPECT_EQ(r.array().at({1, 0}).toInt(), 10);
    EXPECT_EQ(r.array().at({1, 1}).toInt(), 0);
    EXPECT_TRUE(FnCompareArrays(ref, Variant()).isEmpty());
}

TEST(AgeIntervalCompare, HeadersIntegersColumns)
{
    // One header row, one blank row (an empty text and an Empty cell) and two data rows.
    Variant t(table({{Variant("Age"), Variant("M")},
                     {Variant(""), Variant()},
                     {Variant(0), Variant("12.5")},
                     {Variant(5), Variant(13.5)}}));
    // FnSplitHeader changes the array it is given, so each of the two splits works on its own copy
    // of the table.
    Variant copy = t;
    const Variant header = FnSplitHeader(copy, true);
    EXPECT_EQ(vorntest::textsOf(header), (QStringList{"Age", "M"}));
    // Asking for the header leaves it in the argument: three of the four rows remain, the header
    // and the two data rows.
    EXPECT_EQ(copy.array().ubound(1), 2); // the blank row is gone
    Variant copy2 = t;
    const Variant data = FnSplitHeader(copy2, false);
    // Asking for the data drops both the header and the blank row, which leaves two rows.
    EXPECT_EQ(data.array().ubound(1), 1);
    EXPECT_TRUE(FnJoinHeader(header, data).array().at({0, 1}).sameAs(Variant("M")));
    // A one-cell list does not fit as the header of two-column data, and the join gives Empty.
    EXPECT_TRUE(FnJoinHeader(Variant(vec({1})), data).isEmpty());
    // A first row that begins with a number is not taken as a header, even with text in a later
    // cell.
    Variant numeric(table({{Variant(1), Variant("M")}}));
    EXPECT_TRUE(FnSplitHeader(numeric, true).isEmpty());

    Variant d = data;
    const Variant ints = CnvArrToInt(d);
    EXPECT_TRUE(ints.array().at({0, 1}).sameAs(Variant(int16_t(12)))); // 12.5 rounds to even
    EXPECT_TRUE(ints.array().at({1, 1}).sameAs(Variant(int16_t(14))));

    // Columns are counted from 1 in the arguments, so 2 to 2 selects the middle one. On success
    // both arguments come back counted from 0 (2 becomes 1), so they must be set again before
    // another call. A Null cell comes out as an empty text.
    const Variant three(table({{Variant(1), Variant(2), Variant(3)}, {Variant(4), Variant::null(), Variant(6)}}));
    int16_t first = 2;
    Variant last(int16_t(2));
    const Variant mid = GetColumns(three, first, last);
    EXPECT_EQ(mid.array().ubound(2), 0);
    EXPECT_TRUE(mid.array().at({0, 0}).sameAs(Variant(2.0)));
    EXPECT_TRUE(mid.array().at({1, 0}).sameAs(Variant(QString())));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last.toInt(), 1);
    // A first column after the last gives Empty and leaves the argument as it was, not shifted to
    // a count from 0.
    int16_t f2 = 3;
    Variant l2(int16_t(2));
    EXPECT_TRUE(GetColumns(three, f2, l2).isEmpty());
    EXPECT_EQ(f2, 3);
    // The last column may not go beyond the table, which has three.
    Variant l3(int16_t(4));
    int16_t f3 = 1;
    EXPECT_TRUE(GetColumns(three, f3, l3).isEmpty());

    // The cells are texts but are compared as numbers: by characters "12" would be the smallest.
    const Variant col(table({{Variant("12")}, {Variant("7")}, {Variant("30")}}));
    EXPECT_EQ(FnColMin(col, 0), 7);
}
