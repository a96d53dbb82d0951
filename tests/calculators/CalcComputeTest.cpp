// The calculators' computations against the burden integral computed here by quadrature, for the built-in DAP
// sets and custom sets with fractional K, Beta and C; the DALY from unrounded parts; the refusals of bad input.
#include "CalcTestSupport.h"
#include "ScriptedUi.h"
#include "calculators/CalcCompute.h"
#include "calculators/CalcNumbers.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace calctest;

namespace {

// Keeps every recorded error as one line of text, so a test can demand that there are none and
// print those there are. Number 11, description "Division by zero" and source "X" become "11
// Division by zero (X)".
struct Recorder : vb::ErrorSink {
    QStringList errors;
    void record(int number, const QString &description, const QString &source) override
    {
        errors << QString::number(number) + QLatin1Char(' ') + description + QStringLiteral(" (") + source
                      + QLatin1Char(')');
    }
};

// The four built-in sets and a custom set, chosen through the DAP grid as the windows hold it.
std::vector<CalcDapSet> allSets(const char *r, const char *K, const char *beta, const char *C)
{
    // Rows 1 to 4 of the grid hold the built-in sets and row 5 the custom one; columns 1 to 4 are
    // r, K, Beta and C, and column 5 is the tick. The sets come back in row order, so the custom
    // set is sets[4].
    grid::FlexGridModel g;
    fillCalcDapGrid(g, false);
    const char *custom[] = {r, K, beta, C};
    for (int c = 1; c <= 4; ++c)
        g.setTextMatrix(5, c, QString::fromLatin1(custom[c - 1]));
    for (int row = 1; row <= 5; ++row)
        g.setTextMatrix(row, 5, QStringLiteral("True"));
    // Going through chosenDapSets rather than filling CalcDapSet by hand puts the custom figures
    // through the same checks as typed ones. The check below is an EXPECT because an ASSERT cannot
    // stand in a function that returns a value.
    CalcDapChoice choice = chosenDapSets(g);
    EXPECT_TRUE(choice.refusal.isEmpty()) << choice.refusal;
    return choice.sets;
}

// Beta and C are held as text and may be empty when a set has no age weighting. They read as 0
// here, so that the reference integral has numbers to work with.
double betaOf(const CalcDapSet &s)
{
    return s.Beta.isEmpty() ? 0 : s.Beta.toDouble();
}
double cOf(const CalcDapSet &s)
{
    return s.C.isEmpty() ? 0 : s.C.toDouble();
}

// A fixed part plus two millionths of the reference. For 250 that allows 0.00001 + 0.0005 =
// 0.00051; for a reference of 0 the fixed part alone remains, where a purely relative tolerance
// would allow nothing.
double tolerance(double ref)
{
    return 1e-5 + 2e-6 * std::fabs(ref);
}

// Five starting ages give the groups 0-4, 05-14, 15-44, 45-59 and 60-w, each headed with F or M.
// The lower age 5 is padded to two digits, so the label to look up is F05-14, not F5-14.
const QStringList kFive = labelsOf({"0", "5", "15", "45", "60"});

} // namespace

