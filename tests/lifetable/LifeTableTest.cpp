// The life-table methods against computations written here and a published worked abridged life table.
#include "lifetable/LifeTable.h"
#include "platform/value/Runtime.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

using namespace vorn;

namespace {

struct Collect : ui::NoticeSink {
    std::vector<ui::Notice> seen;
    void notify(const ui::Notice &n) override { seen.push_back(n); }
};

// Preston, Heuveline and Guillot, "Demography: Measuring and Modeling Population Processes" (Blackwell 2001),
// Box 3.1 (p. 49): Austria, males, 1992 (data of the United Nations 1994). Deaths and mid-year population by
// age group 0, 1-4, 5-9, ..., 85+, and the published survivors lx (radix 100,000) and e0 = 72.889.
const double kAge[] = {0, 1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85};
const double kPop[] = {47925,  189127, 234793, 238790, 254996, 326831, 355086, 324222, 269963, 261971,
                       238011, 261612, 181385, 187962, 153832, 105169, 73694,  57512,  32248};
const double kDeaths[] = {419,  70,   36,   46,   249,  420,  403,  441,  508, 769,
                          1154, 1866, 2043, 3496, 4366, 4337, 5279, 6460, 6146};
const double kLx[] = {100000, 99133, 98986, 98910, 98815, 98334, 97704, 97151, 96492, 95588,
                      94195,  91937, 88711, 83845, 76377, 66225, 53803, 37441, 21134};
constexpr int kRows = 19;
constexpr double kPublishedE0 = 72.889;

LtInput austria(bool withImr)
{
    LtInput in;
    for (int i = 0; i < kRows; ++i) {
        in.x.push_back(kAge[i]);
        in.M.push_back(kDeaths[i] / kPop[i]);
        in.pop.push_back(kPop[i]);
    }
    in.hasImr = withImr;
    in.imr = 8.67; // the table's 1q0 per 1,000 births
    in.imrDenominator = 1000;
    return in;
}

vb::Variant inputArray(const LtInput &in, bool withPop)
{
    vb::VArray a({{0, int(in.x.size()) - 1}, {0, withPop ? 2 : 1}});
    for (size_t i = 0; i < in.x.size(); ++i) {
        a(int(i), 0) = vb::Variant(QString::number(in.x[i]));
        a(int(i), 1) = vb::Variant(in.M[i]);
        if (withPop)
            a(int(i), 2) = vb::Variant(in.pop[i]);
    }
    return vb::Variant(a);
}

} // namespace

// Every method lands near the published table (e0 within 0.15 to 0.3 years, lx within 0.5 to 1%: the published
// table uses observed nax where the methods use their own).
TEST(LifeTable, AustriaMales1992ByEveryMethod)
{
    LifeTableSettings s;
    s.LtRadix = 100000;
    s.vKFlwrlmt = 5;
    s.vKFupprlmt = 75;
    struct Case {
        int method;
        double e0Tolerance;
        double lxShare;
    } cases[] = {
        {LtStandard, 0.15, 0.005}, {LtKeyfitz, 0.3, 0.01}, {LtReedMerrell, 0.3, 0.01}, {LtGreville, 0.3, 0.01}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        LtTable t;
        computeLifeTable(austria(true), c.method, s, t);
        EXPECT_NEAR(t.E[0], kPublishedE0, c.e0Tolerance);
        for (int i = 0; i < kRows; ++i)
            EXPECT_NEAR(t.l[size_t(i)], kLx[i], kLx[i] * c.lxShare) << "age " << kAge[i];
    }
}

