/*
 * Checks the typed inputs for ages at death in open age intervals and then works out one value per
 * listed interval start. Inputs stay text throughout: the check parses them only to judge them,
 * and the calculation converts them again with Val and CInt without testing them. Inputs should
 * therefore pass checkOpenIntervalInputs before they reach deathsRatio or openIntervalResults.
 */
#include "demography/OpenInterval.h"
#include "compinputs/AgeAtDeath.h"
#include "platform/value/Runtime.h"
#include <cmath>

namespace vorn::demog {

using vb::Variant;

namespace {

// Text that parses to an infinite value or NaN is refused as well.
bool number(const QString &s, double &v)
{
    return vb::parseNumber(s.trimmed(), v) && std::isfinite(v);
}

} // namespace

// Accepts 45, 50 and so on up to 85, so 47 and 90 fail. The comparison is by value, and exact
// equality is sound because small whole numbers are exact in a double.
bool isOpenIntervalStart(const QString &text)
{
    double v = 0;
    if (!number(text, v))
        return false;
    for (int a = 45; a <= 85; a += 5)
        if (v == a)
            return true;
    return false;
}

// Returns the first fault only, with the field and, for the grid, the 1-based row; the row is 0
// for the other fields. Later tests rely on earlier ones having passed, so their order matters.
OpenIntervalCheck checkOpenIntervalInputs(const OpenIntervalInputs &in)
{
    if (in.family.trimmed().isEmpty())
        return {QStringLiteral("family"), 0, QStringLiteral("Enter Coal and Demeney Family of Life Tables.")};
    if (modelFamilyLetter(in.family).isEmpty())
        return {QStringLiteral("family"), 0,
                QStringLiteral("The Coal and Demeney Family of Life Tables \"%1\" is unknown: it is %2.")
                    .arg(in.family.trimmed(), QLatin1String(kModelFamilies))};
    // Only rates no population has are refused, naming the typed text; outside the fitted range the results say
    // so.
    if (const QString pgr = in.growthRate.trimmed(); !pgr.isEmpty()) {
        double v = 0;
        // Parsed without the finite test of number(), so every numeric value is left to boundFault
        // to judge. Typing abc gives "Enter numeric value: the growth rate abc is not a number."
        const bool numeric = vb::parseNumber(pgr, v);
        const QString why = numeric ? boundFault(Quantity::GrowthRate, v) : QStringLiteral("is not a number");
        if (!why.isEmpty())
            return {QStringLiteral("pgr"), 0,
                    (numeric ? QStringLiteral("The") : QStringLiteral("Enter numeric value: the"))
                        + QStringLiteral(" growth rate %1 ").arg(pgr) + why + QStringLiteral(".")};
    }
    double d10 = 0, d45 = 0;
    const bool has10 = !in.deathsAbove10.trimmed().isEmpty();
    const bool has45 = !in.deathsAbove45.trimmed().isEmpty();
    // Each parsed figure is written through its pointer. A blank leaves 0 behind, which is why
    // has10 and has45 are kept to tell a blank from a typed 0.
    for (auto [field, text, out] : {std::tuple{QStringLiteral("d10"), in.deathsAbove10, &d10},
                                    std::tuple{QStringLiteral("d45"), in.deathsAbove45, &d45}}) {
        if (text.trimmed().isEmpty())
            continue;
        // Tested before parsing, so 12.0 is refused too.
        if (text.contains(QLatin1Char('.')))
            return {field, 0, QStringLiteral("No of Deaths should be an integer value")};
        if (!number(text, *out))
            return {field, 0, QStringLiteral("Enter Numeric Value")};
        if (*out < 0)
            return {field, 0, QStringLiteral("The number of deaths cannot be negative.")};
    }
    // Past this point has10 implies has45, so the next two tests ask only for has10.
    if (has10 != has45)
        return {has10 ? QStringLiteral("d45") : QStringLiteral("d10"), 0,
                QStringLiteral("Enter both the deaths above 10 and the deaths above 45, or neither.")};
    // Deaths above 10 are the divisor in deathsRatio. Negative figures were refused above, so
    // comparing with 0 is enough.
    if (has10 && d10 == 0)
        return {QStringLiteral("d10"), 0, QStringLiteral("Deaths above 10 should be more than 0.")};
    if (has10 && d45 > d10)
        return {QStringLiteral("d45"), 0, QStringLiteral("Deaths above 45 should be less than Deaths above 10")};
    bool any = false;
    for (int i = 0; i < in.starts.size(); ++i) {
        const QString s = in.starts[i].trimmed();
        if (s.isEmpty())
            continue;
        any = true;
        if (!isOpenIntervalStart(s))
            return {QStringLiteral("grid"), i + 1,
                    QStringLiteral("Age Intervals should be 45,50,55,60,65,70,75,80,85")};
        // Only earlier rows are compared, so the later one of a pair is reported: 60 in rows 1 and
        // 3 names row 3.
        for (int j = 0; j < i; ++j)
            if (in.starts[j].trimmed() == s)
                return {QStringLiteral("grid"), i + 1, QStringLiteral("Boai already exist")};
    }
    if (!any)
        return {QStringLiteral("grid"), 1, QStringLiteral("Enter the Open Age Intervals between 45-95")};
    return {};
}

// Deaths of 400 above 10 and 300 above 45 give 0.75. Null means that a figure is blank, and
// openIntervalResults relies on that to ask for the deaths.
Variant deathsRatio(const OpenIntervalInputs &in)
{
    if (in.deathsAbove10.trimmed().isEmpty() || in.deathsAbove45.trimmed().isEmpty())
        return Variant::null();
    return Variant(vb::Val(in.deathsAbove45) / vb::Val(in.deathsAbove10));
}

OpenIntervalResults openIntervalResults(const Variant &ArrOAIGD, const OpenIntervalInputs &in)
{
    // A blank growth rate becomes Null and so stays distinct from a typed 0.
    const Variant pgr = in.growthRate.trimmed().isEmpty() ? Variant::null() : Variant(vb::Val(in.growthRate));
    const Variant ratio = deathsRatio(in);
    OpenIntervalResults out;
    QStringList notPositive;
    bool needDeaths = false;
    for (const QString &s : in.starts) {
        if (s.trimmed().isEmpty()) {
            // A blank row still gets an Empty value, which keeps values and starts aligned by
            // index.
            out.values.emplace_back();
            continue;
        }
        Variant v = FnOIAGD(ArrOAIGD, modelFamilyLetter(in.family), vb::CInt(Variant(s.trimmed())), pgr, ratio);
        // A figure obtained without a deaths ratio is discarded, and the user is asked for the
        // deaths instead.
        if (!v.isEmpty() && !v.isNull() && ratio.isNull()) {
            needDeaths = true;
            // The negated comparison also catches NaN, which a test for zero or less would let
            // through.
            v = Variant();
        } else if (!v.isEmpty() && !v.isNull() && !(v.toDouble() > 0)) {
            notPositive << s.trimmed();
            v = Variant();
        }
        out.values.push_back(v);
    }
    // Only one message is given: missing deaths come first, then starts without a positive age,
    // then a growth rate outside the fitted range. The last leaves the values in place.
    if (needDeaths)
        out.message = QStringLiteral("The age at death in an open interval is estimated from the deaths above 10 and "
                                     "the deaths above 45: please enter both.");
    else if (!notPositive.isEmpty())
        out.message = QStringLiteral("The growth rate %1 gives no age at death beyond BOAI %2: please check it.")
                          .arg(in.growthRate.trimmed(), notPositive.join(QStringLiteral(", ")));
    else if (pgr.isNumberType() && !(pgr.toDouble() >= kFittedGrowthRateMin && pgr.toDouble() <= kFittedGrowthRateMax))
        out.message = QStringLiteral("The growth rate %1 is outside %2 to %3, the growth rates the open-interval "
                                     "coefficients were fitted on: the ages at death are those of the fitted "
                                     "formula beyond them.")
                          .arg(in.growthRate.trimmed(), boundNumber(kFittedGrowthRateMin),
                               boundNumber(kFittedGrowthRateMax));
    return out;
}

} // namespace vorn::demog
