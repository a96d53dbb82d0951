#include "kernel/BurdenFormulas.h"
#include "kernel/FormulaDetail.h"
#include "KernelTestHelpers.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>

using namespace vorn;
using namespace kerneltest;
using vb::Variant;
using vb::VArray;

namespace {

// Cases of the burden integral: age a, length L, discount r, modulation K, Beta, C. The formulas take a, L, r and
// K in single precision, so the reference integrates with those rounded values.
struct Case {
    float a, L, r, K;
    double beta, C;
};

const Case kCases[] = {
    {30, 50, 0.03f, 1, 0.04, 0.1658}, // the worked value, about 29.56
    {30, 50, 0, 1, 0.04, 0.1658},     // the same undiscounted, about 50.92
    {30, 50, 0.03f, 0, 0.04, 0.1658}, // (1 - e^-1.5) / 0.03
    {10, 40, 0, 0, 0.04, 0.1658},     // L itself
    {0, 80, 0.03f, 1, 0.04, 0.1658},   {0.5f, 1.5f, 0.03f, 0.5f, 0.04, 0.1658}, {65, 12.5f, 0.06f, 0.25f, 0.04, 0.1658},
    {5, 2, 0, 0.5f, 0.04, 0.1658},     {45, 30, 0.03f, 0.75f, 0.05, 0.2},       {85.3f, 6.2f, 0.1f, 1, 0.04, 0.1658},
    {2, 75, 0.015f, 0.9f, 0.03, 0.12}, {20, 0, 0.03f, 1, 0.04, 0.1658},
};

double reference(const Case &c, float L, float r)
{
    return burdenIntegral(c.a, L, r, c.K, c.beta, c.C);
}

std::string describe(const Case &c)
{
    return QStringLiteral("a=%1 L=%2 r=%3 K=%4 beta=%5 C=%6")
        .arg(c.a)
        .arg(c.L)
        .arg(c.r)
        .arg(c.K)
        .arg(c.beta)
        .arg(c.C)
        .toStdString();
}

VArray quadraticTable(int lastAge, int skip = -1)
{
    VArray t = VArray::make2D(lastAge + 1, 3);
    int row = 0;
    for (int age = 0; age <= lastAge + (skip >= 0 ? 1 : 0); ++age) {
        if (age == skip)
            continue;
        t.at({row, 0}) = Variant(int16_t(age));
        t.at({row, 1}) = Variant(90.0 - age + 0.01 * age * age);
        t.at({row, 2}) = Variant(85.0 - 0.9 * age + 0.005 * age * age);
        ++row;
    }
    return t;
}

} // namespace

TEST(BurdenFormulas, YllOfOneDeathEqualsTheIntegral)
{
    for (const Case &c : kCases) {
        ErrorRecorder errors;
        const double v = FnYLLF(c.a, c.L, c.r, c.K, Variant(c.beta), Variant(c.C), &errors);
        const double ref = reference(c, c.L, c.r);
        // Evaluated in double precision from the single-precision arguments.
        EXPECT_NEAR(v, ref, 1e-9 * std::fabs(ref) + 1e-12) << describe(c);
        EXPECT_TRUE(errors.errors.empty()) << describe(c);
    }
    EXPECT_NEAR(FnYLLF(30, 50, 0.03f, 1, Variant("0.04"), Variant("0.1658"), nullptr), 29.56, 0.005);
    EXPECT_NEAR(FnYLLF(30, 50, 0, 1, Variant("0.04"), Variant("0.1658"), nullptr), 50.92, 0.005);
    EXPECT_EQ(FnYLLF(30, 50, 0, 0, Variant(""), Variant(""), nullptr), 50.0);
}

// A death close to the end of the standard life table leaves a short remaining life expectancy, where the closed
// form's two halves nearly cancel: over ages to 100 and L up to 0.1 year the YLL of one death is the integral to
// a part in a million, age weighted or not, discounted or not.
TEST(BurdenFormulas, YllOfAShortRemainingLifeKeepsItsDigits)
{
    const Variant beta(0.04), C(0.1658);
    for (int i = 0; i <= 40; ++i) {
        const float a = float(i * 2.5);
        for (const float L : {0.001f, 0.005f, 0.01f, 0.03f, 0.05f, 0.1f})
            for (const float r : {0.0f, 0.03f, 0.06f})
                for (const float K : {1.0f, 0.5f}) {
                    ErrorRecorder errors;
                    const double v = FnYLLF(a, L, r, K, beta, C, &errors);
                    const double ref = burdenIntegral(a, L, r, K, 0.04, 0.1658);
                    EXPECT_NEAR(v, ref, 1e-6 * ref) << "a=" << a << " L=" << L << " r=" << r << " K=" << K;
                    EXPECT_TRUE(errors.errors.empty());
                }
    }
}

