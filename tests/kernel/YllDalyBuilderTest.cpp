/*
 * Checks the steps from ages at death to DALYs. FnYllPerDth turns average ages, DAP sets and the
 * life table into the years lost by one death, FnBuildYll multiplies these by the deaths of each
 * cause, and FnBuildDaly joins the YLL to the YLD, summing whichever side has the finer age
 * groups. The arrays run over year, BPU, DAP set, cause, group and field, all from index 0. The
 * group label is in field 0 of the ages and per-death arrays but in field 1 of deaths, YLL, YLD
 * and DALY. Null means no value and spreads through products and sums, while an Empty count or
 * part adds 0.
 */
#include "kernel/BurdenFormulas.h"
#include "kernel/DalyBuilder.h"
#include "kernel/YllBuilder.h"
#include "KernelTestHelpers.h"
#include <gtest/gtest.h>
#include <utility>

using namespace vorn;
using namespace kerneltest;
using vb::Variant;
using vb::VArray;

namespace {

const QStringList kYllGroups{"F0-14", "F15-w", "M0-14", "M15-w"};

// One year, BPU, DAP set and cause, with a group for each entry of ages: label in field 0, age in
// field 1. The labels come from kYllGroups by position, so ages may hold at most four entries. The
// Variants are stored as given, which lets a test pass Null or Empty ages.
VArray averageAgeAtDeath(const std::vector<Variant> &ages)
{
    VArray agd = sixD(0, 0, 0, 0, int(ages.size()) - 1, 1);
    for (int m = 0; m < int(ages.size()); ++m) {
        agd.at({0, 0, 0, 0, m, 0}) = Variant(kYllGroups[m]);
        agd.at({0, 0, 0, 0, m, 1}) = ages[size_t(m)];
    }
    return agd;
}

// A result array of one year, BPU, DAP set and cause over labels, with the given values in measures 2 and 3.
VArray resultArray(const QStringList &labels, const std::vector<Variant> &first, const std::vector<Variant> &second,
                   int measures)
{
    // measures counts the fields with field 0 included, so the last index is one less: 4 gives a
    // YLD (fields 0 to 3), 3 gives a YLL (fields 0 to 2). The second list is read only when
    // measures is above 3, which is why the YLL calls can pass an empty one.
    VArray a = sixD(0, 0, 0, 0, int(labels.size()) - 1, measures - 1);
    for (int m = 0; m < labels.size(); ++m) {
        a.at({0, 0, 0, 0, m, 1}) = Variant(labels[m]);
        a.at({0, 0, 0, 0, m, 2}) = first[size_t(m)];
        if (measures > 3)
            a.at({0, 0, 0, 0, m, 3}) = second[size_t(m)];
    }
    return a;
}

// A sequela array as it lies in field 0 of a cause's first group: the code in field 0 of group 0,
// then label, YLD and PYLD in fields 1 to 3. With base 100, row 2 and group 1 hold 121 in field 2
// and 53 in field 3. The PYLD of row 1, group 0 is Null, so that each use with at least two rows
// also meets a missing value.
VArray sequelae(const QStringList &labels, int rows, double base)
{
    VArray s({vb::Dim{0, rows - 1}, vb::Dim{0, int(labels.size()) - 1}, vb::Dim{0, 3}});
    for (int r = 0; r < rows; ++r) {
        s.at({r, 0, 0}) = Variant(QStringLiteral("S%1").arg(r));
        for (int m = 0; m < labels.size(); ++m) {
            s.at({r, m, 1}) = Variant(labels[m]);
            s.at({r, m, 2}) = Variant(float(base + 10 * r + m));
            s.at({r, m, 3}) = r == 1 && m == 0 ? Variant::null() : Variant(float(base / 2 + r + m));
        }
    }
    return s;
}

double num(const Variant &v)
{
    return v.toDouble();
}

} // namespace

