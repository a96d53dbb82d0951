// The plausible ranges, with where each end comes from.
#include "setup/Bounds.h"
#include "platform/value/Runtime.h"
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Serves as the ceiling for both people and deaths, and multiplied by kMaxAge it gives the
// ResultYears ceiling of 1.3e11, so changing it moves all three.
constexpr double kMaxPopulation = 1e9;

// boundOf indexes this table by the enum's integer value, so the rows must stay in the order of
// Quantity, and a new quantity needs its row at the matching position. Both ends of a range are
// themselves plausible. The source text is shown to the user at the end of a refusal, so it has to
// read on after a colon.
const Bound kBounds[] = {
    // Population
    {0, kMaxPopulation, "people",
     "more than any age-sex group of one population holds: the largest, the men or the women of all ages of India or "
     "China, number about 0.74 billion (UN World Population Prospects 2024)"},
    // Deaths
    {0, kMaxPopulation, "deaths", "more deaths than any age-sex group of one population has people"},
    // DeathRate
    {0, 1, "deaths per person-year", "a rate above 1 leaves no one alive within the year"},
    // GrowthRate
    {-0.1, 0.1, "a year",
     "a population growing or shrinking by a tenth a year: no population's natural increase has passed 0.05 a "
     "year (UN World Population Prospects 2024); enter the rate as a decimal, 0.02 for 2 % a year"},
    // InfantMortality
    {0, 500, "per 1,000 live births",
     "half the births: the highest infant mortality recorded, in 18th- and 19th-century Europe and in the 1950s' "
     "poorest countries, stayed near 250 to 300 per 1,000 (Human Mortality Database; UN World Population Prospects "
     "2024)"},
    // Age
    {0, kMaxAge, "years", "past the oldest recorded lifespan, 122.5 years"},
    // Duration
    {0, kMaxAge, "years", "longer than the oldest recorded lifespan, 122.5 years"},
    // LifeExpectancy
    {kMinLifeExpectancy, kMaxAge, "years",
     "no life lasts past 130 years, and no one alive expects less than half a year"},
    // ResultYears
    {0, kMaxPopulation *kMaxAge, "years",
     "more years than the largest plausible age-sex group (a billion people) could lose or live with disability "
     "with 130 years each"},
    // Incidence
    {0, kMaxIncidence, "new cases per person-year",
     "conditions that recur several times a year (childhood diarrhoea, colds) stay far below it"},
};

} // namespace

const Bound &boundOf(Quantity q)
{
    return kBounds[int(q)];
}

QString boundNumber(double v)
{
    return vb::formatDouble(v);
}

QString boundFault(Quantity q, double v)
{
    const Bound &b = boundOf(q);
    // NaN has to be caught before the range test, since it compares false with both ends and would
    // pass as plausible.
    if (std::isnan(v))
        return QStringLiteral("is not a number");
    if (!std::isfinite(v))
        return QStringLiteral("is not a finite number");
    // The texts go in through one multi-argument call, so a percent sign inside a unit or source
    // is not taken for a placeholder.
    if (v < b.low || v > b.high)
        return QStringLiteral("is outside %1 to %2 %3: %4")
            .arg(boundNumber(b.low), boundNumber(b.high), QLatin1String(b.unit), QLatin1String(b.source));
    return {};
}

// The text is read in the C locale: a point marks the decimals, and group separators as in 1,000
// make it no number, as does empty text.
QString boundFault(Quantity q, const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return QStringLiteral("is not a number");
    // The number is handed back even when the range test below refuses it; text that is no number
    // leaves the caller's variable untouched.
    if (value)
        *value = v;
    return boundFault(q, v);
}

double deathRateHigh(double)
{
    return boundOf(Quantity::DeathRate).high;
}

// Starting at 85, the floor is 1 / (130 - 85) = 0.0222. An age that is negative, the default for
// callers without one, or at least kMaxAge gives 0, that is no floor, which also keeps the divisor
// above zero.
double openDeathRateLow(double from)
{
    return from >= 0 && from < kMaxAge ? 1 / (kMaxAge - from) : 0;
}