// The Standard method written out here from its formulas, on a short table with an infant row.
TEST(LifeTable, StandardMatchesHandComputation)
{
    const double x[] = {0, 1, 5, 10};
    const double M[] = {0.03, 0.004, 0.002, 0.05};
    LtInput in;
    in.x.assign(x, x + 4);
    in.M.assign(M, M + 4);
    in.imr = 30;
    in.imrDenominator = 1000;
    in.pgr = 0.02;
    LtTable t;
    computeLifeTable(in, LtStandard, LifeTableSettings{}, t);

    const double f = 0.80; // q0 0.03 lies in the band above 0.025 up to 0.05
    double q[4], l[4], L[4];
    const double a[] = {0.15, 0.4, 0.5, 0.5}; // a0 for 30 per 1,000 births
    q[0] = 0.03 / ((1 - f) * std::exp(-0.02) + f);
    q[1] = 4 * M[1] / (1 + (1 - a[1]) * 4 * M[1]);
    q[2] = 5 * M[2] / (1 + (1 - a[2]) * 5 * M[2]);
    q[3] = 1;
    l[0] = 1;
    for (int i = 1; i < 4; ++i)
        l[i] = l[i - 1] * (1 - q[i - 1]);
    const double n[] = {1, 4, 5};
    for (int i = 0; i < 3; ++i)
        L[i] = n[i] * (l[i + 1] + a[i] * q[i] * l[i]);
    L[3] = l[3] / M[3];
    double T = 0;
    for (int i = 3; i >= 0; --i) {
        T += L[i];
        EXPECT_NEAR(t.q[size_t(i)], q[i], 1e-12);
        EXPECT_NEAR(t.L[size_t(i)], L[i], 1e-12);
        EXPECT_NEAR(t.E[size_t(i)], T / l[i], 1e-12);
    }
    EXPECT_NEAR(t.E[3], 1 / M[3], 1e-12); // open row: Ex = 1 / Mx
}

TEST(LifeTable, InfantSeparationFactorBands)
{
    const std::pair<double, double> cases[] = {{0.0, 0.95},  {0.015, 0.95}, {0.0151, 0.85}, {0.025, 0.85},
                                               {0.05, 0.80}, {0.10, 0.75},  {0.15, 0.67},   {0.2, 0.60}};
    for (auto [q0, f] : cases)
        EXPECT_EQ(FnInfantSepFactor(q0), f) << q0;
}

// The frame's worked cases: q0 from the IMR, a decimal IMR, refusals, failures and the method outside 0..3.
TEST(LifeTable, FrameThroughCellArrays)
{
    LtInput in;
    for (double a = 0; a <= 85; a += (a == 0 ? 1 : (a == 1 ? 4 : 5))) {
        in.x.push_back(a);
        in.M.push_back(0.002 + a * 0.001);
    }
    const vb::Variant input = inputArray(in, false);
    Collect msgs;
    LifeTableSettings s;
    auto q0Of = [&](const vb::Variant &imr, const vb::Variant &den, double pgr) {
        vb::Variant r = FnLifeTable(input, imr, den, pgr, LtStandard, {}, s, &msgs);
        return r.array()(0, LtQx).toDouble();
    };
    EXPECT_NEAR(q0Of(vb::Variant(50), vb::Variant(1000), 0), 0.05, 1e-15);
    EXPECT_NEAR(q0Of(vb::Variant(50), vb::Variant(1000), 0.02), 0.0501988, 1e-7);
    // A decimal IMR with denominator 1 is the same rate, not a truncated 0.
    EXPECT_NEAR(q0Of(vb::Variant(0.05), vb::Variant(1), 0), 0.05, 1e-15);
    // Without an IMR the first year's own rate gives its probability.
    const vb::Variant noImr = FnLifeTable(input, {}, {}, 0, LtStandard, {}, s, &msgs);
    EXPECT_GT(noImr.array()(0, LtQx).toDouble(), 0.0019);
    EXPECT_TRUE(msgs.seen.empty());

    const vb::VArray &t = noImr.array();
    EXPECT_EQ(t.ubound(2), 14);
    EXPECT_EQ(vb::CStr(t(t.ubound(1), LtN)), QStringLiteral("W"));
    EXPECT_EQ(vb::CStr(t(0, LtX)), QStringLiteral("0")); // the age is carried as given

    EXPECT_FALSE(FnLifeTable(vb::Variant(3), {}, {}, 0, LtStandard, {}, s, &msgs).toBool());
    EXPECT_FALSE(FnLifeTable(input, {}, {}, 0, LtKeyfitz, {}, s, &msgs).toBool());
    const vb::Variant copy = FnLifeTable(input, {}, {}, 0, 4, {}, s, &msgs);
    EXPECT_EQ(copy.array().ubound(2), 1);

    // Failures show one critical box and give Empty.
    vb::VArray twins = input.array();
    twins(1, 0) = vb::Variant(QStringLiteral("0"));
    EXPECT_TRUE(FnLifeTable(vb::Variant(twins), {}, {}, 0, LtStandard, {}, s, &msgs).isEmpty());
    vb::VArray steep = input.array();
    steep(3, 1) = vb::Variant(3.0); // no one alive within the year
    EXPECT_TRUE(FnLifeTable(vb::Variant(steep), {}, {}, 0, LtStandard, {}, s, &msgs).isEmpty());
    ASSERT_EQ(msgs.seen.size(), 2u);
    for (const ui::Notice &n : msgs.seen) {
        EXPECT_EQ(n.title, QStringLiteral("Error generating Life Table"));
        EXPECT_EQ(n.severity, ui::Severity::Critical);
    }
    EXPECT_TRUE(msgs.seen[1].text.contains(QStringLiteral("outside 0 to 1"))) << msgs.seen[1].text.toStdString();
    // 5 x 0.9 with a = 0.5 gives the Standard q = 4.5 / 3.25, past 1: the group takes the constant hazard, said
    // once, and the table is made.
    steep(3, 1) = vb::Variant(0.9);
    msgs.seen.clear();
    const vb::Variant hazard = FnLifeTable(vb::Variant(steep), {}, {}, 0, LtStandard, {}, s, &msgs);
    ASSERT_TRUE(hazard.isArray());
    EXPECT_NEAR(hazard.array()(3, LtQx).toDouble(), 1 - std::exp(-4.5), 1e-12);
    ASSERT_EQ(msgs.seen.size(), 1u);
    EXPECT_EQ(msgs.seen[0].severity, ui::Severity::Information);
    EXPECT_TRUE(msgs.seen[0].text.contains(QStringLiteral("constant-hazard probability 1 - exp(-n m)")))
        << msgs.seen[0].text.toStdString();
}