// Follows two DAP sets through both steps. Set 0 has neither discounting nor age weights, so its
// result can be compared with the life expectancy itself; set 1 is compared with a direct call of
// the YLL formula.
TEST(FnBuildYll, YllOfOneDeathTimesTheDeathsOfEachCause)
{
    const VArray lts = lifeTable(100);
    const VArray dap = dapMatrix({{"0", "0", "0", "", ""}, {"1", "0.03", "1", "0.04", "0.1658"}});
    // The four ages cover a Double, a Null, a never filled cell and a Single; only groups 0 and 3
    // can therefore get a YLL.
    const VArray agd = averageAgeAtDeath({Variant(7.5), Variant::null(), Variant(), Variant(70.25f)});
    ErrorRecorder errors;
    const VArray perDeath = FnYllPerDth(agd, dap, lts, &errors);
    ASSERT_EQ(perDeath.rank(), 6);
    EXPECT_EQ(perDeath.ubound(3), 1);
    EXPECT_EQ(perDeath.ubound(6), 2);
    EXPECT_TRUE(errors.errors.empty());

    // r = 0, K = 0: the standard life expectancy at the average age at death.
    EXPECT_DOUBLE_EQ(num(perDeath.at({0, 0, 0, 0, 0, 1})), FnGetLE(lts, 7.5f, "F"));
    EXPECT_DOUBLE_EQ(num(perDeath.at({0, 0, 0, 0, 3, 1})), FnGetLE(lts, 70.25f, "M"));
    const float le = FnGetLE(lts, 7.5f, "F");
    // Beta and C are handed over as texts because the DAP matrix holds them as texts.
    EXPECT_DOUBLE_EQ(num(perDeath.at({0, 0, 1, 0, 0, 1})),
                     FnYLLF(7.5f, le, 0.03f, 1, Variant("0.04"), Variant("0.1658"), nullptr));
    EXPECT_EQ(perDeath.at({0, 0, 1, 0, 0, 1}).type(), vb::VarType::Double);
    // No average age at death (Null, or never filled) gives no YLL; an empty one is not age 0.
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(perDeath.at({0, 0, k, 0, 1, 1}).isNull());
        EXPECT_TRUE(perDeath.at({0, 0, k, 0, 2, 1}).isNull());
        EXPECT_EQ(perDeath.at({0, 0, k, 0, 1, 0}).toString(), kYllGroups[1]);
        EXPECT_TRUE(perDeath.at({0, 0, k, 0, 0, 2}).isEmpty());
    }

    VArray dbc = sixD(0, 0, 0, 1, 3, 2);
    // Cause 0 has deaths in each group, also in groups 1 and 2 that have no per-death YLL. Cause 1
    // sets a never filled count (group 0) against a Null one (group 1).
    const Variant deaths[2][4] = {{Variant(10), Variant(5), Variant(3), Variant(0)},
                                  {Variant(), Variant::null(), Variant(2.5), Variant(int16_t(4))}};
    for (int c = 0; c < 2; ++c)
        for (int m = 0; m < 4; ++m) {
            // Field 0 is filled with Null on purpose: the YLL must leave its own field 0 Empty, so
            // a copy of this cell would show.
            dbc.at({0, 0, 0, c, m, 0}) = Variant::null();
            dbc.at({0, 0, 0, c, m, 1}) = Variant(kYllGroups[m]);
            dbc.at({0, 0, 0, c, m, 2}) = deaths[c][m];
        }
    const VArray yll = FnBuildYll(dbc, perDeath);
    ASSERT_EQ(yll.rank(), 6);
    const int bounds[] = {0, 0, 1, 1, 3, 2};
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(yll.ubound(d + 1), bounds[d]);
    for (int k = 0; k < 2; ++k) {
        const double pd0 = num(perDeath.at({0, 0, k, 0, 0, 1})), pd3 = num(perDeath.at({0, 0, k, 0, 3, 1}));
        EXPECT_DOUBLE_EQ(num(yll.at({0, 0, k, 0, 0, 2})), 10 * pd0);
        EXPECT_TRUE(yll.at({0, 0, k, 0, 1, 2}).isNull());
        EXPECT_TRUE(yll.at({0, 0, k, 0, 2, 2}).isNull());
        // Zero deaths times a YLL that exists is a Double 0, not a missing value. In groups 1 and
        // 2 the missing per-death YLL wins, whatever the deaths are.
        EXPECT_TRUE(yll.at({0, 0, k, 0, 3, 2}).sameAs(Variant(0.0)));
        EXPECT_TRUE(yll.at({0, 0, k, 1, 0, 2}).sameAs(Variant(0.0))); // no deaths recorded: none lost
        EXPECT_TRUE(yll.at({0, 0, k, 1, 1, 2}).isNull());
        EXPECT_DOUBLE_EQ(num(yll.at({0, 0, k, 1, 3, 2})), 4 * pd3);
        for (int c = 0; c < 2; ++c)
            for (int m = 0; m < 4; ++m) {
                EXPECT_TRUE(yll.at({0, 0, k, c, m, 0}).isEmpty());
                EXPECT_EQ(yll.at({0, 0, k, c, m, 1}).toString(), kYllGroups[m]);
            }
    }

    // An array of the wrong rank and an unallocated one both end in error 9. With a message sink
    // given, the error goes there and the result comes back unallocated instead of an exception.
    MessageRecorder messages;
    EXPECT_FALSE(FnYllPerDth(VArray::make2D(2, 2), dap, lts, nullptr, &messages).isAllocated());
    EXPECT_FALSE(FnBuildYll(dbc, VArray(), &messages).isAllocated());
    EXPECT_EQ(messages.texts, QStringList({"9Subscript out of range", "9Subscript out of range"}));
}