// Types a few groups, computes all five sets at once and compares each figure with the quadrature.
// The other groups stay empty, which must neither be refused nor add anything.
TEST(CalcCompute, YllRowsEqualTheIntegralAtTheTypedAgesAndNoErrorIsRecorded)
{
    grid::FlexGridModel g;
    layOut(g, kFive, {"Age at Death", "Deaths"});
    struct Typed {
        const char *label;
        double age, deaths;
    };
    // The ages are not group midpoints: 59.75 lies just inside the end of its group, and 30.25 off
    // the middle of 15 to 44. A computation that used a group's midpoint in place of the typed age
    // would miss the reference.
    const Typed typed[] = {{"M0-4", 2.5, 10}, {"F15-44", 30.25, 7}, {"M60-w", 72.5, 3}, {"F45-59", 59.75, 1.5}};
    for (const Typed &t : typed)
        setColumn(g, QString::fromLatin1(t.label), {QString::number(t.age), QString::number(t.deaths)});
    const std::vector<CalcDapSet> sets = allSets("0.025", "0.35", "0.045", "0.17");
    // Stops here if a set was refused, since the loops below index the results by set.
    ASSERT_EQ(sets.size(), 5u);
    Recorder errors;
    const CalcResult res = computeCalcRows(g, CalcKind::YLL, sets, {lifeTable(), &errors});
    ASSERT_TRUE(res.ok()) << res.refusal;
    for (size_t k = 0; k < sets.size(); ++k) {
        const CalcDapSet &s = sets[k];
        for (const Typed &t : typed) {
            const int c = columnOf(g, QString::fromLatin1(t.label));
            // The years lost per death run from the typed age for the life expectancy at that age,
            // looked up by the sex letter that starts the label.
            const double L = lifeExpectancy(t.age, QLatin1Char(t.label[0]));
            const double ref = burdenIntegral(t.age, L, s.r, s.K, betaOf(s), cOf(s)) * t.deaths;
            // Column 0 of the sheet holds the row names and has no place in the results, so sheet
            // column c is found at c - 1.
            EXPECT_NEAR(res.values[k][size_t(c - 1)], ref, tolerance(ref)) << "set " << k << " " << t.label;
        }
        // Nothing typed in a group: nothing lost there.
        EXPECT_EQ(res.values[k][size_t(columnOf(g, "F05-14") - 1)], 0.0);
    }
    // K = 0 sets carry no Beta or C, so the formulas have nothing to complain about.
    EXPECT_TRUE(errors.errors.isEmpty()) << errors.errors.join(" | ");
}

TEST(CalcCompute, IncidenceAndPrevalenceYldEqualTheIntegralWithFractionalK)
{
    // K of 0.5 mixes weighted and unweighted years, so both parts of the formula count in the
    // custom set. The built-in sets run through the same loop.
    const std::vector<CalcDapSet> sets = allSets("0.04", "0.5", "0.035", "0.2");
    grid::FlexGridModel inc;
    layOut(inc, kFive, {"Age at onset", "Duration", "Disability Weight", "Incident Cases"});
    setColumn(inc, "F05-14", {"7.5", "12.25", "0.3", "140"});
    setColumn(inc, "M45-59", {"50", "20", "0.125", "33"});
    grid::FlexGridModel prev;
    layOut(prev, kFive, {"Age of Prevalent Cases", "Disability Weight", "Prevalence Cases"});
    setColumn(prev, "F05-14", {"9.5", "0.3", "1400"});
    setColumn(prev, "M60-w", {"75", "0.6", "210"});
    Recorder errors;
    // Neither kind needs a life table: incidence takes its duration from the sheet and prevalence
    // looks at one year. An empty Variant is therefore passed and must be accepted. Both
    // computations share one recorder, so the check at the end covers the two.
    const CalcResult iyld = computeCalcRows(inc, CalcKind::IYLD, sets, {vb::Variant(), &errors});
    const CalcResult pyld = computeCalcRows(prev, CalcKind::PYLD, sets, {vb::Variant(), &errors});
    ASSERT_TRUE(iyld.ok()) << iyld.refusal;
    ASSERT_TRUE(pyld.ok()) << pyld.refusal;
    for (size_t k = 0; k < sets.size(); ++k) {
        const CalcDapSet &s = sets[k];
        // Disability weight times cases times the integral from the age at onset over the typed
        // duration: here 0.3 x 140 = 42 cases' worth of 12.25 years from 7.5.
        const double i1 = 0.3 * 140 * burdenIntegral(7.5, 12.25, s.r, s.K, betaOf(s), cOf(s));
        const double i2 = 0.125 * 33 * burdenIntegral(50, 20, s.r, s.K, betaOf(s), cOf(s));
        EXPECT_NEAR(iyld.values[k][size_t(columnOf(inc, "F05-14") - 1)], i1, tolerance(i1)) << "set " << k;
        EXPECT_NEAR(iyld.values[k][size_t(columnOf(inc, "M45-59") - 1)], i2, tolerance(i2)) << "set " << k;
        // Prevalence: one undiscounted year at the cases' age.
        const double p1 = 0.3 * 1400 * burdenIntegral(9.5, 1, 0, s.K, betaOf(s), cOf(s));
        // The arguments 1 and 0 are the duration and the discount rate, so the set's own r plays
        // no part in prevalence and only its age weighting does. The factor here is 0.6 x 210 =
        // 126.
        const double p2 = 0.6 * 210 * burdenIntegral(75, 1, 0, s.K, betaOf(s), cOf(s));
        EXPECT_NEAR(pyld.values[k][size_t(columnOf(prev, "F05-14") - 1)], p1, tolerance(p1)) << "set " << k;
        EXPECT_NEAR(pyld.values[k][size_t(columnOf(prev, "M60-w") - 1)], p2, tolerance(p2)) << "set " << k;
    }
    EXPECT_TRUE(errors.errors.isEmpty()) << errors.errors.join(" | ");
}

