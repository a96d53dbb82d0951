// Average age at death over the fixture study: closed groups weighted by single-year deaths, the open group from
// the open-interval coefficients, and what cannot be estimated.
#include "InputsFixture.h"
#include "compinputs/AgeAtDeath.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace vorn;
using namespace inputstest;
using vb::Variant;
using vb::VArray;

namespace {

const Variant &agd(const CompInputs &in, int y, int b, int j, int m)
{
    return in.ArrAGD.array().at({y, b, 0, 0, j, m});
}

double a0(double imr)
{
    return imr < 20 ? 0.09 : imr <= 40 ? 0.15 : imr <= 60 ? 0.23 : 0.30;
}

// Sum of (x + a(x)) D(x) / sum of D(x) over ages lo..hi of the reference deaths.
double closedMean(const std::vector<double> &d, int lo, int hi, double imr)
{
    double num = 0, den = 0;
    for (int x = lo; x <= hi; ++x) {
        const double a = x == 0 ? a0(imr) : x == 1 ? 0.4 : 0.5;
        num += (x + a) * d[size_t(x)];
        den += d[size_t(x)];
    }
    return num / den;
}

// The [OAIGD] rows for an open interval starting at 45 (the shipped coefficients).
struct Coefficients {
    double c2, c3, c4;
};
Coefficients at45(char family)
{
    switch (family) {
    case 'W': return {-5.29949, 46.9032, 13.5628};
    case 'S': return {-6.52901, 68.0674, 14.3713};
    case 'N': return {-9.54311, 93.7426, 16.0558};
    default: return {-6.28643, 55.9371, 13.7410};
    }
}

double openMean(const std::vector<double> &d, char family, double pgr)
{
    double s10 = 0, s45 = 0;
    for (size_t x = 0; x < d.size(); ++x) {
        if (x >= 10)
            s10 += d[x];
        if (x >= 45)
            s45 += d[x];
    }
    const Coefficients c = at45(family);
    return 45 + c.c2 + c.c3 * pgr + c.c4 * std::exp(s45 / s10);
}

struct PairParams {
    int b, y;
    char family;
    double pgr, imr;
};
const PairParams kPairs[] = {{0, 0, 'W', 0.02, 30},
                             {0, 1, 'N', 0.015, 50},
                             {1, 0, 'S', 0.01, 15},
                             {1, 1, 'E', 0.012, 65},
                             {2, 0, 'W', 0.02, 45}};

} // namespace

// Every group of every BPU and year against the reference deaths; the parameters of each year are the ones used.
TEST(AgeAtDeath, FixtureStudy)
{
    InputsFixture f;
    f.buildSingleYears();
    ASSERT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    const VArray &a = f.inputs.ArrAGD.array();
    EXPECT_EQ(a.ubound(1), 1);
    EXPECT_EQ(a.ubound(2), 2);
    EXPECT_EQ(a.ubound(5), 9);
    EXPECT_EQ(a.ubound(6), 1);
    const int lo[] = {0, 1, 5, 15}, hi[] = {0, 4, 14, 44};
    for (const PairParams &p : kPairs) {
        for (int sex = 0; sex < 2; ++sex) {
            const std::vector<double> d = referenceDeaths(sex, p.b, p.y);
            for (int g = 0; g < 4; ++g)
                EXPECT_NEAR(agd(f.inputs, p.y, p.b, 5 * sex + g, 1).toDouble(), closedMean(d, lo[g], hi[g], p.imr),
                            1e-9)
                    << "BPU " << p.b << " year " << p.y << " group " << 5 * sex + g;
            EXPECT_NEAR(agd(f.inputs, p.y, p.b, 5 * sex + 4, 1).toDouble(), openMean(d, p.family, p.pgr), 1e-9)
                << "BPU " << p.b << " year " << p.y;
        }
    }
    EXPECT_EQ(agd(f.inputs, 0, 0, 4, 0).toString(), QStringLiteral("F45-w"));
    EXPECT_NEAR(agd(f.inputs, 0, 0, 0, 1).toDouble(), 0.15, 1e-12); // F0 with IMR 30
    EXPECT_NEAR(agd(f.inputs, 1, 0, 0, 1).toDouble(), 0.23, 1e-12); // the same BPU in 2001, IMR 50
    // B3 has no data in 2001: labels with Null averages.
    for (int j = 0; j < 10; ++j) {
        EXPECT_FALSE(agd(f.inputs, 1, 2, j, 0).isEmpty());
        EXPECT_TRUE(agd(f.inputs, 1, 2, j, 1).isNull());
    }
    EXPECT_EQ(f.errors.errors.size(), 2u); // the missing population and death rates of B3 in 2001
    EXPECT_TRUE(f.messages.boxes.empty());
}