// Each YLL group covers two neighbouring YLD groups, so the DALY has the two YLL groups. A Null in
// either YLD group makes the sum Null.
TEST(FnBuildDaly, FinerYldGroupsAddIntoTheYllGroups)
{
    const QStringList yldGroups{"F0-4", "F5-14", "M0-4", "M5-14"};
    const QStringList yllGroups{"F0-14", "M0-14"};
    VArray yld = resultArray(yldGroups, {Variant(1.0f), Variant(2.0f), Variant(3.0f), Variant(4.0f)},
                             {Variant(0.5f), Variant::null(), Variant(1.5f), Variant(2.5f)}, 4);
    // The sequela array is stored once per cause, in field 0 of the first group, and has its own
    // group dimension with the four YLD groups.
    yld.at({0, 0, 0, 0, 0, 0}) = Variant(sequelae(yldGroups, 3, 100));
    const VArray yll = resultArray(yllGroups, {Variant(10.0), Variant::null()}, {}, 3);

    const Variant result = FnBuildDaly(yld, yll, textList(yldGroups), textList(yllGroups));
    ASSERT_TRUE(result.isArray());
    const VArray &d = result.array();
    EXPECT_EQ(d.ubound(5), 1);
    EXPECT_EQ(d.ubound(6), 3);
    EXPECT_EQ(d.at({0, 0, 0, 0, 0, 1}).toString(), QStringLiteral("F0-14"));
    // The YLL of the wide group plus the YLD of both its parts: 13.
    EXPECT_DOUBLE_EQ(num(d.at({0, 0, 0, 0, 0, 2})), 10 + 1 + 2);
    EXPECT_TRUE(d.at({0, 0, 0, 0, 0, 3}).isNull()); // the PYLD of F5-14 has no value
    // No YLL for M0-14: no DALY, not the YLD of its groups alone.
    EXPECT_TRUE(d.at({0, 0, 0, 0, 1, 2}).isNull());
    EXPECT_TRUE(d.at({0, 0, 0, 0, 1, 3}).isNull());

    // The sequela rows carry the YLD of each sequela summed into the YLL groups.
    const VArray &s = d.at({0, 0, 0, 0, 0, 0}).array();
    ASSERT_EQ(s.ubound(1), 2);
    ASSERT_EQ(s.ubound(2), 1);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(s.at({r, 0, 0}).toString(), QStringLiteral("S%1").arg(r));
        EXPECT_EQ(s.at({r, 1, 1}).toString(), QStringLiteral("M0-14"));
        // Only YLD is summed here, no YLL is added: row 0 gives 100 + 101 = 201 and row 1 gives
        // 110 + 111 = 221.
        EXPECT_DOUBLE_EQ(num(s.at({r, 0, 2})), (100 + 10 * r) + (101 + 10 * r));
        EXPECT_DOUBLE_EQ(num(s.at({r, 1, 2})), (102 + 10 * r) + (103 + 10 * r));
    }
    EXPECT_TRUE(s.at({1, 0, 3}).isNull()); // F0-14 lacks the value of group F0-4
    EXPECT_DOUBLE_EQ(num(s.at({1, 1, 3})), (50 + 1 + 2) + (50 + 1 + 3));
}