// Computes YLD and YLL on different age lists and adds them up on the coarser one. The expected
// DALY is rebuilt from the unrounded part rows in the same result, so this checks the regrouping
// and the sum, not the integrals.
TEST(CalcCompute, DalyAddsTheUnroundedPartsOnTheCoarserGroups)
{
    const std::vector<CalcDapSet> sets = allSets("0.03", "0.5", "0.04", "0.1658");
    const QStringList yllLabels = labelsOf({"0", "5", "15", "45", "60"});
    // No error sink is given here: the context accepts a null one.
    const CalcContext ctx{lifeTable(), nullptr};
    struct Layout {
        QStringList yld, yll;
    };
    // Coarser YLD groups, then finer ones: the DALY rows follow the coarser list either way.
    const Layout layouts[] = {{labelsOf({"0", "15", "60"}), yllLabels}, {yllLabels, labelsOf({"0", "15", "60"})}};
    for (const Layout &l : layouts) {
        // The age map takes its two lists as zero-based VB arrays of labels, YLD first and YLL
        // second. Swapping them would turn the target round.
        vb::VArray yldList = vb::VArray::make1D(int(l.yld.size()));
        vb::VArray yllList = vb::VArray::make1D(int(l.yll.size()));
        for (int i = 0; i < l.yld.size(); ++i)
            yldList.at({i}) = vb::Variant(l.yld[i]);
        for (int i = 0; i < l.yll.size(); ++i)
            yllList.at({i}) = vb::Variant(l.yll[i]);
        const CalcAgeMap map = calcAgeMap(calcAgeMapArray(vb::Variant(yldList), vb::Variant(yllList)));
        ASSERT_TRUE(map.feasible);
        // The shorter list is the target. The first layout has the coarser YLD list and expects
        // true, the second has the coarser YLL list and expects false.
        EXPECT_EQ(map.yldIsTarget, l.yld.size() < l.yll.size());

        grid::FlexGridModel yld, yll;
        layOut(yld, l.yld, {"Age at onset", "Duration", "Disability Weight", "Cases"});
        layOut(yll, l.yll, {"Age at Death", "Deaths"});
        // Every column is filled, and with a different number of cases, so a source group added to
        // the wrong target changes the sum. The age is the group's lower age plus a half: a group
        // starting at 15 gets 15.5.
        for (int c = 1; c < yld.cols(); ++c) {
            const double lower = FnGetLwrAge(vb::Variant(yld.textMatrix(0, c)));
            setColumn(yld, yld.textMatrix(0, c),
                      {QString::number(lower + 0.5), "3.5", "0.25", QString::number(10 + c)});
        }
        for (int c = 1; c < yll.cols(); ++c) {
            // The age at death also stays inside its group, 1.25 years above the lower age, and
            // column c gets c deaths.
            const double lower = FnGetLwrAge(vb::Variant(yll.textMatrix(0, c)));
            setColumn(yll, yll.textMatrix(0, c), {QString::number(lower + 1.25), QString::number(c)});
        }
        const DalyResult res = computeDalyRows(yld, yll, map, sets, ctx);
        ASSERT_TRUE(res.refusal().isEmpty()) << res.refusal();
        const grid::FlexGridModel &target = map.yldIsTarget ? yld : yll;
        const grid::FlexGridModel &source = map.yldIsTarget ? yll : yld;
        for (size_t k = 0; k < sets.size(); ++k) {
            // Which part is target and which is source turns with the map. These two have to
            // follow it just as the two grids above do, or a column index of one list would be
            // used on the values of the other.
            const auto &t = map.yldIsTarget ? res.yld.values[k] : res.yll.values[k];
            const auto &s = map.yldIsTarget ? res.yll.values[k] : res.yld.values[k];
            for (int c = 1; c < target.cols(); ++c) {
                // The target group's own value plus every source group of the same sex inside it.
                const QString tl = target.textMatrix(0, c);
                // Starts from the target's own value. For F15-59 the loop then adds F15-44 and
                // F45-59, whose lower ages 15 and 45 lie inside; F60-w starts past the end, and
                // the M groups fail the comparison of the first letter.
                double expected = t[size_t(c - 1)];
                for (int j = 1; j < source.cols(); ++j) {
                    const QString sl = source.textMatrix(0, j);
                    if (sl[0] == tl[0] && ageInGroup(FnGetLwrAge(vb::Variant(sl)), tl))
                        expected += s[size_t(j - 1)];
                }
                // Equal to within a few units in the last place, so a DALY added up from parts
                // already rounded for display would fail.
                EXPECT_DOUBLE_EQ(res.daly.values[k][size_t(c - 1)], expected) << tl.toStdString();
            }
        }
    }
}