TEST(BurdenFormulas, IncidenceAndPrevalenceYldEqualTheIntegralTimesWeightAndCases)
{
    const float D = 0.25f, I = 1200, P = 340;
    for (const Case &c : kCases) {
        ErrorRecorder errors;
        const float iyld = FnlYLD(c.a, c.L, D, c.r, c.K, Variant(c.beta), Variant(c.C), I, &errors);
        const double iref = reference(c, c.L, c.r) * D * I;
        // Single-precision terms: a few units of the float's last place, more where the bracket cancels.
        EXPECT_NEAR(iyld, iref, 2e-5 * std::fabs(iref) + 1e-4) << describe(c);

        // Prevalence-based: one year lived at age a, undiscounted; every K of [0, 1] is evaluated.
        const float pyld = FnPYLD(c.a, D, c.K, Variant(c.beta), Variant(c.C), P, &errors);
        const double pref = reference(c, 1, 0) * D * P;
        EXPECT_NEAR(pyld, pref, 2e-6 * std::fabs(pref) + 1e-5) << describe(c);
        EXPECT_TRUE(errors.errors.empty()) << describe(c);
    }
    // Age weight over the first year of life.
    EXPECT_NEAR(FnPYLD(0, 1, 1, Variant(0.04), Variant(0.1658), 1, nullptr), 0.080722, 2e-6);
}

// Prevalence-based YLD is one year lived at age a: on a 0.01 grid of ages to 100 it is the integral of the age
// weight over [a, a + 1] to within a part in a million, by the formula of the parameters and the prepared form.
TEST(BurdenFormulas, PrevalenceYldMatchesTheIntegralOnAnAgeGrid)
{
    const AgeWeight w = AgeWeight::from(Variant(0.04), Variant(0.1658));
    for (const float K : {1.0f, 0.5f}) {
        const YldParameters prepared = YldParameters::from(0, K, w);
        for (int i = 0; i <= 10000; ++i) {
            const float a = float(i * 0.01);
            const double ref = burdenIntegral(a, 1, 0, K, 0.04, 0.1658);
            const float direct = FnPYLD(a, 1, K, w, 1, nullptr, nullptr);
            const float fast = FnPYLD(a, 1, prepared, 1, nullptr, nullptr);
            EXPECT_NEAR(direct, ref, 1e-6 * ref) << "a=" << a << " K=" << K;
            EXPECT_NEAR(fast, ref, 1e-6 * ref) << "a=" << a << " K=" << K;
        }
    }
}

TEST(BurdenFormulas, IncidenceYldOfShortConditionsInEarlyChildhoodKeepsItsDigits)
{
    // Acute childhood illness: durations of days to weeks from onset ages 0 to 5, where the closed form's terms
    // nearly cancel. Each case is checked against the integral to single-precision rounding of the result.
    const float D = 0.2f, I = 5000;
    for (const float a : {0.0f, 0.1f, 0.5f, 1.0f, 2.5f, 5.0f})
        for (const float L : {0.005f, 0.01f, 0.02f, 0.05f})
            for (const float r : {0.0f, 0.03f})
                for (const float K : {1.0f, 0.5f}) {
                    ErrorRecorder errors;
                    const float v = FnlYLD(a, L, D, r, K, Variant(0.04), Variant(0.1658), I, &errors);
                    const double ref = burdenIntegral(a, L, r, K, 0.04, 0.1658) * D * I;
                    EXPECT_NEAR(v, ref, 1e-6 * ref) << "a=" << a << " L=" << L << " r=" << r << " K=" << K;
                    EXPECT_TRUE(errors.errors.empty());
                }
}