// A DALY needs both parts: a YLL or a YLD without a value (Null) gives a DALY without a value, not the other part
// alone; an Empty part counts 0.
TEST(FnBuildDaly, ADalyLackingAPartHasNoValue)
{
    // Group by group the YLD meets the YLL as Empty with Null, number with Null, Null with number,
    // and number with number. In the last group the PYLD is Empty, so its PDALY is the YLL of 6
    // alone.
    const QStringList groups{"F0-4", "F5-w", "M0-4", "M5-w"};
    const VArray yld = resultArray(groups, {Variant(), Variant(2.0f), Variant::null(), Variant(4.0f)},
                                   {Variant(), Variant(1.0f), Variant(3.0f), Variant()}, 4);
    const VArray yll = resultArray(groups, {Variant::null(), Variant::null(), Variant(5.0), Variant(6.0)}, {}, 3);
    const Variant result = FnBuildDaly(yld, yll, textList(groups), textList(groups));
    ASSERT_TRUE(result.isArray());
    const VArray &d = result.array();
    for (int m = 2; m <= 3; ++m) {
        EXPECT_TRUE(d.value({0, 0, 0, 0, 0, m}).isNull()) << m;
        EXPECT_TRUE(d.value({0, 0, 0, 0, 1, m}).isNull()) << m;
    }
    EXPECT_TRUE(d.value({0, 0, 0, 0, 2, 2}).isNull());
    EXPECT_DOUBLE_EQ(num(d.value({0, 0, 0, 0, 2, 3})), 3 + 5);
    EXPECT_DOUBLE_EQ(num(d.value({0, 0, 0, 0, 3, 2})), 4 + 6);
    EXPECT_DOUBLE_EQ(num(d.value({0, 0, 0, 0, 3, 3})), 6);
}

