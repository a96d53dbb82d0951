// Single years of age and regrouping: ArrPop4D and ArrDth4D of the fixture study against the reference Sprague
// routine and the stored group totals, and the fallbacks.
#include "InputsFixture.h"
#include "compinputs/PopDeathArrays.h"
#include "compinputs/SingleYears.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace inputstest;
using vb::Variant;
using vb::VArray;

namespace {

const Variant &cell(const Variant &a, int y, int b, int r, int c)
{
    return a.array().at({y, b, r, c});
}

// An array by group of one year and BPU: Bai, width, F, M, persons.
Variant byGroup(const std::vector<int> &starts, const std::vector<double> &f, const std::vector<double> &m)
{
    VArray a({{0, 0}, {0, 0}, {0, int(starts.size()) - 1}, {0, 4}});
    for (size_t r = 0; r < starts.size(); ++r) {
        a.at({0, 0, int(r), 0}) = Variant(int16_t(starts[r]));
        a.at({0, 0, int(r), 2}) = Variant(f[r]);
        a.at({0, 0, int(r), 3}) = Variant(m[r]);
    }
    return Variant(a);
}

} // namespace

// Population groups 0, 1-4, 5-9, ..., 45-49, 50+ (first-interval choice 1, open last group): ages 0 to 50, the
// last holding the whole 50+ group; each value as the reference routine gives it.
TEST(SingleYears, FixturePopulationAndDeaths)
{
    InputsFixture f;
    f.buildSingleYears();
    EXPECT_TRUE(f.settings.vFiveYrChoice.sameAs(Variant(int16_t(1))));
    ASSERT_TRUE(f.ctx.ArrPop4D.isArray());
    ASSERT_TRUE(f.ctx.ArrDth4D.isArray());
    EXPECT_EQ(f.ctx.ArrPop4D.array().ubound(3), 50);
    EXPECT_EQ(f.ctx.ArrDth4D.array().ubound(3), 50);
    for (int y = 0; y < 2; ++y) {
        for (int b = 0; b < 3; ++b) {
            if (b == 2 && y == 1) {
                EXPECT_TRUE(cell(f.ctx.ArrPop4D, y, b, 0, 0).isEmpty());
                EXPECT_TRUE(cell(f.ctx.ArrDth4D, y, b, 0, 0).isEmpty());
                continue;
            }
            const std::vector<double> pf = referencePopulation(0, b, y), pm = referencePopulation(1, b, y);
            const std::vector<double> df = referenceDeaths(0, b, y), dm = referenceDeaths(1, b, y);
            for (int a = 0; a <= 50; ++a) {
                EXPECT_TRUE(cell(f.ctx.ArrPop4D, y, b, a, 0).sameAs(Variant(int16_t(a))));
                EXPECT_TRUE(cell(f.ctx.ArrPop4D, y, b, a, 1)
                                .sameAs(a == 50 ? Variant(QStringLiteral("W")) : Variant(int16_t(1))));
                EXPECT_NEAR(cell(f.ctx.ArrPop4D, y, b, a, 2).toDouble(), pf[size_t(a)], 1e-7) << y << b << a;
                EXPECT_NEAR(cell(f.ctx.ArrPop4D, y, b, a, 3).toDouble(), pm[size_t(a)], 1e-7);
                EXPECT_NEAR(cell(f.ctx.ArrPop4D, y, b, a, 4).toDouble(), pf[size_t(a)] + pm[size_t(a)], 1e-7);
                EXPECT_NEAR(cell(f.ctx.ArrDth4D, y, b, a, 2).toDouble(), df[size_t(a)], 1e-9);
                EXPECT_NEAR(cell(f.ctx.ArrDth4D, y, b, a, 3).toDouble(), dm[size_t(a)], 1e-9);
            }
        }
    }
    // Only the missing population and death rates of B3 in 2001 are recorded.
    ASSERT_EQ(f.errors.errors.size(), 2u);
    EXPECT_EQ(f.errors.errors[0].number, inputerr::NoPopulation);
    EXPECT_EQ(f.errors.errors[1].number, inputerr::NoDeathRates);
}

// With a closed last group the open value is left out and the last single year carries "W".
TEST(SingleYears, ClosedLastGroup)
{
    InputsFixture f;
    f.settings.vUprAgeIntvl = Variant(int16_t(0));
    f.buildSingleYears();
    EXPECT_EQ(f.ctx.ArrPop4D.array().ubound(3), 49);
    EXPECT_TRUE(cell(f.ctx.ArrPop4D, 0, 0, 49, 1).sameAs(Variant(QStringLiteral("W"))));
    const std::vector<double> pf = referencePopulation(0, 0, 0);
    EXPECT_NEAR(cell(f.ctx.ArrPop4D, 0, 0, 49, 2).toDouble(), pf[49], 1e-7);
}

