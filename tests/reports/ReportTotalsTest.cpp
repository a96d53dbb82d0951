// The per-cause totals, shares, ranking, rounding, grouping of units and the summary table.
#include "platform/value/Runtime.h"
#include "reports/NLeadCause6D.h"
#include "reports/SummaryReport.h"
#include <gtest/gtest.h>
#include <iterator>

using namespace vorn::reports;
using vb::Dim;
using vb::Variant;
using vb::VArray;

namespace {

// 1 year x 3 BPUs x 2 DAP sets x 3 causes x 2 age-sex groups x measures 0..3; value = f(b, d, c, t).
struct Fixture {
    // Bounds are inclusive, so Dim{0, 2} holds three units. In the last dimension, field 0 stays
    // Empty until a test puts a sequela table there, 1 is the group's label, and 2 and 3 are the
    // measures.
    VArray arr{Dim{0, 0}, Dim{0, 2}, Dim{0, 1}, Dim{0, 2}, Dim{0, 1}, Dim{0, 3}};
    // Indexed like the dimensions of arr: 1 lists the units and 3 the causes. The other entries
    // stay Empty here.
    VArray labels = VArray::make1D(6);
    VArray years = VArray::make1D(1);
    // The steps keep every cell of a measure distinct: c * 3 + t is at most 7, below the unit step
    // of 10, and units add at most 20, below the DAP step of 100. Reading a wrong index therefore
    // changes a sum. For example, value(2, 1, 2, 1) is 1 + 20 + 100 + 6 + 1 = 128.
    static double value(int b, int d, int c, int t) { return 1 + b * 10 + d * 100 + c * 3 + t; }
    Fixture()
    {
        for (int b = 0; b < 3; ++b)
            for (int d = 0; d < 2; ++d)
                for (int c = 0; c < 3; ++c)
                    for (int t = 0; t < 2; ++t) {
                        arr.at({0, b, d, c, t, 1}) = Variant(t == 0 ? "M0-4" : "F0-4");
                        arr.at({0, b, d, c, t, 2}) = Variant(value(b, d, c, t));
                        // Twice measure 2, so a total taken from the wrong measure shows.
                        arr.at({0, b, d, c, t, 3}) = Variant(2 * value(b, d, c, t));
                    }
        VArray bpu = VArray::make1D(3), cause = VArray::make1D(3);
        for (int i = 0; i < 3; ++i) {
            bpu(i) = Variant(QStringLiteral("B%1").arg(i));
            cause(i) = Variant(QStringLiteral("C%1").arg(i));
        }
        labels(1) = Variant(bpu);
        labels(3) = Variant(cause);
        years(0) = Variant(int16_t(2000));
    }
};

} // namespace

TEST(ReportTotals, SharesAddUpTo100PerYearAndDapSetAndTotalsMatchAnIndependentSum)
{
    Fixture f;
    // An Empty unit means the sum over all units; B1 is the unit at index 1.
    for (const Variant &unit : {Variant(), Variant("B1")})
        for (int dap = 0; dap < 2; ++dap) {
            const Variant t = FnNLeadCause6D(f.arr, f.labels, 2, unit, Variant(int16_t(2000)), f.years, dap);
            ASSERT_TRUE(t.isArray());
            double shares = 0;
            for (int c = 0; c < 3; ++c) {
                double expect = 0;
                // For C0 in DAP set 0 this gives 3 + 23 + 43 = 69 over all units, and 23 for B1
                // alone.
                for (int b = 0; b < 3; ++b)
                    if (unit.isEmpty() || b == 1)
                        expect += Fixture::value(b, dap, c, 0) + Fixture::value(b, dap, c, 1);
                EXPECT_DOUBLE_EQ(t.array()(c, 1).toDouble(), expect);
                EXPECT_EQ(t.array()(c, 0).toString(), QStringLiteral("C%1").arg(c));
                shares += t.array()(c, 2).toDouble();
            }
            EXPECT_NEAR(shares, 100.0, 1e-9) << "dap " << dap;
        }
}