QString deathRateFault(double rate, double width, double from)
{
    // Tested before the general range so that an open group gets the message about average years
    // lived; a closed group with the same rate falls through to boundFault. NaN and infinity are
    // left to boundFault too.
    if (width <= 0 && std::isfinite(rate) && rate > deathRateHigh(width))
        return QStringLiteral("is above %1 in the open age group: those in it would live 1 / rate = %2 years on "
                              "average, less than the oldest of any population expect (about 1.5 years at age 100)")
            .arg(boundNumber(deathRateHigh(width)), QString::number(1 / rate, 'g', 4));
    if (const QString f = boundFault(Quantity::DeathRate, rate); !f.isEmpty())
        return f;
    // Reached only with a rate from 0 to 1. The default age of -1 skips the floor, so a rate of 0
    // then passes.
    if (width <= 0 && from >= 0) {
        // What a life table closed there needs; the advice is what makes such a group usable.
        static const QString advice = QStringLiteral(
            ": close the life table at a lower age, or pool years or areas so that the group has deaths");
        // Zero gets its own message because the one below divides by the rate.
        if (rate == 0)
            return QStringLiteral("is 0 in the open age group, whose life expectancy would have no end") + advice;
        // For a group starting at 85, a rate of 0.02 means 50 years on average, to age 135, and is
        // refused; 0.025 means 40 years, to 125, and passes.
        if (rate < openDeathRateLow(from))
            return QStringLiteral("is below %1 in the open age group starting at %2: those in it would live 1 / rate "
                                  "= %3 years on average, past age %4")
                       .arg(QString::number(openDeathRateLow(from), 'g', 6), boundNumber(from),
                            QString::number(1 / rate, 'g', 4), boundNumber(kMaxAge))
                   + advice;
    }
    return {};
}

QString lifeExpectancyFault(double e, double x)
{
    if (std::isnan(e) || !std::isfinite(e))
        return boundFault(Quantity::LifeExpectancy, e);
    if (e < kMinLifeExpectancy)
        return QStringLiteral("at age %1 is below %2 years, less than anyone alive can expect")
            .arg(boundNumber(x), boundNumber(kMinLifeExpectancy));
    // The ceiling falls with age: at 80 an expectancy of 50 passes and 51 is refused.
    if (x + e > kMaxAge)
        return QStringLiteral("at age %1 reaches past age %2: age plus life expectancy may be at most %2")
            .arg(boundNumber(x), boundNumber(kMaxAge));
    return {};
}

// At age 50 this gives 50 / 6 = 8.33 years. From age 97 on, the sixth is no more than half a year
// and kMinLifeExpectancy takes over.
double standardLifeExpectancyLow(double x)
{
    return std::max(kMinLifeExpectancy, (kStandardTableLastAge - x) / 6);
}

// The age reached in total may rise by a tenth of x: at age 50 it is 105, which leaves 55 years.
double standardLifeExpectancyHigh(double x)
{
    return kStandardTableLastAge + x / 10 - x;
}

QString standardLifeExpectancyFault(double e, double x)
{
    // Runs first because NaN would slip through the band comparison below.
    if (const QString f = lifeExpectancyFault(e, x); !f.isEmpty())
        return f;
    const double low = standardLifeExpectancyLow(x), high = standardLifeExpectancyHigh(x);
    if (e < low || e > high)
        return QStringLiteral("at age %1 is outside %2 to %3 years, the band of a standard life table: above it "
                              "lies more than the longest-lived population projected (e0 91.94 in 2050), below it "
                              "less than the highest-mortality populations expect")
            .arg(boundNumber(x), QString::number(low, 'g', 4), QString::number(high, 'g', 4));
    return {};
}

namespace {

// The years a group spans: an open one to the last age of the standard tables (fewer than one in a thousand live
// past it), and at least five.
double groupYears(double from, double to)
{
    // The five-year minimum applies to open groups only: 85 and over spans 15 years and 97 and
    // over spans 5, while a closed group from 0 to 1 keeps its width of 1.
    return to > from ? to - from : std::max(kStandardTableLastAge - from, 5.0);
}

} // namespace

double groupCountHigh(double from, double to)
{
    return groupYears(from, to) * kMaxPeoplePerYearOfAge;
}

double groupResultHigh(double from, double to)
{
    // Ages 0 to 5 give 75 million people times 130 years, 9.75e9; the cap matters for very wide
    // groups, such as 0 to 100, where the product would be 1.95e11. A negative starting age counts
    // as 0, so no one is credited with more than kMaxAge years.
    return std::min(boundOf(Quantity::ResultYears).high, groupCountHigh(from, to) * (kMaxAge - std::max(from, 0.0)));
}

