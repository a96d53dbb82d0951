// The one table of plausible ranges: hostile values of every quantity (at, just past and far past each end; 0,
// negative, NaN, the infinities, text) are refused with a reason, values inside pass.
#include "setup/Bounds.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace vorn;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(Bounds, HostileValuesOfEveryQuantityAreRefused)
{
    const Quantity all[] = {Quantity::Population, Quantity::Deaths,          Quantity::DeathRate,
                            Quantity::GrowthRate, Quantity::InfantMortality, Quantity::Age,
                            Quantity::Duration,   Quantity::LifeExpectancy,  Quantity::ResultYears,
                            Quantity::Incidence};
    for (Quantity q : all) {
        const Bound &b = boundOf(q);
        SCOPED_TRACE(b.source);
        const double span = b.high - b.low;
        // At each end: taken.
        EXPECT_EQ(boundFault(q, b.low), QString());
        EXPECT_EQ(boundFault(q, b.high), QString());
        // Just past and far past each end, NaN and the infinities: refused, naming the range and why.
        for (double v :
             {b.low - span * 1e-9, b.low - span * 1e6, b.high + span * 1e-9, b.high * 1e20 + 1, kNaN, kInf, -kInf}) {
            const QString why = boundFault(q, v);
            EXPECT_FALSE(why.isEmpty()) << v;
        }
        EXPECT_TRUE(boundFault(q, b.high * 2).contains(QLatin1String(b.source)));
        // Text: a number with spaces around it is that number; anything else is refused.
        double v = 0;
        EXPECT_EQ(boundFault(q, QStringLiteral("  %1  ").arg(boundNumber(b.high)), &v), QString());
        EXPECT_EQ(v, b.high);
        for (const char *text : {"", "abc", "1e", "12,5", "--1"})
            EXPECT_EQ(boundFault(q, QString::fromLatin1(text)), QStringLiteral("is not a number")) << text;
    }
    // The counts start at 0: a negative count is refused, 0 is taken.
    EXPECT_FALSE(boundFault(Quantity::Population, -1).isEmpty());
    EXPECT_EQ(boundFault(Quantity::Population, 0), QString());
    // The values the issue found running complete are refused.
    for (double pop : {1e30, 3.3e38})
        EXPECT_FALSE(boundFault(Quantity::Population, pop).isEmpty());
    EXPECT_FALSE(boundFault(Quantity::Duration, 1e6).isEmpty());
    EXPECT_FALSE(boundFault(Quantity::Deaths, 1e40).isEmpty());
    EXPECT_FALSE(boundFault(Quantity::ResultYears, 5e11).isEmpty());
}