TEST(CalcCompute, BadInputIsRefusedNamingTheCellAndNothingIsComputed)
{
    // The custom set has K = 0 with Beta and C left empty, so the sets themselves give no cause
    // for refusal and each one must come from the sheet.
    const std::vector<CalcDapSet> sets = allSets("0", "0", "", "");
    struct Case {
        const char *label;
        QStringList cells;
        const char *message; // empty: accepted
        // The sheet row of the cell refused: 1 for the age, 2 for the deaths. It stands at -1 in
        // accepted cases and is not looked at there.
        int row;
    };
    // Each case fills one column from row 1 down. Deaths meet two limits in turn: 1E+40 already
    // fails the general range up to 1000000000, while 1e9 is inside that range and is refused by
    // the group's own limit, 75000000 for five years and 600000000 for the open group. An age for
    // the open group is likewise checked against 0 to 130 as well as its lower age.
    const Case cases[] = {
        {"M0-4", {"4", "3"}, "", -1},   // the last year of the group belongs to it
        {"M0-4", {"4.6", "3"}, "", -1}, // so does any age before the next group
        {"M0-4",
         {"5", "3"},
         "Please enter the correct AGD values\r\nM0-4, Age at Death: 5 is outside the age group (0 to under 5)",
         1},
        {"F05-14",
         {"4.9", "1"},
         "Please enter the correct AGD values\r\nF05-14, Age at Death: 4.9 is outside the age group (5 to under 15)",
         1},
        {"M60-w", {"100", "1"}, "", -1},
        // Past the standard tables' last age a death loses their last expectancy, as in the run (a 100+ group's
        // mean age at death is about 101 to 102); no one lives past 130.
        {"M60-w", {"101.5", "1"}, "", -1},
        {"M60-w", {"130", "1"}, "", -1},
        {"M60-w", {"130.5", "1"}, "M60-w, Age at Death: 130.5 is outside 0 to 130 years", 1},
        {"M60-w", {"1000", "1"}, "M60-w, Age at Death: 1000 is outside 0 to 130 years", 1},
        // Deaths no group of its width holds: five years of the largest cohorts hold 75 million of one sex.
        {"M0-4", {"2", "75000000"}, "", -1},
        {"M0-4",
         {"2", "75000001"},
         "M0-4, Deaths: 75000001 is above 75000000 deaths, more than a group 5 years wide holds",
         2},
        {"M60-w", {"70", "1000000000"}, "M60-w, Deaths: 1000000000 is above 600000000 deaths", 2},
        {"M0-4",
         {"2", "10000000000000000000000000000000000000000"},
         "M0-4, Deaths: 1E+40 is outside 0 to 1000000000 deaths",
         2},
        {"M0-4", {"2", "-1"}, "M0-4, Deaths: \"-1\" is not a number", 2},
        // A power of ten is a number: taken by its range.
        {"M0-4", {"2", "1e-300"}, "", -1},
        {"M0-4", {"2", "2.5E+3"}, "", -1},
        {"M0-4", {"2", "1e"}, "M0-4, Deaths: \"1e\" is not a number", 2},
        {"M0-4", {"2", "1e9"}, "M0-4, Deaths: 1000000000 is above 75000000 deaths", 2},
        {"M60-w",
         {"59", "1"},
         "Please enter the correct AGD values\r\nM60-w, Age at Death: 59 is outside the age group (60 and over)",
         1},
        {"M0-4", {"1.2.3", "3"}, "M0-4, Age at Death: \"1.2.3\" is not a number", 1},
        {"M0-4", {"2", "a"}, "M0-4, Deaths: \"a\" is not a number", 2},
        {"M0-4", {"", "3"}, "M0-4, Age at Death: enter a figure (the other figures of this group are given)", 1},
        {"M0-4", {"2", ""}, "M0-4, Deaths: enter a figure", 2},
    };
    for (const Case &c : cases) {
        grid::FlexGridModel g;
        layOut(g, kFive, {"Age at Death", "Deaths"});
        setColumn(g, QString::fromLatin1(c.label), c.cells);
        const CalcResult res = computeCalcRows(g, CalcKind::YLL, sets, {lifeTable(), nullptr});
        const QString where = QString::fromLatin1(c.label) + QLatin1Char(' ') + c.cells.join(QLatin1Char('/'));
        // An accepted case ends here, as it has no refused cell to compare.
        if (*c.message == 0) {
            EXPECT_TRUE(res.ok()) << where << ": " << res.refusal;
            continue;
        }
        // Only the start is compared, so a case may give the part of the message that matters and
        // leave out how it goes on.
        EXPECT_TRUE(res.refusal.startsWith(QString::fromLatin1(c.message))) << where << ": " << res.refusal;
        EXPECT_EQ(res.row, c.row) << where;
        EXPECT_EQ(res.col, columnOf(g, QString::fromLatin1(c.label))) << where;
        // A refusal leaves no rows at all, not even for the sets or groups that could have been
        // computed.
        EXPECT_TRUE(res.values.empty()) << where;
    }

    // The figures typed are good, so the empty life table is the only thing left to refuse. The
    // incidence sheet after it also gets an empty table, yet is refused for its weight of 1.5,
    // because it needs no life table.
    grid::FlexGridModel g;
    layOut(g, kFive, {"Age at Death", "Deaths"});
    setColumn(g, "M0-4", {"2", "3"});
    EXPECT_EQ(computeCalcRows(g, CalcKind::YLL, sets, {vb::Variant(), nullptr}).refusal,
              "No standard life table is chosen in the Preferences (Life Table page)");
    grid::FlexGridModel inc;
    layOut(inc, kFive, {"Age at onset", "Duration", "Disability Weight", "Incident Cases"});
    setColumn(inc, "F0-4", {"1", "2", "1.5", "10"});
    EXPECT_EQ(computeCalcRows(inc, CalcKind::IYLD, sets, {vb::Variant(), nullptr}).refusal,
              "F0-4, Disability Weight: the value should be from 0 to 1");
}