TEST(AgeAtDeath, FractionOfTheYearLived)
{
    struct Case {
        int age;
        Variant imr;
        Variant expected;
    };
    const Case cases[] = {{0, Variant::null(), Variant::null()}, {0, Variant(19.9), Variant(0.09)},
                          {0, Variant(20.0), Variant(0.15)},     {0, Variant(40.0), Variant(0.15)},
                          {0, Variant(40.1), Variant(0.23)},     {0, Variant(60.0), Variant(0.23)},
                          {0, Variant(60.1), Variant(0.30)},     {1, Variant::null(), Variant(0.4)},
                          {7, Variant(10.0), Variant(0.5)},      {-1, Variant(10.0), Variant()}};
    for (const Case &c : cases)
        EXPECT_TRUE(FnGetAx(c.age, c.imr).sameAs(c.expected)) << c.age << " " << c.imr.debugText().toStdString();
}

// The worked example of the shipped coefficients: West, growth 0.02, ratio 0.70 gives 75.93 for 65+.
TEST(AgeAtDeath, OpenIntervalCoefficients)
{
    InputsFixture f;
    const Variant &t = f.settings.ArrOAIGD;
    const Variant v = FnOIAGD(t, QStringLiteral("W"), 65, Variant(0.02), Variant(0.70));
    EXPECT_NEAR(65 + v.toDouble(), 75.93, 0.005);
    EXPECT_NEAR(FnOIAGD(t, QStringLiteral("W"), 65, Variant::null(), Variant(0.7)).toDouble(),
                -2.55749 + 6.34941 * std::exp(0.7), 1e-9);
    EXPECT_NEAR(FnOIAGD(t, QStringLiteral("W"), 65, Variant(0.02), Variant::null()).toDouble(),
                -2.55749 + 35.0378 * 0.02, 1e-9);
    EXPECT_NEAR(FnOIAGD(t, QStringLiteral("W"), 65, Variant::null(), Variant::null()).toDouble(), -2.55749, 1e-12);
    EXPECT_TRUE(FnOIAGD(t, QStringLiteral("W"), 90, Variant(0.02), Variant(0.7)).isNull());
    EXPECT_TRUE(FnOIAGD(t, QStringLiteral("W"), 47, Variant(0.02), Variant(0.7)).isNull());
    EXPECT_TRUE(FnOIAGD(t, QStringLiteral("X"), 65, Variant(0.02), Variant(0.7)).isEmpty());
}