TEST(Bounds, OneRuleForADeathRateWhateverTheGroup)
{
    struct Case {
        double rate, width;
        bool taken;
    } cases[] = {
        // A closed group's rate where a life table's q would reach 1 is real at the oldest ages (the life table
        // takes the constant hazard there): only above 1 is a rate refused.
        {0, 5, true},    {0.39, 5, true},  {0.424, 5, true}, {0.9, 5, true},   {0.2, 10, true},    {1, 5, true},
        {1, 1, true},    {1.01, 1, false}, {3, 5, false},    {3, 1, false},    {-0.001, 5, false}, {1, 0, true},
        {1.5, 0, false}, {0, 0, true},     {kNaN, 5, false}, {kInf, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(deathRateFault(c.rate, c.width).isEmpty(), c.taken) << c.rate << " in " << c.width;
    EXPECT_EQ(deathRateHigh(5), 1);
    EXPECT_EQ(deathRateHigh(0), 1);
    // The open group's floor only where the rate closes a life table (its first age given), with what to do.
    EXPECT_EQ(deathRateFault(0, 0), QString());
    EXPECT_EQ(deathRateFault(1e-12, 0), QString());
    EXPECT_EQ(deathRateFault(0, 0, 85),
              "is 0 in the open age group, whose life expectancy would have no end: close the life table at a lower "
              "age, or pool years or areas so that the group has deaths");
    EXPECT_TRUE(deathRateFault(1e-12, 0, 85).startsWith("is below 0.0222222 in the open age group starting at 85"));
    EXPECT_TRUE(deathRateFault(1.5, 0, -1).startsWith("is above 1 in the open age group"));
}

TEST(Bounds, LifeExpectancyHasAFloorAndACeiling)
{
    struct Case {
        double e, x;
        bool taken;
    } cases[] = {
        {0.5, 0, true},  {0.01, 0, false},   {1e-9, 0, false},     {0, 50, false},   {-1, 0, false},   {130, 0, true},
        {30, 100, true}, {30.5, 100, false}, {1.64e10, 85, false}, {kNaN, 0, false}, {kInf, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lifeExpectancyFault(c.e, c.x).isEmpty(), c.taken) << c.e << " at " << c.x;
}

TEST(Bounds, AgeWeightsAreBoundJointly)
{
    // The standard set weighs at most 1.52 (at age 25); the set of the issue weighs a year up to 228 times.
    EXPECT_NEAR(largestAgeWeight(0.04, 0.1658), 0.1658 / (0.04 * std::exp(1.0)), 1e-12);
    EXPECT_EQ(ageWeightFault(1, 0.04, 0.1658), QString());
    const QString why = ageWeightFault(1, 0.001, 2);
    EXPECT_TRUE(why.contains(QLatin1String("Beta 0.001 and C 2 with K 1 weigh a year of life up to 228")))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String("at most 3"))) << why.toStdString();
    // Without age weighting Beta and C weigh nothing.
    EXPECT_EQ(ageWeightFault(0, 0.001, 2), QString());
    // K weighs the weighted years: Beta 0.1 and C 2 peak at 7.36, a quarter of which with 3/4 unweighted is 2.59.
    EXPECT_FALSE(ageWeightFault(1, 0.1, 2).isEmpty());
    EXPECT_EQ(ageWeightFault(0.25, 0.1, 2), QString());
}

// Floors beside the ceilings, with the figures that passed before: weights that vanish, a standard table outside
// the band of any standard, more people in a group than its years of age can hold, an impossible infant mortality,
// an age at death past the standard tables.
TEST(Bounds, FloorsBesideTheCeilings)
{
    EXPECT_FALSE(ageWeightFault(1, 0.04, 1e-6).isEmpty()); // a unit's YLL 0.194 years where the standard gives 68,760
    EXPECT_FALSE(ageWeightFault(1, 0.1, 0.001).isEmpty());
    EXPECT_EQ(ageWeightFault(0.5, 0.04, 1e-6), QString()); // half of every year unweighted
    EXPECT_EQ(ageWeightFault(1, 0.04, kMinAgeWeight * 0.04 * std::exp(1.0) * 1.000001), QString());

    struct Case {
        double e, x;
        bool taken;
    } band[] = {
        {80, 0, true},   {91.94, 0, true}, {100, 0, true},   {100.01, 0, false}, {130, 0, false},
        {0.5, 0, false}, {8.25, 0, false}, {16.7, 0, true},  {2.79, 99, true},   {10, 99, true},
        {0.5, 99, true}, {8.3, 50, false}, {8.34, 50, true}, {56, 50, false},
    };
    for (const Case &c : band)
        EXPECT_EQ(standardLifeExpectancyFault(c.e, c.x).isEmpty(), c.taken) << c.e << " at " << c.x;
    // A made table is not a standard: any population's expectancies pass the general bound.
    EXPECT_EQ(lifeExpectancyFault(8.25, 0), QString());

    EXPECT_EQ(groupCountFault(Quantity::Population, 7.5e7, 0, 5), QString());
    const QString five = groupCountFault(Quantity::Population, 1e9, 0, 5);
    EXPECT_TRUE(five.startsWith("is above 75000000 people, more than a group 5 years wide holds"))
        << five.toStdString();
    EXPECT_FALSE(groupCountFault(Quantity::Deaths, 1e9, 60, -1).isEmpty());    // 60+: 40 years, 600 million
    EXPECT_EQ(groupCountFault(Quantity::Population, 7.4e8, 0, -1), QString()); // a nation's one sex in one group
    EXPECT_FALSE(groupCountFault(Quantity::Population, -1, 0, 5).isEmpty());

    EXPECT_FALSE(boundFault(Quantity::InfantMortality, 999).isEmpty());
    EXPECT_EQ(boundFault(Quantity::InfantMortality, 300), QString());

    // Incident episodes are not people: a populous country's childhood diarrhoea, 120 million episodes in F0-4,
    // is about 1.6 a child a year.
    EXPECT_EQ(groupEpisodeFault(1.2e8, 0, 5), QString());
    EXPECT_EQ(groupEpisodeFault(7.5e9, 0, 5), QString());
    EXPECT_TRUE(groupEpisodeFault(7.6e9, 0, 5)
                    .startsWith("is above 7500000000 episodes, more than a group 5 years "
                                "wide has in a year"));
    EXPECT_FALSE(groupEpisodeFault(-1, 0, 5).isEmpty());
    EXPECT_FALSE(groupEpisodeFault(kNaN, 0, 5).isEmpty());
}

TEST(Bounds, OnsetAndDurationEndWithinALife)
{
    EXPECT_EQ(onsetDurationFault(1, 129), QString());
    EXPECT_FALSE(onsetDurationFault(1, 150).isEmpty());
    EXPECT_FALSE(onsetDurationFault(100, 31).isEmpty());
}