TEST(BurdenFormulas, ParameterChecksRecordAndTheFormulaGoesOn)
{
    enum Fn { YLL, IYLD, PYLD };
    struct Check {
        Fn fn;
        float r, K;
        Variant beta, C;
        std::vector<int> expected;
    } checks[] = {
        {YLL, 0.03f, 1, Variant("0.04"), Variant("0.1658"), {}},
        {YLL, 1, 1, Variant(0.04), Variant(0.1658), {-10}},
        {YLL, 0.03f, 1.0001f, Variant(0.04), Variant(0.1658), {-11}},
        {YLL, 0.03f, 0, Variant(0.0), Variant(0.0), {-14}}, // numeric 0s fail C > 0 even with K = 0
        {YLL, 0.03f, 0, Variant(""), Variant(""), {}},      // no Beta: no Beta and C checks
        {YLL, 0.03f, 0, Variant(), Variant(), {}},
        {YLL, -0.01f, 0, Variant(1.0), Variant(-1.0), {-10, -13, -14}},
        {YLL, 0.03f, 0, Variant("abc"), Variant(0.1658), {13}}, // compared as a number: type mismatch
        {IYLD, 1, 1.5f, Variant(0.04), Variant(0.1658), {-1, -2}},
        {IYLD, 0.03f, 0, Variant(1.0), Variant(0.0), {-3, -4}},
        {IYLD, 0, 0, Variant(""), Variant(""), {}},
        {PYLD, 0, -0.1f, Variant(0.04), Variant(0.1658), {-5}},
        {PYLD, 0, 0, Variant(1.0), Variant(-0.5), {-6, -7}},
        {PYLD, 0, 1, Variant(0.04), Variant(0.0), {}}, // C = 0 is accepted here
    };
    const char *sources[] = {"FnYLLF", "FnlYLD", "FnPYLD"};
    for (const Check &c : checks) {
        ErrorRecorder errors;
        switch (c.fn) {
        case YLL: FnYLLF(30, 20, c.r, c.K, c.beta, c.C, &errors); break;
        case IYLD: FnlYLD(30, 20, 0.2f, c.r, c.K, c.beta, c.C, 10, &errors); break;
        case PYLD: FnPYLD(30, 0.2f, c.K, c.beta, c.C, 10, &errors); break;
        }
        EXPECT_EQ(errors.numbers(), c.expected)
            << sources[c.fn] << " r=" << c.r << " K=" << c.K << " Beta=" << c.beta.debugText().toStdString();
        for (const RecordedError &e : errors.errors) {
            EXPECT_EQ(e.source, QString::fromLatin1(sources[c.fn]));
            if (e.number == -10 || e.number == -1) {
                EXPECT_EQ(e.description, QStringLiteral("Invalid parameter value, r must be >=0 and <1"));
            }
            if (e.number == -13 || e.number == -3 || e.number == -6) {
                EXPECT_EQ(e.description, QStringLiteral("Invalid parameter value, Beta must be >=0 and <1"));
            }
        }
    }
}