// Keyfitz: a flat population removes the correction; the open row's ax is "NA" and POP repeats the input.
TEST(LifeTable, KeyfitzAndGreville)
{
    LtInput in = austria(true);
    std::fill(in.pop.begin(), in.pop.end(), 1000.0);
    LifeTableSettings s;
    s.vKFlwrlmt = 5;
    s.vKFupprlmt = 60;
    LtTable t;
    computeLifeTable(in, LtKeyfitz, s, t);
    for (int i = 2; i <= 12; ++i)
        EXPECT_NEAR(t.q[size_t(i)], 1 - std::exp(-5 * in.M[size_t(i)]), 1e-14) << kAge[i];
    // The recomputed ax reproduces each row's own probability; the first year's, whose probability comes from the
    // infant mortality rate, its person-years.
    EXPECT_NEAR(t.L[0], t.l[1] + t.ax[0] * t.d[0], 1e-9);
    EXPECT_GT(t.ax[0], 0);
    EXPECT_LT(t.ax[0], 1);
    for (int i = 1; i < kRows - 1; ++i) {
        const double n = kAge[i + 1] - kAge[i], M = in.M[size_t(i)];
        EXPECT_NEAR(n * M / (1 + (1 - t.ax[size_t(i)]) * n * M), t.q[size_t(i)], 1e-12);
    }
    const vb::Variant cells = FnLifeTable(inputArray(in, true), vb::Variant(8.67), vb::Variant(1000), 0, LtKeyfitz, {},
                                          s, nullptr);
    ASSERT_TRUE(cells.isArray());
    EXPECT_EQ(vb::CStr(cells.array()(kRows - 1, LtAx)), QStringLiteral("NA"));
    EXPECT_EQ(cells.array()(3, LtExtra).toDouble(), 1000.0);

    // Greville with c = 1: q = M / (1/n + M (1/2 + n M / 12)); first year L0 = 0.05 l0 + 0.95 l1 (f 0.95).
    s.vGreval = 1;
    computeLifeTable(in, LtGreville, s, t);
    const double M = in.M[5];
    EXPECT_NEAR(t.q[5], M / (0.2 + M * (0.5 + 5 * M / 12)), 1e-14);
    EXPECT_NEAR(t.L[0], 0.05 * t.l[0] + 0.95 * t.l[1], 1e-14);
    EXPECT_NEAR(t.m[5], M, 1e-14);
    // The published constant e^0.095 and c = 1 give nearly the same table.
    LtTable published;
    s.vGreval = std::exp(0.095);
    computeLifeTable(in, LtGreville, s, published);
    EXPECT_NEAR(published.E[0], t.E[0], 0.15);
}