// The reverse case: the YLL is summed into the coarser YLD groups. The sequela array is already on
// those groups, so it must come through unchanged.
TEST(FnBuildDaly, FinerYllGroupsAddIntoTheYldGroupsAndSequelaeStayAsTheyAre)
{
    const QStringList yldGroups{"F0-14", "M0-14"};
    const QStringList yllGroups{"F0-4", "F5-14", "M0-4", "M5-14"};
    VArray yld = resultArray(yldGroups, {Variant(1.0f), Variant::null()}, {Variant::null(), Variant(2.0f)}, 4);
    const VArray seq = sequelae(yldGroups, 2, 7);
    yld.at({0, 0, 0, 0, 0, 0}) = Variant(seq);
    const VArray yll = resultArray(yllGroups, {Variant(10.0), Variant(20.0), Variant::null(), Variant::null()}, {}, 3);

    const Variant result = FnBuildDaly(yld, yll, textList(yldGroups), textList(yllGroups));
    ASSERT_TRUE(result.isArray());
    const VArray &d = result.array();
    EXPECT_EQ(d.ubound(5), 1);
    EXPECT_EQ(d.at({0, 0, 0, 0, 1, 1}).toString(), QStringLiteral("M0-14"));
    // The YLD of 1 plus the YLL of both finer groups, 10 + 20, makes 31.
    EXPECT_DOUBLE_EQ(num(d.at({0, 0, 0, 0, 0, 2})), 1 + 10 + 20);
    EXPECT_TRUE(d.at({0, 0, 0, 0, 0, 3}).isNull()); // a Null PYLD: no PDALY, not the YLL alone
    EXPECT_TRUE(d.at({0, 0, 0, 0, 1, 2}).isNull()); // Null YLD and Null YLL stay Null
    EXPECT_TRUE(d.at({0, 0, 0, 0, 1, 3}).isNull()); // a Null YLL: no PDALY, not the YLD alone
    EXPECT_TRUE(d.at({0, 0, 0, 0, 0, 0}).array().sameAs(seq));

    // Equal schemes pair group by group on the YLD groups.
    const VArray yll2 = resultArray(yldGroups, {Variant(5.0), Variant(6.0)}, {}, 3);
    const Variant equal = FnBuildDaly(yld, yll2, textList(yldGroups), textList(yldGroups));
    const VArray &e = equal.array();
    EXPECT_DOUBLE_EQ(num(e.at({0, 0, 0, 0, 0, 2})), 1 + 5);
    EXPECT_TRUE(e.at({0, 0, 0, 0, 1, 2}).isNull());
    EXPECT_DOUBLE_EQ(num(e.at({0, 0, 0, 0, 1, 3})), 2 + 6);
}

// Aligning needs one scheme whose groups each lie inside a group of the other. Here the first pair
// splits at 5 and at 10, so neither scheme fits into the other.
TEST(FnBuildDaly, SchemesThatCannotBeAlignedGiveNull)
{
    const VArray yld = resultArray({"F0-4", "F5-w"}, {Variant(1.0f), Variant(1.0f)}, {Variant(), Variant()}, 4);
    const VArray yll = resultArray({"F0-9", "F10-w"}, {Variant(1.0), Variant(1.0)}, {}, 3);
    EXPECT_TRUE(FnBuildDaly(yld, yll, VArray(), VArray()).isNull());
    // More groups alone do not make a scheme finer: F3-9 crosses the YLD boundary at 5.
    const VArray yll3 = resultArray({"F0-2", "F3-9", "F10-w"}, {Variant(1.0), Variant(1.0), Variant(1.0)}, {}, 3);
    EXPECT_TRUE(FnBuildDaly(yld, yll3, VArray(), VArray()).isNull());
    EXPECT_THROW(FnBuildDaly(VArray(), yll, VArray(), VArray()), vb::VbError);
}