TEST(CalcCompute, ChosenDapSetsAreReadAsShownAndRefusedWhenTheyCannotBeComputed)
{
    // The four figures as typed, in the grid's column order. They stay text because empty cells
    // and junk are among the cases.
    struct Case {
        const char *r, *K, *beta, *C;
        const char *refusal; // empty: accepted
    };
    // The largest age weight is 1 - K + K x C x age x e^(-Beta x age) at the age where it peaks,
    // 1/Beta. With K 1, C 0.000001 and Beta 0.04 that is 0.000001 / (0.04 x 2.718) = 9.197e-06,
    // below the least of 0.5; Beta 0.1 with C 0.14 gives 0.515 and passes. With Beta 0.001 the
    // peak would lie at 1000 years, and 228 is the weight at 130: 2 x 130 x e^(-0.13).
    const Case cases[] = {
        {"0.05", "", "", "", "Custom DAP set, K: enter the age-weight modulation"},
        {"", "1", "0.04", "0.1658", "Custom DAP set, r: enter the discount rate"},
        {"0.05", "1.5", "0.04", "0.1658", "Custom DAP set, K: the age-weight modulation 1.5 must be from 0 to 1"},
        {"0.05", "0.5", "", "0.1658", "Custom DAP set, Beta: enter Beta"},
        {"0.05", "0.5", "0.04", "", "Custom DAP set, C: enter C"},
        {"0", "0.5", "0", "0.1658", "Custom DAP set, Beta: Beta 0 must be above 0 and at most 0.1"},
        {"0.05", "0.5", "0.04", "0", "Custom DAP set, C: C 0 must be above 0 and at most 2"},
        {"0.05", "1.2.3", "", "", "Custom DAP set, K: \"1.2.3\" is not a number"},
        {"0.05", "0", "", "", ""},
        {"0.05", "0", "junk", "", "Custom DAP set, Beta: \"junk\" is not a number"},
        {"1e-300", "0", "", "", ""}, // a number, within the range
        {"1e-1", "1", "4e-2", "1.658e-1", ""},
        {"1e", "0", "", "", "Custom DAP set, r: \"1e\" is not a number"},
        // The entry ranges: their ends are taken, a step beyond them is refused with the range.
        {"0.1", "0.25", "0.1", "2", ""},
        {"0", "1", "0.1", "0.14", ""},
        // Nor weights that vanish: the least a year weighed most may count is half an unweighted year.
        {"0.03", "1", "0.04", "0.000001",
         "Custom DAP set, C: Beta 0.04 and C 1E-06 with K 1 weigh a year of life at most 9.197e-06 times: the "
         "largest age weight must be at least 0.5"},
        {"0.03", "1", "0.1", "0.001", "Custom DAP set, C: Beta 0.1 and C 0.001 with K 1 weigh a year of life at most"},
        {"0.03", "0.5", "0.04", "0.000001", ""}, // half the years unweighted
        {"0.101", "1", "0.04", "0.1658", "Custom DAP set, r: the discount rate 0.101 must be from 0 to 0.1"},
        {"0.999", "0.25", "0.5", "2", "Custom DAP set, r: the discount rate 0.999 must be from 0 to 0.1"},
        {"0.03", "1", "0.5", "0.1658", "Custom DAP set, Beta: Beta 0.5 must be above 0 and at most 0.1"},
        {"0.03", "1", "0.04", "1000000", "Custom DAP set, C: C 1000000 must be above 0 and at most 2"},
        {"0.03", "1", "0.04", "2.001", "Custom DAP set, C: C 2.001 must be above 0 and at most 2"},
        // Without age weighting Beta and C are not needed, but go together and keep their ranges.
        {"0.03", "0", "0.04", "", "Custom DAP set, C: enter C as well: Beta and C go together"},
        {"0.03", "0", "", "0.1658", "Custom DAP set, Beta: enter Beta as well: Beta and C go together"},
        {"0.03", "0", "0.04", "5", "Custom DAP set, C: C 5 must be above 0 and at most 2"},
        // A 0 there says they are not used: taken, with the other left empty or 0.
        {"0.03", "0", "0", "", ""},
        {"0.03", "0", "", "0", ""},
        {"0.03", "0", "0", "0", ""},
        // Age weights no study could mean: one year weighed 228 times.
        {"0", "1", "0.001", "2", "Custom DAP set, C: Beta 0.001 and C 2 with K 1 weigh a year of life up to 228"},
    };
    for (const Case &c : cases) {
        grid::FlexGridModel g;
        fillCalcDapGrid(g, true);
        const char *custom[] = {c.r, c.K, c.beta, c.C};
        for (int col = 1; col <= 4; ++col)
            g.setTextMatrix(5, col, QString::fromLatin1(custom[col - 1]));
        // A built-in row is ticked beside the custom one, so that an accepted case shows both sets
        // coming back and a refused case shows the good one being held back too.
        g.setTextMatrix(2, 5, QStringLiteral("True"));
        g.setTextMatrix(5, 5, QStringLiteral("True"));
        const CalcDapChoice choice = chosenDapSets(g);
        const std::string where = std::string(c.r) + "/" + c.K + "/" + c.beta + "/" + c.C;
        if (*c.refusal == 0) {
            EXPECT_TRUE(choice.refusal.isEmpty()) << where << ": " << choice.refusal;
            ASSERT_EQ(choice.sets.size(), 2u) << where;
            // The index is the grid row less one: ticked rows 2 and 5 give 1 and 4.
            EXPECT_EQ(choice.sets[0].index, 1);
            EXPECT_EQ(choice.sets[1].index, 4);
            // Compared exactly, because the rate is to be taken over as typed, without rounding.
            EXPECT_EQ(choice.sets[1].r, QString::fromLatin1(c.r).toDouble());
            continue;
        }
        EXPECT_TRUE(choice.refusal.startsWith(QString::fromLatin1(c.refusal))) << where << ": " << choice.refusal;
        EXPECT_EQ(choice.row, 5) << where;
        // The expected column is worked out from the figure named in the message, so the text and
        // the cell pointed at must agree: ", Beta:" has to come with column 3. Anything that is
        // not r, K or Beta counts as C, column 4.
        EXPECT_EQ(choice.col, QString::fromLatin1(c.refusal).contains(", r:")      ? 1
                              : QString::fromLatin1(c.refusal).contains(", K:")    ? 2
                              : QString::fromLatin1(c.refusal).contains(", Beta:") ? 3
                                                                                   : 4)
            << where;
        // One bad set stops the whole choice: the built-in set ticked in row 2 is not returned
        // either.
        EXPECT_TRUE(choice.sets.empty()) << where;
    }
}