// Reed-Merrell: with (almost) no deaths every row's person-years equal its width, and with exponential survival
// the totals equal the integral of the survivors.
TEST(LifeTable, ReedMerrellIntegratesSurvivors)
{
    LtInput in;
    const double ages[] = {0, 1, 2, 5, 10, 15, 20, 30, 40, 50, 55, 60, 65, 70, 75, 80, 85};
    for (double a : ages) {
        in.x.push_back(a);
        in.M.push_back(a == 85 ? 0.2 : 1e-9); // an open group's rate within the bound of a life expectancy
    }
    in.imr = 0;
    LtTable t;
    computeLifeTable(in, LtReedMerrell, LifeTableSettings{}, t);
    for (size_t i = 0; i + 1 < in.x.size(); ++i)
        EXPECT_NEAR(t.L[i], in.x[i + 1] - in.x[i], 1e-6) << in.x[i];

    // l(x) = exp(-k x): the rate that gives q = 1 - exp(-n k) by Reed-Merrell's formula, and k on the open row.
    const double k = 0.05;
    LtInput e;
    for (double a = 0; a <= 100; a += 5) {
        e.x.push_back(a);
        const double n = 5; // solve n M + 0.008 n^3 M^2 = n k
        const double c = 0.008 * n * n * n;
        e.M.push_back(a == 100 ? k : (-n + std::sqrt(n * n + 4 * c * n * k)) / (2 * c));
    }
    computeLifeTable(e, LtReedMerrell, LifeTableSettings{}, t);
    const int row50 = 10;
    EXPECT_NEAR(t.l[row50], std::exp(-2.5), 1e-9);
    EXPECT_NEAR(t.T[row50], 1.6417, 0.0005);
    EXPECT_NEAR(t.RS.back(), t.l.back(), 0);
    EXPECT_NEAR(t.RS[t.RS.size() - 2], t.l.back() + t.l[t.l.size() - 2], 1e-15);
}

// Sullivan's DALE: with one YLD share at every age it is E0 (1 - y); with shares by age it is the person-years
// lived in health summed to the open row, per survivor.
TEST(LifeTable, HealthAdjustedBySullivan)
{
    LtInput in = austria(true);
    LtTable t;
    in.yldPc.assign(kRows, 0.12);
    computeLifeTable(in, LtStandard, LifeTableSettings{}, t);
    EXPECT_NEAR(t.daleE[0], t.E[0] * 0.88, 1e-12);

    for (int i = 0; i < kRows; ++i)
        in.yldPc[size_t(i)] = 0.01 * i;
    computeLifeTable(in, LtStandard, LifeTableSettings{}, t);
    double healthy = 0;
    for (int i = 0; i < kRows; ++i)
        healthy += t.L[size_t(i)] * (1 - 0.01 * i);
    EXPECT_NEAR(t.daleE[0], healthy / t.l[0], 1e-12);
    EXPECT_LT(t.daleE[0], t.E[0] * (1 - 0.0) - 1); // the older ages' YLD counts, not only the first row's
}

TEST(LifeTable, ColumnPartialSum)
{
    vb::VArray a({{0, 2}, {0, 0}});
    a(0, 0) = vb::Variant(0.25);
    a(1, 0) = vb::Variant(0.25);
    a(2, 0) = vb::Variant(0.5);
    EXPECT_EQ(FnColPartialSum(a, 0, 0, 1), 1.0);
    EXPECT_EQ(FnColPartialSum(a, 0, 1, 0), 0.5);
    EXPECT_EQ(FnColPartialSum(a, 0, 0, 2), 0.0);
}