// A negative Sprague value falls back to even spreading over the merged series' own starts (0, 5, 10, ...), also
// when the first interval was split; groups that are not five-year groups are spread evenly too.
TEST(SingleYears, EvenSpreadingFallbacks)
{
    InputsFixture f;
    f.settings.vFiveYrChoice = Variant(int16_t(1));
    const std::vector<int> starts = {0, 1, 5, 10, 15, 20, 25, 30};
    const std::vector<double> sharp = {20, 80, 100, 100, 300, 1, 1, 40};
    const std::vector<double> smooth = {20, 80, 95, 90, 85, 80, 75, 300};
    const Variant s = Build4DArrSnglYr(byGroup(starts, sharp, smooth), f.settings, f.ctx, f.panels, f.run);
    ASSERT_TRUE(s.isArray());
    EXPECT_EQ(s.array().ubound(3), 30);
    for (int a = 0; a < 5; ++a)
        EXPECT_DOUBLE_EQ(cell(s, 0, 0, a, 2).toDouble(), 20.0); // (20 + 80) / 5
    for (int a = 15; a < 20; ++a)
        EXPECT_DOUBLE_EQ(cell(s, 0, 0, a, 2).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(cell(s, 0, 0, 30, 2).toDouble(), 40.0);
    const std::vector<double> ref = referenceSingleYears({100, 95, 90, 85, 80, 75, 300}, true);
    for (int a = 5; a <= 30; ++a)
        EXPECT_NEAR(cell(s, 0, 0, a, 3).toDouble(), ref[size_t(a)], 1e-9);

    // 0, 1-4, 5-9, 10-19, 20-29, ...: not five-year groups after the first interval.
    const std::vector<int> uneven = {0, 1, 5, 10, 20, 30, 40, 50};
    const std::vector<double> v = {10, 40, 50, 100, 100, 100, 100, 70};
    f.settings.vUprAgeIntvl = Variant(int16_t(1));
    const Variant u = Build4DArrSnglYr(byGroup(uneven, v, v), f.settings, f.ctx, f.panels, f.run);
    ASSERT_TRUE(u.isArray());
    EXPECT_EQ(u.array().ubound(3), 50);
    EXPECT_DOUBLE_EQ(cell(u, 0, 0, 12, 2).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(cell(u, 0, 0, 50, 3).toDouble(), 70.0);
    // The switch from Sprague is named, once for the sex it moved; groups that are not five-year ones are not.
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].number, inputerr::EvenSpread);
    EXPECT_EQ(f.errors.errors[0].description,
              QStringLiteral("Sprague interpolation gives a negative single year of age for the females: their age "
                             "groups are spread evenly over the single years instead (BPU B1, year 2000, table "
                             "DatPOP)"));
}

// The first five years as typed: the typed groups 0 and 1-4 (or 0, 1 and 2-4) are merged for the curve, then each
// keeps its typed total, the curve giving only the shape inside it; 0-4 and every age from 5 stay as the curve.
TEST(SingleYears, TheFirstGroupsKeepTheirTypedTotals)
{
    InputsFixture f;
    const std::vector<double> later = {6100, 5900, 5700, 5500, 5200, 4900, 30000};
    struct Case {
        int choice;
        std::vector<int> starts;
        std::vector<double> first; // the typed groups below 5
    };
    const Case cases[] = {{1, {0, 1}, {1337, 5350}}, {2, {0, 1, 2}, {1337, 1300, 4050}}};
    for (const Case &c : cases) {
        f.settings.vFiveYrChoice = Variant(int16_t(c.choice));
        std::vector<int> starts = c.starts;
        std::vector<double> values = c.first;
        double under5 = 0;
        for (double v : c.first)
            under5 += v;
        for (size_t g = 0; g < later.size(); ++g) {
            starts.push_back(5 * int(g + 1));
            values.push_back(later[g]);
        }
        const Variant s = Build4DArrSnglYr(byGroup(starts, values, values), f.settings, f.ctx, f.panels, f.run);
        ASSERT_TRUE(s.isArray()) << c.choice;
        std::vector<double> merged = {under5};
        merged.insert(merged.end(), later.begin(), later.end());
        const std::vector<double> curve = referenceSingleYears(merged, true);
        for (int sex = 2; sex <= 3; ++sex) {
            for (size_t g = 0; g < c.starts.size(); ++g) {
                const int from = c.starts[g], to = g + 1 < c.starts.size() ? c.starts[g + 1] : 5;
                double sum = 0, curveSum = 0;
                for (int a = from; a < to; ++a) {
                    sum += cell(s, 0, 0, a, sex).toDouble();
                    curveSum += curve[size_t(a)];
                }
                EXPECT_NEAR(sum, c.first[g], 1e-9) << c.choice << " group from " << from;
                // The curve's shape inside the group.
                for (int a = from; a < to; ++a)
                    EXPECT_NEAR(cell(s, 0, 0, a, sex).toDouble(), curve[size_t(a)] * c.first[g] / curveSum, 1e-9);
            }
            for (int a = 5; a < int(curve.size()); ++a)
                EXPECT_NEAR(cell(s, 0, 0, a, sex).toDouble(), curve[size_t(a)], 1e-9) << a;
        }
    }
    EXPECT_TRUE(f.errors.errors.empty());
}