TEST(ReportTotals, RefusalsAndErrors)
{
    Fixture f;
    const Variant y(int16_t(2000));
    // Measure 1, an unknown unit, an unlisted year and an unallocated array each come back as a
    // text in place of the table, so callers must test the result before using it as an array.
    EXPECT_TRUE(FnNLeadCause6D(f.arr, f.labels, 1, {}, y, f.years, 0).isString());
    EXPECT_TRUE(FnNLeadCause6D(f.arr, f.labels, 2, Variant("B9"), y, f.years, 0).isString());
    EXPECT_TRUE(FnNLeadCause6D(f.arr, f.labels, 2, {}, Variant(int16_t(1999)), f.years, 0).isString());
    EXPECT_TRUE(FnNLeadCause6D(VArray(), f.labels, 2, {}, y, f.years, 0).isString());
    // A DAP index outside the array's 0..1 raises an error instead of returning a text.
    EXPECT_THROW(FnNLeadCause6D(f.arr, f.labels, 2, {}, y, f.years, 5), vb::VbError);
}

TEST(ReportTotals, NullCellsAndSequelaTablesAndZeroTotals)
{
    Fixture f;
    for (int t = 0; t < 2; ++t)
        f.arr.at({0, 0, 0, 0, t, 2}) = Variant::null();
    // Two sequelae by two groups, with only the measure 2 field filled: 4 x 0.5 = 2.0 in all.
    // Counting the table into the total of C1 would give 11 instead of 9.
    VArray sq{Dim{0, 1}, Dim{0, 1}, Dim{0, 3}};
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 2; ++t)
            sq.at({s, t, 2}) = Variant(0.5);
    f.arr.at({0, 0, 0, 1, 0, 0}) = Variant(sq);
    f.arr.at({0, 1, 0, 2, 1, 2}) = Variant::null();
    // Starts at a value no count can have, so a call that never writes it is noticed.
    qint64 lacking = -1;
    const Variant t = FnNLeadCause6D(f.arr, f.labels, 2, Variant("B0"), Variant(int16_t(2000)), f.years, 0, nullptr,
                                     &lacking);
    // With both of its cells Null, the cause has no total at all: Empty, not 0.
    EXPECT_TRUE(t.array()(0, 1).isEmpty());
    EXPECT_EQ(lacking, 2); // the two cells of cause C0; B1's Null lies outside the unit
    FnNLeadCause6D(f.arr, f.labels, 2, {}, Variant(int16_t(2000)), f.years, 0, nullptr, &lacking);
    EXPECT_EQ(lacking, 3);
    // The Nulls are all in measure 2. The count also has to drop from 3 to 0, so each call sets it
    // afresh and does not add to it.
    FnNLeadCause6D(f.arr, f.labels, 3, {}, Variant(int16_t(2000)), f.years, 0, nullptr, &lacking);
    EXPECT_EQ(lacking, 0);
    EXPECT_TRUE(lackingNote(0).isEmpty());
    EXPECT_EQ(lackingNote(3), "These totals, shares and ranks lack 3 result cells without value (the computation's "
                              "error list names them and why).");
    // The cause-level cells (4 + 5), not the sequela table: a run's DALY cause carries only its disability years
    // there, its cause-level cells the YLL as well.
    EXPECT_DOUBLE_EQ(t.array()(1, 1).toDouble(), 9.0);
    VArray zero = f.arr;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 2; ++k) {
            zero.at({0, 2, 0, c, k, 2}) = Variant(0.0);
        }
    // Every total of B2 is now 0, so the shares have a zero divisor; they must come out as 0 and
    // not as NaN.
    const Variant z = FnNLeadCause6D(zero, f.labels, 2, Variant("B2"), Variant(int16_t(2000)), f.years, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(z.array()(c, 2).toDouble(), 0.0);
}