// What cannot be estimated is recorded with BPU, year and table and gives Null; the run goes on.
TEST(AgeAtDeath, WhatCannotBeEstimated)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    // B2 has no parameters for 2001, B1's model for 2000 is unknown.
    VArray &p = f.ctx.ArrDmgphyPrmtrs.array();
    for (int r = 0; r <= p.ubound(1); ++r) {
        if (p.at({r, 0}).toString() == QLatin1String("B2") && p.at({r, 1}).toDouble() == 2001)
            p.at({r, 1}) = Variant(int16_t(1999));
        if (p.at({r, 0}).toString() == QLatin1String("B1") && p.at({r, 1}).toDouble() == 2000)
            p.at({r, 2}) = Variant(QStringLiteral("Nowhere"));
    }
    ASSERT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    EXPECT_TRUE(agd(f.inputs, 1, 1, 0, 1).isNull());  // F0 without the infant mortality rate
    EXPECT_TRUE(agd(f.inputs, 1, 1, 4, 1).isNull());  // F45-w without model and growth
    EXPECT_FALSE(agd(f.inputs, 1, 1, 2, 1).isNull()); // F05-14 needs neither
    EXPECT_TRUE(agd(f.inputs, 0, 0, 4, 1).isNull());
    EXPECT_FALSE(agd(f.inputs, 0, 0, 0, 1).isNull());
    const auto entries = f.errors.withNumber(inputerr::NoAgeAtDeath);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].description,
              QStringLiteral("The average age at death of the open age group F45-w cannot be estimated: the model "
                             "family (CDMdl) \"Nowhere\" is not North, South, East or West (or N, S, E, W) (BPU B1, "
                             "year 2000, table DatDmgphyPrmtrs)"));
    EXPECT_EQ(entries[2].description,
              QStringLiteral("There are no demographic parameters for B2 (BPU B2, year 2001, table DatDmgphyPrmtrs)"));

    // An open group starting below 45 cannot be estimated either; the closed groups still are.
    f.errors.errors.clear();
    VArray &def = f.ctx.ArrAgeDfn.array();
    def.at({4, 0}) = Variant(int16_t(40));
    ASSERT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    EXPECT_EQ(agd(f.inputs, 0, 1, 4, 0).toString(), QStringLiteral("F40-w"));
    EXPECT_TRUE(agd(f.inputs, 0, 1, 4, 1).isNull());
    EXPECT_FALSE(agd(f.inputs, 0, 1, 3, 1).isNull());
    EXPECT_FALSE(f.errors.withNumber(inputerr::NoAgeAtDeath).empty());
}

// A model family is one of its words or its letter, in any case; any other text is unknown and named, never read
// by its first letter ("Nowhere" gave North's figures without a word).
TEST(AgeAtDeath, AModelFamilyIsAWordOrALetterAndAnyOtherTextIsNamed)
{
    const struct {
        const char *cdmdl;
        const char *as; // the letter it is read as; empty: unknown
    } cases[] = {{"N", "N"},    {"North", "N"}, {" north ", "N"}, {"s", "S"},       {"SOUTH", "S"}, {"East", "E"},
                 {"West", "W"}, {"w", "W"},     {"Nowhere", ""},  {"Westward", ""}, {"Nw", ""},     {"E.", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cdmdl);
        InputsFixture f;
        f.buildSingleYears();
        auto familyOfB1In2000 = [&](const QString &text) {
            VArray &p = f.ctx.ArrDmgphyPrmtrs.array();
            for (int r = 0; r <= p.ubound(1); ++r)
                if (p.at({r, 0}).toString() == QLatin1String("B1") && p.at({r, 1}).toDouble() == 2000)
                    p.at({r, 2}) = Variant(text);
            f.errors.errors.clear();
            EXPECT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
            return agd(f.inputs, 0, 0, 4, 1);
        };
        const Variant read = familyOfB1In2000(QString::fromLatin1(c.cdmdl));
        const auto named = f.errors.withNumber(inputerr::NoAgeAtDeath);
        if (*c.as) {
            EXPECT_TRUE(named.empty());
            EXPECT_TRUE(read.sameAs(familyOfB1In2000(QString::fromLatin1(c.as))));
            EXPECT_FALSE(read.isNull());
        } else {
            EXPECT_TRUE(read.isNull());
            ASSERT_FALSE(named.empty());
            EXPECT_TRUE(named[0].description.contains(
                QStringLiteral("the model family (CDMdl) \"%1\" is not North").arg(QString::fromLatin1(c.cdmdl))))
                << named[0].description.toStdString();
        }
    }
}

// A row that lacks the model family or the IMR is said, naming what is missing: the open group then has no value,
// and the youngest group is averaged without its first year.
TEST(AgeAtDeath, MissingModelFamilyAndIMRAreRecorded)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    VArray &p = f.ctx.ArrDmgphyPrmtrs.array();
    for (int r = 0; r <= p.ubound(1); ++r) {
        if (p.at({r, 0}).toString() == QLatin1String("B1") && p.at({r, 1}).toDouble() == 2000)
            p.at({r, 2}) = Variant::null();
        if (p.at({r, 0}).toString() == QLatin1String("B2") && p.at({r, 1}).toDouble() == 2001) {
            p.at({r, 2}) = Variant(QStringLiteral(" "));
            p.at({r, 4}) = Variant();
        }
    }
    ASSERT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    EXPECT_TRUE(agd(f.inputs, 0, 0, 4, 1).isNull());
    QStringList missing;
    for (const Entry &e : f.errors.withNumber(inputerr::MissingInput))
        missing << e.description;
    EXPECT_EQ(missing,
              QStringList({"The demographic parameters of B1 lack the model family (CDMdl) (BPU B1, year 2000, table "
                           "DatDmgphyPrmtrs)",
                           "The demographic parameters of B2 lack the model family (CDMdl) (BPU B2, year 2001, table "
                           "DatDmgphyPrmtrs)",
                           "The demographic parameters of B2 lack the infant mortality rate (IMR) (BPU B2, year 2001, "
                           "table DatDmgphyPrmtrs)"}));
}

