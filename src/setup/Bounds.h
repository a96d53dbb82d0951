// Bounds: the one table of plausible ranges per quantity. Every road a value enters by (the input sheets, the
// imports, the setup file, the calculators, the DALY run, DALE, the life-table tool, the stored-results loader)
// asks it, so a value one road refuses no other road takes.
#pragma once
#include <QString>

namespace vorn {

enum class Quantity {
    Population,      // people in one age-sex group of one population unit
    Deaths,          // deaths in one age-sex group
    DeathRate,       // deaths per person-year (its upper end depends on the group's width: deathRateFault)
    GrowthRate,      // a population's annual growth rate
    InfantMortality, // deaths in the first year per 1,000 live births
    Age,             // an age, an age at onset or at prevalence, in years
    Duration,        // a duration of disability, in years
    LifeExpectancy,  // e(x), in years (its ceiling depends on the age: lifeExpectancyFault)
    ResultYears,     // one result cell (YLL, YLD or DALY of a group), in years
    Incidence,       // new cases per person-year
};

struct Bound {
    double low;
    double high;
    const char *unit;   // "people", "years", ...
    const char *source; // why the ends lie where they do
};

// No one lives past this age: the oldest recorded lifespan is 122.5 years.
inline constexpr double kMaxAge = 130;
// The most new cases per person-year of any condition.
inline constexpr double kMaxIncidence = 100;
// The least life expectancy a table may hold (made, or read as a standard table below its last age): with death
// rates of at most 1 per person-year no one alive expects less than about a year.
inline constexpr double kMinLifeExpectancy = 0.5;
// The growth rates the open-interval coefficients were fitted on; outside them the fitted formula is used and the
// rate is named once.
inline constexpr double kFittedGrowthRateMin = -0.01;
inline constexpr double kFittedGrowthRateMax = 0.04;
// The largest weight a DAP set may give a year of life (K C x e^(-Beta x) + 1 - K, x from 0 to kMaxAge): about
// twice that of the standard set (K 1, Beta 0.04, C 0.1658: 1.52 at age 25).
inline constexpr double kMaxAgeWeight = 3;
// The least that largest weight may be: below it the weights vanish (C 1e-6 gives a unit's YLL 0.194 years
// where the standard set gives 68,760). About a third of the standard set's 1.52: the year weighed most counts at
// least half an unweighted year.
inline constexpr double kMinAgeWeight = 0.5;
// The last age of every standard life table: no expectancy is known past it.
inline constexpr double kStandardTableLastAge = 100;
// The most people of one sex one year of age holds in any population: the largest single-year cohorts ever
// counted, China's of the early 1960s and India's of the 2000s, hold about 14 million of each sex (UN World
// Population Prospects 2024), so no five-year group has held more than about 70 million.
inline constexpr double kMaxPeoplePerYearOfAge = 15e6;

// A DAP set's entry ranges (kernel/DapEntry.h checks a set by them). The formulas themselves take any r of [0, 1)
// and any Beta of [0, 1); the entry ranges are those where the formulas' results still mean what burden studies
// use them for: discount rates of 0 to 10% a year, an age weight C x e^(-Beta x) peaking from age 10 (Beta 0.1)
// on, and C no larger than what makes such a weight add up to the unweighted years (about 1 for Beta 0.1; the
// standard set has Beta 0.04 and C 0.1658). Read by the DAP grids of the study setup, the calculators and the DALY
// computation.
inline constexpr double kDapMaxDiscountRate = 0.1; // r from 0 to this
inline constexpr double kDapMaxBeta = 0.1;         // Beta above 0, at most this
inline constexpr double kDapMaxC = 2;              // C above 0, at most this
// The starting ages the open-interval tool takes (demography/OpenInterval.h): the open-interval coefficients are
// fitted for open age groups starting at 45 to 85 in steps of five, and the tool's start cells take 45 to 95.
inline constexpr double kLowestOpenInterval = 45;
inline constexpr double kHighestOpenInterval = 95;

const Bound &boundOf(Quantity q);

// "1E+30": a value as the refusals show it.
QString boundNumber(double v);

// Why v is not a plausible value of q, as the end of a sentence that names it ("is above 1E+09, more people than
// ..."); empty when it is plausible. NaN and the infinities are never plausible.
QString boundFault(Quantity q, double v);

// A text as a plausible value: the number it is wholly (spaces around it allowed), or why not ("is not a number").
QString boundFault(Quantity q, const QString &text, double *value = nullptr);

// The most a death rate may be: 1 per person-year in every group (`width` years wide, 0 or less for the open
// group), read by the DALY run, DALE, the Life Table tool and the sheets that store rates. A closed group has no
// lower ceiling: where a life-table method's probability of dying would pass 1 the group takes the constant-hazard
// q = 1 - exp(-n m) (lifetable/LifeTable.h), and the run's YLL only multiplies the rate by the people.
double deathRateHigh(double width);
// The open group's floor, only where the rate closes a life table (DALE, the Life Table tool, the life-table
// engine; they pass `from`, the group's first age, 0 or more): the rate is above 0 and at least
// 1 / (kMaxAge - from), since its survivors live 1 / rate years on average and no one lives past kMaxAge. The
// DALY run and the rate sheets pass no age: no deaths there give no YLL, and the open group's age at death comes
// from its own formula.
double openDeathRateLow(double from);
QString deathRateFault(double rate, double width, double from = -1);

// A life expectancy at age x, made or read: at least kMinLifeExpectancy, and x + e at most kMaxAge.
QString lifeExpectancyFault(double e, double x);

// A standard life table's expectancy at age x (below kStandardTableLastAge): lifeExpectancyFault, and within
// the band of a standard: x + e(x) at most 100 + x / 10 (e0 100, e(100) 10; the frontier projected for 2050 has
// e0 91.94 and e(100) 2.79, and no population has reached e0 90) and e(x) at least (100 - x) / 6 (e0 16.7,
// e(50) 8.3; the highest-mortality model tables, e0 20, stay above it).
double standardLifeExpectancyLow(double x);
double standardLifeExpectancyHigh(double x);
QString standardLifeExpectancyFault(double e, double x);

// The most people (or deaths, or cases) one age-sex group of one population holds: kMaxPeoplePerYearOfAge for each
// year of its width, from `from` to `to` (an open group, `to` not above `from`, to kStandardTableLastAge; at least
// five years), and never more than boundOf(q). Why v is more, or outside boundOf(q); empty when it is plausible.
double groupCountHigh(double from, double to);
QString groupCountFault(Quantity q, double v, double from, double to);

// The most years one result cell (YLL, YLD or DALY) of an age-sex group can hold: the most people the group holds
// (groupCountHigh) times the years a life starting the group can have left (kMaxAge - from), never more than
// boundOf(ResultYears). Read by the stored-results loader, label by label.
double groupResultHigh(double from, double to);

// The most incident episodes one age-sex group has in a year: kMaxIncidence per person-year for each of the most
// people it holds (groupCountHigh). Episodes are not people: childhood diarrhoea recurs several times a year. Why
// v is more, below 0 or no number; empty when it is plausible. Read by the IYLD calculator's incident cases.
double groupEpisodeHigh(double from, double to);
QString groupEpisodeFault(double v, double from, double to);

// An onset age and a duration together: the disability ends by kMaxAge.
QString onsetDurationFault(double onset, double duration);

// The largest age weight C x e^(-Beta x) over ages 0 to kMaxAge, and why a set's weights are refused (K above 0
// and the largest weight a year gets, K times that plus 1 - K, above kMaxAgeWeight or below kMinAgeWeight); empty
// when they pass.
double largestAgeWeight(double beta, double C);
QString ageWeightFault(double K, double beta, double C);

} // namespace vorn