// Reed-Merrell's probability on every closed row is the published 1 - exp(-nM - 0.008 n^3 M^2), whose implied
// separation factor a = 1 - 1/q + 1/(nM) lies in 0..1 (q between nM / (1 + nM) and nM), and the table's ax is that
// factor. Low and high mortality, with a single-year first group 1-4 and with single years 1 and 2-4.
TEST(LifeTable, ReedMerrellSeparationFactorsLieInTheInterval)
{
    const double low[] = {0.0088, 0.0004, 0.00015, 0.00019, 0.00098, 0.0013, 0.0011, 0.0014, 0.0019, 0.0029,
                          0.0048, 0.0071, 0.011,   0.019,   0.028,   0.041,  0.072,  0.11,   0.19};
    const double high[] = {0.25,  0.03,  0.008, 0.005, 0.007, 0.009, 0.010, 0.012, 0.014, 0.017,
                           0.021, 0.027, 0.036, 0.050, 0.070, 0.100, 0.140, 0.200, 0.300};
    struct Series {
        const char *name;
        const double *M;
        double M1, M2; // ages 1 and 2-4 of the layout with single years
    } series[] = {{"low mortality", low, 0.0006, 0.0003}, {"high mortality", high, 0.06, 0.02}};
    for (const Series &s : series)
        for (const bool singleYears : {false, true}) {
            LtInput in;
            in.hasImr = false;
            for (int i = 0; i < kRows; ++i) {
                if (singleYears && kAge[i] == 1) {
                    in.x.insert(in.x.end(), {1, 2});
                    in.M.insert(in.M.end(), {s.M1, s.M2});
                    continue;
                }
                in.x.push_back(kAge[i]);
                in.M.push_back(s.M[i]);
            }
            LtTable t;
            computeLifeTable(in, LtReedMerrell, LifeTableSettings{}, t);
            for (size_t k = 0; k + 1 < in.x.size(); ++k) {
                const double n = in.x[k + 1] - in.x[k], M = in.M[k], q = t.q[k];
                const double published = 1 - std::exp(-n * M - 0.008 * n * n * n * M * M);
                const double a = 1 - 1 / q + 1 / (n * M);
                const std::string where = std::string(s.name) + (singleYears ? ", single years" : "") + ", age "
                                          + std::to_string(int(in.x[k]));
                EXPECT_NEAR(q, published, 1e-15) << where;
                EXPECT_GE(a, 0.0) << where;
                EXPECT_LE(a, 1.0) << where;
                EXPECT_NEAR(t.ax[k], a, 1e-12) << where;
            }
        }
}