QString groupCountFault(Quantity q, double v, double from, double to)
{
    // The quantity's own range goes first, so the width test below sees a finite number and the
    // lower of the two ceilings decides.
    if (const QString f = boundFault(q, v); !f.isEmpty())
        return f;
    const double high = groupCountHigh(from, to);
    if (v > high)
        return QStringLiteral("is above %1 %2, more than a group %3 years wide holds: no population has had more "
                              "than about 14 million people of one sex in one year of age (UN World Population "
                              "Prospects 2024)")
            .arg(boundNumber(high), QLatin1String(boundOf(q).unit), boundNumber(groupYears(from, to)));
    return {};
}

double groupEpisodeHigh(double from, double to)
{
    return groupCountHigh(from, to) * kMaxIncidence;
}

QString groupEpisodeFault(double v, double from, double to)
{
    // The Incidence range is borrowed only for its wording on NaN and infinity; its ceiling of 100
    // is a rate per person and would be wrong for a count of episodes.
    if (std::isnan(v) || !std::isfinite(v))
        return boundFault(Quantity::Incidence, v);
    if (v < 0)
        return QStringLiteral("is below 0 episodes");
    const double high = groupEpisodeHigh(from, to);
    if (v > high)
        return QStringLiteral("is above %1 episodes, more than a group %2 years wide has in a year: at most %3 "
                              "people of one sex in each year of age, with %4 new cases per person-year each (%5)")
            .arg(boundNumber(high), boundNumber(groupYears(from, to)), boundNumber(kMaxPeoplePerYearOfAge),
                 boundNumber(kMaxIncidence), QLatin1String(boundOf(Quantity::Incidence).source));
    return {};
}

QString onsetDurationFault(double onset, double duration)
{
    // Only the sum is tested, so 60 plus 70 passes and 60 plus 71 is refused. NaN compares false
    // and returns empty here, so each value needs its own boundFault check.
    if (onset + duration > kMaxAge)
        return QStringLiteral("ends at age %1, past age %2: onset plus duration may be at most %2")
            .arg(boundNumber(onset + duration), boundNumber(kMaxAge));
    return {};
}

// Beta 0.04 peaks at age 25, where C 0.1658 gives 0.1658 x 25 x e^-1 = 1.52. Beta 0.005 would peak
// at 200, so age 130 is used. With Beta 0 the weight grows with age throughout, and the last age
// is taken without dividing by zero.
double largestAgeWeight(double beta, double C)
{
    // C x e^(-Beta x) peaks at x = 1 / Beta; a later peak lies past every life.
    const double x = beta > 0 ? std::min(1 / beta, kMaxAge) : kMaxAge;
    return C * x * std::exp(-beta * x);
}

QString ageWeightFault(double K, double beta, double C)
{
    // With K 0 every year counts as 1, so Beta and C have no effect and are not judged.
    if (!(K > 0))
        return {};
    // K of the weighted years and 1 - K of the unweighted ones.
    const double w = K * largestAgeWeight(beta, C) + (1 - K);
    // With K 0.5 the standard Beta and C give 0.5 x 1.52 + 0.5 = 1.26, inside the limits.
    if (w < kMinAgeWeight)
        return QStringLiteral("Beta %1 and C %2 with K %3 weigh a year of life at most %4 times: the largest age "
                              "weight must be at least %5, or the weighted years vanish (the standard set, Beta 0.04 "
                              "and C 0.1658 with K 1, weighs up to 1.52)")
            .arg(boundNumber(beta), boundNumber(C), boundNumber(K), QString::number(w, 'g', 4),
                 boundNumber(kMinAgeWeight));
    // Written as a negation so that a NaN weight, which passes the test above, is refused here.
    if (!(w <= kMaxAgeWeight))
        return QStringLiteral("Beta %1 and C %2 with K %3 weigh a year of life up to %4 times: the largest age weight "
                              "may be at most %5 (the standard set, Beta 0.04 and C 0.1658 with K 1, weighs at most "
                              "1.52)")
            .arg(boundNumber(beta), boundNumber(C), boundNumber(K), QString::number(w, 'g', 4),
                 boundNumber(kMaxAgeWeight));
    return {};
}

} // namespace vorn