TEST(BurdenFormulas, InvalidParametersAndFailingSteps)
{
    const Variant beta(0.04), C(0.1658);
    ErrorRecorder e1;
    EXPECT_EQ(FnYLLF(30, 50, 0, -0.5f, beta, C, &e1), 0.0);
    EXPECT_EQ(e1.numbers(), std::vector<int>({-11}));
    ErrorRecorder e2;
    EXPECT_NEAR(FnYLLF(30, 50, 0.03f, -0.5f, beta, C, &e2), burdenIntegral(30, 50, 0.03f, -0.5, 0.04, 0.1658), 1e-4);
    EXPECT_EQ(e2.numbers(), std::vector<int>({-11}));
    ErrorRecorder e3;
    EXPECT_NEAR(FnYLLF(30, 50, 1, 1, beta, C, &e3), burdenIntegral(30, 50, 1, 1, 0.04, 0.1658), 1e-5);
    EXPECT_EQ(e3.numbers(), std::vector<int>({-10}));

    // Beta 0 with age weighting: the weight's step divides by zero and is recorded.
    ErrorRecorder e4;
    EXPECT_EQ(FnYLLF(30, 50, 0, 1, Variant(0.0), C, &e4), 0.0);
    EXPECT_EQ(e4.numbers(), std::vector<int>({11}));
    ErrorRecorder e5;
    EXPECT_EQ(FnlYLD(30, 10, 0.2f, 0, 1, Variant(0.0), C, 100, &e5), 0.0f);
    EXPECT_EQ(e5.numbers(), std::vector<int>({11}));
    EXPECT_EQ(e5.errors[0].description, QStringLiteral("Division by zero"));
    // Only the weight fails; the unweighted half still counts.
    ErrorRecorder e6;
    EXPECT_FLOAT_EQ(FnlYLD(30, 10, 0.2f, 0, 0.5f, Variant(0.0), C, 100, &e6), 0.2f * 0.5f * 10 * 100);
    EXPECT_EQ(e6.numbers(), std::vector<int>({11}));

    // e^(ra) alone exceeds single precision at a = 100, r = 0.99; the value it is part of does not.
    ErrorRecorder e7;
    const AgeWeight w = AgeWeight::from(beta, C);
    FormulaStatus fine;
    EXPECT_NEAR(FnlYLD(100, 10, 0.2f, 0.99f, 1, w, 100, &e7, &fine),
                burdenIntegral(100, 10, 0.99f, 1, 0.04, 0.1658) * 0.2f * 100, 1e-5);
    EXPECT_TRUE(e7.errors.empty());
    EXPECT_FALSE(fine.overflow);
    // A result beyond single precision is an overflow, recorded and flagged; each branch rounds once at the end.
    for (const float K : {0.0f, 0.5f}) {
        for (const float r : {0.0f, 0.03f}) {
            ErrorRecorder e;
            FormulaStatus status;
            EXPECT_EQ(FnlYLD(30, 50, 1, r, K, w, 3e38f, &e, &status), 0.0f) << r << " " << K;
            EXPECT_EQ(e.numbers(), std::vector<int>({vb::err::Overflow})) << r << " " << K;
            EXPECT_TRUE(status.overflow);
        }
    }
    // The YLL of one death without discounting nor age weighting is L itself: an L that is no number is an
    // overflow too, not a value.
    {
        ErrorRecorder e;
        FormulaStatus status;
        EXPECT_EQ(FnYLLF(30, std::numeric_limits<float>::infinity(), 0, 0, w, &e, &status), 0.0);
        EXPECT_EQ(e.numbers(), std::vector<int>({vb::err::Overflow}));
        EXPECT_TRUE(status.overflow);
    }
    // Division by zero is no overflow: the builders keep its 0, as the unweighted half shows above.
    FormulaStatus divided;
    FnlYLD(30, 10, 0.2f, 0, 1, AgeWeight::from(Variant(0.0), C), 100, nullptr, &divided);
    EXPECT_FALSE(divided.overflow);

    ErrorRecorder e8;
    EXPECT_FLOAT_EQ(FnPYLD(30, 0.2f, 0, Variant("abc"), Variant(), 50, &e8), 0.2f * 50);
    ErrorRecorder e9;
    EXPECT_EQ(FnPYLD(30, 0.2f, 1, beta, Variant(0.0), 50, &e9), 0.0f);
    EXPECT_TRUE(e9.errors.empty());
    // Null arguments count as nothing given in the checks; evaluating them is recorded, not thrown.
    ErrorRecorder e10;
    EXPECT_EQ(FnYLLF(30, 50, 0.03f, 1, Variant::null(), C, &e10), 0.0);
    EXPECT_EQ(e10.numbers(), std::vector<int>({vb::err::InvalidUseOfNull}));
}

TEST(BurdenFormulas, StandardLifeExpectancy)
{
    const VArray t = quadraticTable(100);
    auto f = [](double age) { return 90.0 - age + 0.01 * age * age; };
    auto m = [](double age) { return 85.0 - 0.9 * age + 0.005 * age * age; };
    EXPECT_FLOAT_EQ(FnGetLE(t, 10.25f, "F"), float(f(10) + 0.25 * (f(11) - f(10))));
    EXPECT_FLOAT_EQ(FnGetLE(t, 10.25f, "f"), float(f(10) + 0.25 * (f(11) - f(10))));
    EXPECT_FLOAT_EQ(FnGetLE(t, 42.5f, "m"), float(m(42) + 0.5 * (m(43) - m(42))));
    EXPECT_FLOAT_EQ(FnGetLE(t, 42, "M"), float(m(42)));
    EXPECT_FLOAT_EQ(FnGetLE(t, 10.25f, "X"), 10.25f);
    EXPECT_FLOAT_EQ(FnGetLE(t, 100.6f, "F"), float(f(100)));
    // Past the table the last life expectancy holds, rather than no loss at all.
    EXPECT_FLOAT_EQ(FnGetLE(t, 101.0f, "F"), float(f(100)));
    EXPECT_FLOAT_EQ(FnGetLE(t, 107.3f, "M"), float(m(100)));
    EXPECT_EQ(FnGetLE(t, -0.5f, "F"), 0.0f);
    EXPECT_EQ(FnGetLE(quadraticTable(100, 11), 11.5f, "F"), 0.0f);

    EXPECT_THROW(FnGetLE(t, 30, "P"), vb::VbError);
    EXPECT_THROW(FnGetLE(VArray(), 30, "F"), vb::VbError);
}