// A YLD as the builder makes it takes a quicker way to the DALY (a copy of the YLD with the YLL joined in place);
// it must give exactly what the general way gives, here on a YLD with one field more, which takes the general way.
TEST(FnBuildDaly, QuickWayOnABuiltYldAgreesWithTheGeneralWay)
{
    const QStringList yldGroups{"F0-14", "F15-w", "M0-14", "M15-w"};
    const QStringList finer{"F0-4", "F5-14", "F15-w", "M0-4", "M5-14", "M15-w"};
    // One year and two: the quick way runs along the BPUs or along the years.
    for (const int ny : {0, 1})
        for (const QStringList *yllGroups : {&yldGroups, &finer}) {
            // These are last indexes, not counts: three BPUs, two DAP sets and three causes.
            const int nb = 2, nk = 1, nc = 2, nm = int(yldGroups.size()) - 1, nl = int(yllGroups->size()) - 1;
            VArray yld = sixD(ny, nb, nk, nc, nm, 3);
            VArray wide = sixD(ny, nb, nk, nc, nm, 4);
            VArray yll = sixD(ny, nb, nk, nc, nl, 2);
            int n = 0;
            // Makes a repeatable mix of cell kinds. As 7 leaves 1 when divided by 6, the case is
            // (n + salt) % 6: the first call, n 1 with salt 0, gives Empty, and the second, n 2
            // with salt 1, gives the Double 2/3. The counter starts again for each combination of
            // years and groups.
            auto value = [&](int salt) -> Variant {
                switch ((++n * 7 + salt) % 6) {
                case 0: return Variant::null();
                case 1: return Variant();
                case 2: return Variant(float(n) / 4);
                case 3: return Variant(double(n) / 3);
                case 4: return Variant(int16_t(n % 50));
                default: return Variant(float(n));
                }
            };
            for (int y = 0; y <= ny; ++y)
                for (int b = 0; b <= nb; ++b)
                    for (int k = 0; k <= nk; ++k)
                        for (int c = 0; c <= nc; ++c) {
                            for (int m = 0; m <= nm; ++m) {
                                yld.at({y, b, k, c, m, 1}) = Variant(yldGroups[m]);
                                yld.at({y, b, k, c, m, 2}) = value(0);
                                yld.at({y, b, k, c, m, 3}) = value(1);
                            }
                            if ((b + c) % 2 == 0)
                                yld.at({y, b, k, c, 0, 0}) = Variant(sequelae(yldGroups, 2, n));
                            else if (c == 1)
                                yld.at({y, b, k, c, 1, 0}) = Variant(9.5f); // not a sequela array: no DALY
                            for (int a = 0; a <= nl; ++a) {
                                yll.at({y, b, k, c, a, 1}) = Variant((*yllGroups)[a]);
                                yll.at({y, b, k, c, a, 2}) = value(2);
                            }
                            // The YLL also gets arrays in its field 0, in other places than the
                            // YLD, so both ways have to treat them alike.
                            if ((b + k) % 2 == 0)
                                yll.at({y, b, k, c, 0, 0}) = Variant(sequelae(*yllGroups, 2, 3 * n));
                        }
            // The address is taken through const access after the last write to yld and compared
            // at the end; a change would mean the cells had moved to new storage.
            const Variant *from = std::as_const(yld).data();
            for (int y = 0; y <= ny; ++y)
                for (int b = 0; b <= nb; ++b)
                    for (int k = 0; k <= nk; ++k)
                        for (int c = 0; c <= nc; ++c)
                            for (int m = 0; m <= nm; ++m)
                                for (int f = 0; f <= 3; ++f)
                                    wide.at({y, b, k, c, m, f}) = yld.at({y, b, k, c, m, f});
            const VArray yldBefore = yld;
            const Variant quick = FnBuildDaly(yld, yll, textList(yldGroups), textList(*yllGroups));
            const Variant general = FnBuildDaly(wide, yll, textList(yldGroups), textList(*yllGroups));
            ASSERT_TRUE(quick.isArray());
            ASSERT_TRUE(general.isArray());
            EXPECT_TRUE(quick.array().sameAs(general.array()))
                << "years " << ny + 1 << ", YLL groups " << yllGroups->size();
            EXPECT_TRUE(yld.sameAs(yldBefore));
            EXPECT_EQ(std::as_const(yld).data(), from); // the YLD was read, not copied
        }
}