TEST(ReportTotals, RankingKeepsTheCauseOrderOfTies)
{
    // Keys by cause order; equal burdens (5, and the three 2s around a 9) keep the causes' own order wherever the
    // larger keys stood. Row 0 holds the cause's position, the last column a text that moves with its row.
    const double keys[] = {5, 5, 7, 2, 9, 2, 2, 0, 5};
    const int n = int(std::size(keys));
    VArray t = VArray::make2D(n, 3);
    for (int r = 0; r < n; ++r) {
        t(r, 0) = Variant(r);
        t(r, 1) = Variant(keys[r]);
        t(r, 2) = Variant(QStringLiteral("cause %1").arg(r));
    }
    rankDescending(t, 1);
    // By key: 9 from row 4, 7 from row 2, the 5s from rows 0, 1 and 8, the 2s from rows 3, 5 and
    // 6, then 0 from row 7.
    const int expected[] = {4, 2, 0, 1, 8, 3, 5, 6, 7};
    for (int r = 0; r < n; ++r) {
        EXPECT_EQ(t(r, 0).toLong(), expected[r]) << r;
        EXPECT_EQ(t(r, 2).toString(), QStringLiteral("cause %1").arg(expected[r])) << r;
    }

    // A table of a few thousand causes, all equal but one: ranked in one pass, the rest in cause order.
    const int many = 5000;
    VArray big = VArray::make2D(many, 2);
    for (int r = 0; r < many; ++r) {
        big(r, 0) = Variant(r);
        // The largest key stands last. Merely swapping it with row 0 would send cause 0 to the
        // bottom; the other rows must each move down by one.
        big(r, 1) = Variant(r == many - 1 ? 2.0 : 1.0);
    }
    rankDescending(big, 1);
    EXPECT_EQ(big(0, 0).toLong(), many - 1);
    for (int r = 1; r < many; ++r)
        ASSERT_EQ(big(r, 0).toLong(), r - 1) << r;
}

TEST(ReportTotals, RoundingHalfToEvenAndDecimalsSetting)
{
    VArray t = VArray::make2D(5, 1);
    t(0, 0) = Variant(2.5);
    t(1, 0) = Variant(3.5);
    t(2, 0) = Variant();
    t(3, 0) = Variant::null();
    t(4, 0) = Variant("1.25");
    FormtDctplcs(t, 0, 0);
    // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Empty turns into 0, while
    // Null stays Null.
    EXPECT_EQ(t(0, 0).toDouble(), 2.0);
    EXPECT_EQ(t(1, 0).toDouble(), 4.0);
    EXPECT_EQ(t(2, 0).toDouble(), 0.0);
    EXPECT_TRUE(t(3, 0).isNull());
    VArray bad = VArray::make2D(1, 1);
    bad(0, 0) = Variant("abc");
    EXPECT_THROW(FormtDctplcs(bad, 0, 2), vb::VbError);
    EXPECT_EQ(summaryDecimals(Variant()), 2);
    // A setting of 0 counts as not set and gives the default of 2, the same as Empty.
    EXPECT_EQ(summaryDecimals(Variant(int16_t(0))), 2);
    EXPECT_EQ(summaryDecimals(Variant("5")), 5);
}

TEST(ReportTotals, GroupsEqualTheSumsOfTheirMembersCellByCell)
{
    Fixture f;
    // Group 0 joins units 0 and 2, group 1 is unit 1 alone, and the groups take the place of the
    // units in the second dimension. The first cell is 1 + 21 = 22.
    const VArray g = FnAggr6DByGrp(f.arr, {{0, 2}, {1}});
    ASSERT_EQ(g.ubound(2), 1);
    for (int d = 0; d < 2; ++d)
        for (int c = 0; c < 3; ++c)
            for (int t = 0; t < 2; ++t)
                for (int k = 2; k < 4; ++k) {
                    EXPECT_DOUBLE_EQ(g.at({0, 0, d, c, t, k}).toDouble(),
                                     f.arr.at({0, 0, d, c, t, k}).toDouble() + f.arr.at({0, 2, d, c, t, k}).toDouble());
                    EXPECT_DOUBLE_EQ(g.at({0, 1, d, c, t, k}).toDouble(), f.arr.at({0, 1, d, c, t, k}).toDouble());
                }
    EXPECT_EQ(g.at({0, 0, 0, 0, 1, 1}).toString(), QStringLiteral("F0-4"));
    // A member outside the array or a group without members yields an unallocated array, not an
    // error.
    EXPECT_FALSE(FnAggr6DByGrp(f.arr, {{0, -1}}).isAllocated());
    EXPECT_FALSE(FnAggr6DByGrp(f.arr, {{0}, {}}).isAllocated());
}