// No open group is left out for a growth rate outside the rates the open-interval coefficients were fitted on:
// the fitted formula gives its average age at death and the rate is named once for its BPU and year. Only a rate
// no population has is refused.
TEST(AgeAtDeath, GrowthRateOutsideTheFittedRangeIsComputedAndNamedOnce)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    VArray &p = f.ctx.ArrDmgphyPrmtrs.array();
    for (int r = 0; r <= p.ubound(1); ++r) {
        const QString bpu = p.at({r, 0}).toString();
        const double year = p.at({r, 1}).toDouble();
        if (bpu == QLatin1String("B1") && year == 2000)
            p.at({r, 3}) = Variant(0.5);
        if (bpu == QLatin1String("B1") && year == 2001)
            p.at({r, 3}) = Variant(kFittedGrowthRateMax);
        if (bpu == QLatin1String("B2") && year == 2000)
            p.at({r, 3}) = Variant(QStringLiteral("-0.015"));
        if (bpu == QLatin1String("B2") && year == 2001)
            p.at({r, 3}) = Variant(kFittedGrowthRateMin);
    }
    ASSERT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    EXPECT_TRUE(agd(f.inputs, 0, 0, 4, 1).isNull());
    EXPECT_FALSE(agd(f.inputs, 0, 1, 4, 1).isNull());
    EXPECT_FALSE(agd(f.inputs, 1, 0, 4, 1).isNull());
    EXPECT_FALSE(agd(f.inputs, 1, 1, 4, 1).isNull());
    // Just outside the fit: the fitted formula, linear in the rate, continued.
    const double at = agd(f.inputs, 0, 1, 4, 1).toDouble(), atMin = agd(f.inputs, 1, 1, 4, 1).toDouble();
    EXPECT_NE(at, atMin);
    QStringList refused, named;
    for (const Entry &e : f.errors.withNumber(inputerr::OutOfRange))
        refused << e.description;
    for (const Entry &e : f.errors.withNumber(inputerr::OutsideFit))
        named << e.description;
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("The value 0.5 of PGR is outside -0.1 to 0.1 (BPU B1, year 2000"))
        << refused[0].toStdString();
    EXPECT_EQ(named, QStringList({"The population growth rate (PGR) -0.015 of B2 is outside -0.01 to 0.04, the growth "
                                  "rates the open-interval coefficients were fitted on: the open age group's average "
                                  "age at death is estimated with the fitted formula beyond them (BPU B2, year 2000, "
                                  "table DatDmgphyPrmtrs)"}));
}

TEST(AgeAtDeath, EarlyStops)
{
    InputsFixture f;
    f.buildSingleYears();
    EXPECT_FALSE(FnArrAgd(Variant(), f.ctx, f.settings, f.inputs, f.run));
    EXPECT_TRUE(f.messages.boxes.empty());

    f.ctx.ArrDmgphyPrmtrs = Variant();
    ASSERT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    ASSERT_EQ(f.messages.boxes.size(), 1u); // once per run
    EXPECT_EQ(f.messages.boxes[0].text,
              QStringLiteral("Message from AGD procedure : Demographic parameters are not set for the BPUs under S1"));

    f.ctx.VctrYrLst = Variant();
    EXPECT_FALSE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    EXPECT_EQ(f.messages.texts().back(),
              QStringLiteral("The study year for the S1 is not defined. Please fill the study year in the Setup of "
                             "Study menu"));
}