// The builders evaluate the YLD formulas with each DAP set's parameters prepared once; for every kind of
// parameter set (valid, failing a check, Beta or C that do not convert, Beta 0 that divides by zero) and inputs
// that overflow, the values, the records and the overflow flag are those of the formulas taking r, K and w.
TEST(BurdenFormulas, PreparedParametersGiveTheSameValuesAndRecords)
{
    struct Params {
        float r, K;
        Variant beta, C;
    } params[] = {
        {0.03f, 1, Variant("0.04"), Variant("0.1658")},
        {0, 1, Variant(0.04), Variant(0.1658)},
        {0.03f, 0, Variant(""), Variant("")},
        {0, 0, Variant(""), Variant("")},
        {0.03f, 0.5f, Variant(0.05), Variant(0.2)},
        {0, 0.5f, Variant(0.0), Variant(0.1658)},
        {0.03f, 1, Variant(0.0), Variant(0.1658)},
        {1, 1.5f, Variant(0.04), Variant(0.1658)},
        {0.03f, 1, Variant(1.0), Variant(-1.0)},
        {0.03f, 1, Variant("abc"), Variant(0.1658)},
        {0, 1, Variant(0.04), Variant("x")},
        {0, 1, Variant(), Variant()},
        {0.03f, 1, Variant::null(), Variant(0.1658)},
        {-0.01f, -0.5f, Variant(0.04), Variant(0.1658)},
        {0.99f, 1, Variant(0.04), Variant(0.1658)},
    };
    struct Inputs {
        float a, L, D, I, agp, P;
    } inputs[] = {
        {30, 50, 0.2f, 100, 31, 500}, {0.5f, 0.01f, 0.3f, 7, 0, 12}, {85.3f, 6.2f, 0.6f, 1, 99, 1},
        {2, 0, 0.05f, 999, 3, 4999},  {30, 50, 1, 3e38f, 30, 3e38f}, {100, 10, 0.2f, 100, 100, 100},
    };
    auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (const Params &p : params) {
        const AgeWeight w = AgeWeight::from(p.beta, p.C);
        const YldParameters prepared = YldParameters::from(p.r, p.K, w);
        for (const Inputs &in : inputs) {
            const std::string what = "r=" + std::to_string(p.r) + " K=" + std::to_string(p.K)
                                     + " Beta=" + p.beta.debugText().toStdString() + " a=" + std::to_string(in.a);
            ErrorRecorder e1, e2;
            FormulaStatus s1, s2;
            const float i1 = FnlYLD(in.a, in.L, in.D, p.r, p.K, w, in.I, &e1, &s1);
            const float i2 = FnlYLD(in.a, in.L, in.D, prepared, in.I, &e2, &s2);
            EXPECT_TRUE(same(i1, i2)) << what << ": " << i1 << " " << i2;
            EXPECT_EQ(e1.numbers(), e2.numbers()) << what;
            EXPECT_EQ(s1.overflow, s2.overflow) << what;
            ErrorRecorder e3, e4;
            FormulaStatus s3, s4;
            const float p1 = FnPYLD(in.agp, in.D, p.K, w, in.P, &e3, &s3);
            const float p2 = FnPYLD(in.agp, in.D, prepared, in.P, &e4, &s4);
            EXPECT_TRUE(same(p1, p2)) << what << ": " << p1 << " " << p2;
            EXPECT_EQ(e3.numbers(), e4.numbers()) << what;
            EXPECT_EQ(s3.overflow, s4.overflow) << what;
            for (size_t i = 0; i < e1.errors.size() && i < e2.errors.size(); ++i) {
                EXPECT_EQ(e1.errors[i].description, e2.errors[i].description) << what;
                EXPECT_EQ(e1.errors[i].source, e2.errors[i].source) << what;
            }
            for (size_t i = 0; i < e3.errors.size() && i < e4.errors.size(); ++i) {
                EXPECT_EQ(e3.errors[i].description, e4.errors[i].description) << what;
                EXPECT_EQ(e3.errors[i].source, e4.errors[i].source) << what;
            }
        }
    }
}

// One evaluation that overflows names its overflow once: later steps fail only because the first one did.
TEST(BurdenFormulas, AnOverflowIsRecordedOncePerEvaluation)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float r, K;
    } cases[] = {{0, 0.5f}, {0.03f, 0.5f}, {0, 1}};
    for (const Case &c : cases) {
        ErrorRecorder e;
        FnlYLD(30, inf, 0.2f, c.r, c.K, Variant(0.04), Variant(0.1658), 100, &e);
        EXPECT_EQ(e.numbers(), std::vector<int>({vb::err::Overflow})) << c.r << " " << c.K;
    }
}