TEST(CalcCompute, ResultRowsAreHeadedByTheSetAndRoundedOnceToEven)
{
    struct Case {
        double v;
        int d;
        const char *text;
    };
    // A half goes to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. The number
    // of places is a maximum, with 12 staying "12" and 1.5 staying "1.5" at two places, and a
    // negative zero loses its sign.
    const Case cases[] = {{12.3456, 2, "12.35"}, {12, 2, "12"}, {1.5, 2, "1.5"},  {0.5, 0, "0"},
                          {1.5, 0, "2"},         {2.5, 0, "2"}, {0.08, 1, "0.1"}, {-0.0, 2, "0"}};
    for (const Case &c : cases)
        EXPECT_EQ(calcRoundedText(c.v, c.d), QString::fromLatin1(c.text)) << c.v << " d=" << c.d;
    // A single-precision result rounds from its own value: its 7-digit text 2748.645 is not a half.
    EXPECT_EQ(calcRoundedText(0.125f, 2), "0.12");
    // The nearest single-precision value is about 2748.64502, just above the half, so it rounds up
    // to 2748.65. Rounding its short text 2748.645 to even would give 2748.64.
    EXPECT_EQ(calcRoundedText(2748.645f, 2), "2748.65");
    // Widened to double this is 0.10000000149..., and asking for fifteen places must not bring
    // that tail into the text.
    EXPECT_EQ(calcRoundedText(0.1f, 15), "0.1");

    grid::FlexGridModel g;
    layOut(g, labelsOf({"0"}), {"Age at Death", "Deaths"});
    g.setRows(6); // rows of an earlier computation with more sets
    const std::vector<CalcDapSet> sets = allSets("0.05", "0", "", "");
    // One set written from row 3 leaves four rows in all, so the two left over below it are
    // removed. At one decimal 1.25 is an exact half and goes to the even 1.2, while 2.5 needs no
    // rounding.
    writeResultRows(g, 3, "YLL[", {sets[2]}, {{1.25, 2.5}}, 1, false, 300);
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(3, 0), "YLL[0,1]");
    EXPECT_EQ(g.textMatrix(3, 1), "1.2");
    EXPECT_EQ(g.textMatrix(3, 2), "2.5");
    EXPECT_EQ(g.rowHeight(3), 300);
    // The heading is the prefix, then r, a comma, K and the closing bracket; Beta and C do not
    // appear in it.
    EXPECT_EQ(calcHeading("DALY[", sets[1]), "DALY[0.03,1]");

    // Parts are counted from 1. Text without the separator comes back whole whichever part is
    // asked for, so "ab" answers for part 2 as well, and empty text gives empty text.
    EXPECT_EQ(GetString("ab;cd", ";", 1), "ab");
    EXPECT_EQ(GetString("ab;cd", ";", 2), "cd");
    EXPECT_EQ(GetString("ab", ";", 2), "ab");
    EXPECT_EQ(GetString("", ";", 1), "");
    // An empty Variant means no decimals, but a setting left empty goes through decimalsSetting
    // first and comes out as 2, so the two must not be taken for the same thing.
    EXPECT_EQ(calcDecimalPlaces(vb::Variant()), 0);
    EXPECT_EQ(calcDecimalPlaces(vb::Variant(QStringLiteral("3"))), 3);
    EXPECT_EQ(calcDecimalPlaces(decimalsSetting(QString())), 2);
}