// Too few groups: recorded with BPU, year and table, and the result holds no array; no array at all: the message.
TEST(SingleYears, UnconvertibleInput)
{
    InputsFixture f;
    f.settings.vFiveYrChoice = Variant(int16_t(1));
    const Variant s = Build4DArrSnglYr(byGroup({0, 1, 5, 10, 15, 20}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}),
                                       f.settings, f.ctx, f.panels, f.run);
    EXPECT_TRUE(s.isEmpty());
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].number, inputerr::NoSingleYears);
    EXPECT_EQ(f.errors.errors[0].description,
              QStringLiteral("The age groups could not be turned into single years of age: fewer than six age groups "
                             "(BPU B1, year 2000, table DatPOP)"));

    // Nothing read: the message says what is missing and where, in words.
    for (const auto &[table, text] : std::vector<std::pair<QString, QString>>{
             {"DatPOP", "The study has no population by age group (table DatPOP) to turn into single years of age. "
                        "Check the study's inputs (Study > Inputs)."},
             {"DatASDR", "The study has no deaths by age group (table DatASDR) to turn into single years of age. "
                         "Check the study's inputs (Study > Inputs)."}}) {
        EXPECT_TRUE(Build4DArrSnglYr(Variant(), f.settings, f.ctx, f.panels, f.run, table).isEmpty());
        EXPECT_EQ(f.messages.texts().back(), text);
    }

    f.settings.vFiveYrChoice = Variant(int16_t(3));
    EXPECT_THROW(Build4DArrSnglYr(byGroup({0, 5, 10, 15, 20, 25}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}), f.settings,
                                  f.ctx, f.panels, f.run),
                 vb::VbError);
}

// Regrouping sums the single years of a label's sex and ages: YLD groups aligned with five-year boundaries get the
// stored group totals back; a BPU and year without single years keeps its sums Empty.
TEST(SingleYears, RegroupByAgeSexGroups)
{
    InputsFixture f;
    f.buildSingleYears();
    const Variant yld = FnRegroupByAsg(f.ctx.ArrPop4D, 1, f.ctx);
    ASSERT_TRUE(yld.isArray());
    const QStringList labels = {"F0-14", "F15-44", "F45-w", "M0-14", "M15-44", "M45-w"};
    const int firstRow[] = {0, 4, 10}, lastRow[] = {3, 9, 11};
    for (int g = 0; g < 6; ++g) {
        EXPECT_EQ(cell(yld, 0, 1, g, 0).toString(), labels[g]);
        double stored = 0;
        for (int r = firstRow[g % 3]; r <= lastRow[g % 3]; ++r)
            stored += fixturePopulation(g / 3, 1, 0, r);
        EXPECT_NEAR(cell(yld, 0, 1, g, 1).toDouble(), stored, 1e-6) << labels[g].toStdString();
        EXPECT_EQ(cell(yld, 1, 2, g, 0).toString(), labels[g]);
        EXPECT_TRUE(cell(yld, 1, 2, g, 1).isEmpty());
    }
    const Variant yll = FnRegroupByAsg(f.ctx.ArrDth4D, 0, f.ctx);
    EXPECT_EQ(cell(yll, 0, 0, 5, 0).toString(), QStringLiteral("M0"));
    EXPECT_NEAR(cell(yll, 0, 0, 5, 1).toDouble(), referenceDeaths(1, 0, 0)[0], 1e-9);
    EXPECT_TRUE(FnRegroupByAsg(Variant(), 0, f.ctx).sameAs(Variant(QString())));
}