// A closed group without deaths (rate 0) is a table every method takes: each gives the limit of its formulas as
// the rate goes to 0, found here as the table at a rate of 1e-10 and in the closed forms of the shares.
TEST(LifeTable, AGroupWithoutDeathsTakesEachMethodsLimit)
{
    const int zeroRow = 7; // age 30 to 35
    LifeTableSettings s;
    s.vKFlwrlmt = 10;
    s.vKFupprlmt = 20; // Keyfitz corrects 10 to 20; the group without deaths lies outside
    for (int method : {LtStandard, LtKeyfitz, LtReedMerrell, LtGreville}) {
        SCOPED_TRACE(method);
        LtInput zero = austria(true), near = austria(true);
        zero.M[zeroRow] = 0;
        near.M[zeroRow] = 1e-10;
        LtTable t, u;
        ASSERT_NO_THROW(computeLifeTable(zero, method, s, t));
        computeLifeTable(near, method, s, u);
        EXPECT_EQ(t.q[zeroRow], 0);
        EXPECT_EQ(t.d[zeroRow], 0);
        EXPECT_NEAR(t.l[zeroRow + 1], t.l[zeroRow], 0);
        if (method != LtReedMerrell) { // which integrates the survivors of the rows around
            EXPECT_NEAR(t.L[zeroRow], 5 * t.l[zeroRow], 1e-12);
        }
        for (int i = 0; i < kRows; ++i) {
            EXPECT_NEAR(t.E[size_t(i)], u.E[size_t(i)], 1e-6) << kAge[i];
            if (!std::isnan(t.ax[size_t(i)]) && i != 0) {
                EXPECT_NEAR(t.ax[size_t(i)], u.ax[size_t(i)], 1e-4) << kAge[i];
            }
        }
        const double share = method == LtGreville      ? 0.5 + 5 * std::log(s.vGreval) / 12
                             : method == LtReedMerrell ? 0.5 + 0.008 * 5
                                                       : 0.5;
        EXPECT_NEAR(t.ax[zeroRow], share, 1e-15);
    }
    // Inside Keyfitz's range too, where the corrected rate is 0 as well.
    LtInput flat = austria(true);
    for (int i = 9; i <= 12; ++i)
        flat.M[size_t(i)] = 0;
    s.vKFlwrlmt = 45;
    s.vKFupprlmt = 50;
    LtTable t;
    ASSERT_NO_THROW(computeLifeTable(flat, LtKeyfitz, s, t));
    EXPECT_EQ(t.q[10], 0);
    EXPECT_NEAR(t.ax[10], 0.5, 1e-15);

    // A group without deaths that the correction pulls below 0 (more people after it than before, rates rising):
    // the refusal says so and names the methods that take it, which do.
    LtInput pulled = austria(true);
    pulled.M[10] = 0;
    pulled.pop[11] = 3 * pulled.pop[9];
    try {
        computeLifeTable(pulled, LtKeyfitz, s, t);
        ADD_FAILURE() << "taken";
    } catch (const vb::VbError &e) {
        const QString text = e.description();
        EXPECT_TRUE(text.startsWith("The Keyfitz correction gives the age group starting at 45 (death rate 0) a "
                                    "probability of dying of -"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("The Standard, Greville and Reed-Merrell methods take this group; or leave it out "
                                  "of the Keyfitz age range (45 to 50)."))
            << text.toStdString();
        EXPECT_FALSE(text.contains("Please check the rates"));
    }
    for (int method : {LtStandard, LtReedMerrell, LtGreville})
        EXPECT_NO_THROW(computeLifeTable(pulled, method, s, t)) << method;
}

// Without an infant mortality rate a0 is banded on the first year's probability of dying, as with one, made from
// its rate: a rate of 62 per 1,000 gives a probability of 59 per 1,000 (band 40 to 60, a0 0.23), not the band above
// 60 the rate itself falls in (0.30). Rates that fall in the same band either way keep their a0.
TEST(LifeTable, WithoutAnImrA0IsBandedOnTheProbabilityOfDying)
{
    struct Case {
        double M0, a0;
    } cases[] = {{0.062, 0.23}, {0.0203, 0.09}, {0.0405, 0.15}, {0.07, 0.30}, {0.01, 0.09}, {0.03, 0.15}};
    LifeTableSettings s;
    s.vKFlwrlmt = 10;
    s.vKFupprlmt = 20;
    for (const Case &c : cases)
        for (int method : {LtStandard, LtKeyfitz}) {
            LtInput in = austria(false);
            in.M[0] = c.M0;
            LtTable t;
            computeLifeTable(in, method, s, t);
            const double q0 = c.M0 / (1 + (1 - c.a0) * c.M0);
            EXPECT_NEAR(t.q[0], q0, 1e-15) << c.M0 << " method " << method;
            if (method == LtStandard) {
                EXPECT_EQ(t.ax[0], c.a0) << c.M0;
            }
        }
}

// One rule for a rate, whichever method reads it: no rate above 1; a closed group's rate where a method's
// probability of dying would reach 1 is taken (the constant hazard); the open group's is above 0 and gives no
// life past 130, with what to do; the radix is a number of people. Refusals name the age and the rate.
TEST(LifeTable, EveryMethodRefusesTheSameRates)
{
    struct Case {
        int row;
        double M;
        const char *named; // empty: taken
    } cases[] = {
        {7, 0.9, ""},
        {7, 3, "The death rate 3 of the age group starting at 30 is outside 0 to 1"},
        {7, 0.4, ""},
        {7, 1, ""},
        {7, 0.39, ""},
        {1, 0.49, ""},
        {1, 0.51, ""},
        {7, -0.01, "The death rate -0.01 of the age group starting at 30 is outside 0 to 1"},
        // The open group's own reasons: its survivors live 1 / rate years.
        {18, 1.5,
         "The death rate 1.5 of the age group starting at 85 is above 1 in the open age group: those in it "
         "would live 1 / rate = 0.6667 years on average"},
        {18, 0,
         "The death rate 0 of the age group starting at 85 is 0 in the open age group, whose life expectancy would "
         "have no end: close the life table at a lower age, or pool years or areas so that the group has deaths"},
        {18, 1e-12,
         "The death rate 1E-12 of the age group starting at 85 is below 0.0222222 in the open age group "
         "starting at 85: those in it would live 1 / rate = 1e+12 years on average, past age 130"},
        {18, 1.0 / 45, ""},
    };
    LifeTableSettings s;
    s.vKFlwrlmt = 10;
    s.vKFupprlmt = 20;
    for (const Case &c : cases)
        for (int method : {LtStandard, LtKeyfitz, LtReedMerrell, LtGreville}) {
            LtInput in = austria(true);
            in.M[size_t(c.row)] = c.M;
            LtTable t;
            const std::string where = std::to_string(method) + " M=" + std::to_string(c.M);
            if (!*c.named) {
                EXPECT_NO_THROW(computeLifeTable(in, method, s, t)) << where;
                continue;
            }
            try {
                computeLifeTable(in, method, s, t);
                ADD_FAILURE() << where << " was taken";
            } catch (const vb::VbError &e) {
                EXPECT_TRUE(e.description().startsWith(QString::fromLatin1(c.named)))
                    << where << ": " << e.description().toStdString();
            }
        }
    for (double radix : {-5.0, 0.0, std::nan("")}) {
        LifeTableSettings r;
        r.LtRadix = radix;
        LtTable t;
        EXPECT_THROW(computeLifeTable(austria(true), LtStandard, r, t), vb::VbError) << radix;
    }
}

// The oldest ages' real rates (Swedish men, 1990 and 2000: m(95-99) 0.403 and 0.424, the open group at 100; a
// ten-year group at 0.2): every method computes them. Where the Standard formula's q, nm / (1 + (1 - a) nm) with
// a = 1/2, would reach 1, the group takes the constant hazard 1 - exp(-nm) and lives d / m years, named once;
// Greville and Reed-Merrell keep their own q below 1 unchanged. Checked against the table worked out here from the
// rates alone (from age 95 the survivors' lives do not depend on the rows before).
TEST(LifeTable, TheOldestAgesRealRatesAreComputedByEveryMethod)
{
    const std::vector<double> young{0.0037, 0.0002, 0.0001, 0.0001, 0.0004, 0.0007, 0.0007, 0.0008, 0.0011, 0.0017,
                                    0.0027, 0.0043, 0.0068, 0.0112, 0.0185, 0.0307, 0.0519, 0.0874, 0.148,  0.245};
    struct Case {
        double m95, mOpen;
    } cases[] = {{0.403, 0.55}, {0.424, 0.6}};
    LifeTableSettings s;
    s.vKFlwrlmt = 10;
    s.vKFupprlmt = 20;
    for (const Case &c : cases) {
        LtInput in;
        in.hasImr = false;
        in.x = {0, 1};
        for (int a = 5; a <= 100; a += 5)
            in.x.push_back(a);
        in.M = young;
        in.M.push_back(c.m95);
        in.M.push_back(c.mOpen);
        for (double x : in.x)
            in.pop.push_back(1000 + x);
        const size_t r95 = in.x.size() - 2, open = r95 + 1;
        const double nm = 5 * c.m95;
        ASSERT_GE(nm / (1 + 0.5 * nm), 1.0) << "the Standard formula's q passes 1 at " << c.m95;
        for (int method : {LtStandard, LtKeyfitz, LtGreville, LtReedMerrell}) {
            const std::string where = "method " + std::to_string(method) + " m " + std::to_string(c.m95);
            LtTable t;
            ASSERT_NO_THROW(computeLifeTable(in, method, s, t)) << where;
            double q = 0;
            switch (method) {
            case LtStandard:
            case LtKeyfitz: q = 1 - std::exp(-nm); break;
            case LtGreville: q = c.m95 / (1.0 / 5 + c.m95 * (0.5 + 5.0 / 12 * (c.m95 - std::log(s.vGreval)))); break;
            default: q = 1 - std::exp(-nm - 0.008 * 125 * c.m95 * c.m95); break;
            }
            EXPECT_NEAR(t.q[r95], q, 1e-12) << where;
            EXPECT_LT(t.q[r95], 1) << where;
            const bool hazard = method == LtStandard || method == LtKeyfitz;
            EXPECT_EQ(t.hazardAges, hazard ? std::vector<double>{95} : std::vector<double>{}) << where;
            EXPECT_EQ(constantHazardNote(t).isEmpty(), !hazard) << where;
            // e(95) from l(95) = 1: the group's years (d / m where the deaths follow the rate) and the open group's.
            if (method != LtReedMerrell) {
                const double e95 = q / c.m95 + (1 - q) / c.mOpen;
                EXPECT_NEAR(t.E[r95], e95, 1e-12) << where;
            }
            EXPECT_NEAR(t.E[open], 1 / c.mOpen, 1e-12) << where;
            for (size_t k = 0; k + 1 < in.x.size(); ++k)
                EXPECT_TRUE(t.q[k] >= 0 && t.q[k] < 1 && t.l[k + 1] > 0) << where << " row " << k;
        }
    }
    // A group ten years wide at 0.2: the Standard q reaches 1 exactly, and the group takes the constant hazard.
    LtInput ten;
    ten.hasImr = false;
    ten.x = {0, 1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    ten.M = {0.004, 0.0002, 0.0001, 0.0003, 0.0008, 0.0015, 0.004, 0.011, 0.03, 0.08, 0.2, 0.5};
    LtTable t;
    ASSERT_NO_THROW(computeLifeTable(ten, LtStandard, LifeTableSettings{}, t));
    EXPECT_NEAR(t.q[10], 1 - std::exp(-2.0), 1e-12);
    EXPECT_NEAR(t.E[10], (1 - std::exp(-2.0)) / 0.2 + std::exp(-2.0) / 0.5, 1e-12);
    const QString note = constantHazardNote(t);
    EXPECT_TRUE(note.startsWith("The probability of dying of the age group starting at 80 would reach 1"))
        << note.toStdString();
}

// A group without deaths inside the Keyfitz range takes a probability of dying from its neighbours' rates, which
// no share of the interval can give: the refusal names the methods that take the group, and the range.
TEST(LifeTable, KeyfitzAtARateOfZeroNamesTheMethodsThatTakeIt)
{
    LifeTableSettings s;
    s.vKFlwrlmt = 10;
    s.vKFupprlmt = 20;
    LtInput in = austria(false);
    size_t row = 0;
    while (in.x[row] != 15)
        ++row;
    in.M[row] = 0;
    LtTable t;
    try {
        computeLifeTable(in, LtKeyfitz, s, t);
        ADD_FAILURE() << "taken: q " << t.q[row];
    } catch (const vb::VbError &e) {
        EXPECT_TRUE(e.description().startsWith("The age group starting at 15 has a death rate of 0")
                    || e.description().startsWith("The Keyfitz correction gives the age group starting at 15"))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().endsWith(" The Standard, Greville and Reed-Merrell methods take this group; or "
                                             "leave it out of the Keyfitz age range (10 to 20)."))
            << e.description().toStdString();
    }
    for (int method : {LtStandard, LtGreville, LtReedMerrell})
        EXPECT_NO_THROW(computeLifeTable(in, method, s, t)) << method;
}