// Every place of a larger YLL holds the deaths and the per-death YLL of its own year, BPU, DAP set, cause and group,
// with one year and with two.
TEST(FnBuildYll, EachPlaceTakesItsOwnInputs)
{
    for (const int ny : {0, 1}) {
        const int nb = 2, nk = 1, nc = 2, nm = 3;
        VArray dbc = sixD(ny, nb, 0, nc, nm, 2);
        VArray perDeath = sixD(ny, nb, nk, 0, nm, 2);
        for (int y = 0; y <= ny; ++y)
            for (int b = 0; b <= nb; ++b)
                for (int m = 0; m <= nm; ++m) {
                    for (int c = 0; c <= nc; ++c) {
                        // Label and deaths spell out the place: year 1, BPU 2, cause 1, group 3
                        // gives L1213 and 3122 deaths. The DAP index stays 0, since deaths do not
                        // depend on the DAP set.
                        dbc.at({y, b, 0, c, m, 1}) = Variant(QStringLiteral("L%1%2%3%4").arg(y).arg(b).arg(c).arg(m));
                        dbc.at({y, b, 0, c, m, 2}) = Variant(float(1 + y + 10 * b + 100 * c + 1000 * m));
                    }
                    for (int k = 0; k <= nk; ++k)
                        perDeath.at({y, b, k, 0, m, 1}) = Variant(0.5 + y + 2 * b + 4 * k + 8 * m);
                }
        const VArray yll = FnBuildYll(dbc, perDeath);
        ASSERT_EQ(yll.rank(), 6);
        for (int y = 0; y <= ny; ++y)
            for (int b = 0; b <= nb; ++b)
                for (int k = 0; k <= nk; ++k)
                    for (int c = 0; c <= nc; ++c)
                        for (int m = 0; m <= nm; ++m) {
                            EXPECT_TRUE(yll.at({y, b, k, c, m, 0}).isEmpty());
                            EXPECT_TRUE(yll.at({y, b, k, c, m, 1}).sameAs(dbc.at({y, b, 0, c, m, 1})));
                            EXPECT_DOUBLE_EQ(num(yll.at({y, b, k, c, m, 2})),
                                             num(dbc.at({y, b, 0, c, m, 2})) * num(perDeath.at({y, b, k, 0, m, 1})))
                                << y << b << k << c << m;
                        }
    }
}

// A value beyond the number range becomes Null and is reported with its place, while the other DAP
// set keeps its results.
TEST(FnYllPerDth, AnOverflowingYllHasNoValueAndIsNamed)
{
    // A Beta this small passes its check, but the age weight's 1/Beta^2 is beyond double precision.
    const VArray lts = lifeTable(100);
    // With Beta 1e-160, 1/Beta^2 would be 1e320, above the Double limit of about 1.8e308. K is 1
    // in this set, so the age weight takes part; in the first set K is 0.
    const VArray dap = dapMatrix({{"0", "0", "0", "", ""}, {"9", "0", "1", "1e-160", "0.1658"}});
    const VArray agd = averageAgeAtDeath({Variant(7.5), Variant::null(), Variant(), Variant(70.25f)});
    CellNames names;
    names.years = textList({"2001"});
    names.bpus = textList({"B1"});
    names.daps = dap;
    ErrorRecorder errors;
    const VArray perDeath = FnYllPerDth(agd, dap, lts, &errors, nullptr, &names);
    ASSERT_EQ(perDeath.rank(), 6);
    EXPECT_DOUBLE_EQ(num(perDeath.at({0, 0, 0, 0, 0, 1})), FnGetLE(lts, 7.5f, "F"));
    EXPECT_TRUE(perDeath.at({0, 0, 1, 0, 0, 1}).isNull());
    EXPECT_TRUE(perDeath.at({0, 0, 1, 0, 3, 1}).isNull());
    QStringList named;
    // Only entries under the builder's own source name are compared. Groups 1 and 2 have no age
    // and so no YLL, but that is not an overflow and they must not be named.
    for (const RecordedError &e : errors.errors)
        if (e.source == "FnYllPerDth")
            named << e.description;
    EXPECT_EQ(named, QStringList({"Overflow: the YLL of one death in group " + agd.at({0, 0, 0, 0, 0, 0}).toString()
                                      + " (BPU B1, year 2001, DAP set 9) has no value",
                                  "Overflow: the YLL of one death in group " + agd.at({0, 0, 0, 0, 3, 0}).toString()
                                      + " (BPU B1, year 2001, DAP set 9) has no value"}));
}