TEST(ReportTotals, SequelaTablesAreSummedByCodeNotByPosition)
{
    Fixture f;
    auto table = [](const char *first, const char *second, double a, double b) {
        VArray sq{Dim{0, 1}, Dim{0, 0}, Dim{0, 3}};
        sq.at({0, 0, 0}) = Variant(first);
        sq.at({1, 0, 0}) = Variant(second);
        sq.at({0, 0, 1}) = sq.at({1, 0, 1}) = Variant("M0-4");
        sq.at({0, 0, 2}) = Variant(a);
        sq.at({1, 0, 2}) = Variant(b);
        return sq;
    };
    f.arr.at({0, 0, 0, 0, 0, 0}) = Variant(table("S1", "S2", 1.5, 10));
    // The second unit lists its sequelae in the opposite order. By code, S1 is 1.5 + 2.5 = 4 and
    // S2 is 10 + 20 = 30; by position the rows would give 21.5 and 12.5.
    f.arr.at({0, 1, 0, 0, 0, 0}) = Variant(table("S2", "S1", 20, 2.5));
    const VArray g = FnAggr6DByGrp(f.arr, {{0, 1}});
    const VArray &s = g.at({0, 0, 0, 0, 0, 0}).array();
    EXPECT_EQ(s.at({0, 0, 0}).toString(), QStringLiteral("S1"));
    EXPECT_DOUBLE_EQ(s.at({0, 0, 2}).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(s.at({1, 0, 2}).toDouble(), 30.0);
    // The input's own tables are unchanged.
    EXPECT_DOUBLE_EQ(f.arr.at({0, 0, 0, 0, 0, 0}).array().at({0, 0, 2}).toDouble(), 1.5);
}

TEST(ReportTotals, SummaryTableRanksCutsToNAndRounds)
{
    Fixture f;
    SummaryRequest req;
    // The request holds only pointers to the array and labels, so the fixture must outlive it.
    req.arr = &f.arr;
    req.labels = &f.labels;
    req.unit = Variant("B0");
    req.year = Variant(int16_t(2000));
    req.ranked = true;
    req.n = 2;
    req.decimals = 1;
    const Variant t = buildSummaryTable(req, f.years,
                                        [](const Variant &c) { return QStringLiteral("d") + c.toString(); });
    ASSERT_TRUE(t.isArray());
    EXPECT_EQ(t.array().ubound(1), 1);
    EXPECT_EQ(t.array()(0, 0).toString(), QStringLiteral("C2")); // the largest cause first
    EXPECT_EQ(t.array()(0, 1).toString(), QStringLiteral("dC2"));
    // Measure and DAP set are left at their defaults, which read measure 2 of set 0: 7 + 8 = 15.
    EXPECT_DOUBLE_EQ(t.array()(0, 2).toDouble(), 15.0);
    // The divisor 27 is 3 + 9 + 15, so C0 still counts in the shares although the cut to two rows
    // dropped it. The share rounds to 55.6.
    EXPECT_DOUBLE_EQ(t.array()(0, 3).toDouble(), vb::Round(15.0 / 27.0 * 100, 1));
    EXPECT_EQ(effectiveN(40, 30), 30);
    EXPECT_EQ(parseN(QStringLiteral("007")), 7);
    EXPECT_EQ(parseN(QString()), 0);
    EXPECT_EQ(parseN(QStringLiteral("0")), 0);
}
