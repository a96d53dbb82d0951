/*
 * Works out the average age at death of every age-sex group, for each study year and BPU, from
 * deaths by single year of age. FnArrAgd checks the study's lists, has the group labels built,
 * looks up the demographic parameters of each pair and lets AGD fill one table per pair, which it
 * copies into a six-dimensional array on the inputs. AGD takes a closed group's age as a mean
 * weighted by deaths, and an open group's as its starting age plus an estimate from fitted
 * coefficients. A value that cannot be worked out is stored as null; gaps in the input are
 * recorded in the run's error sink, while conditions that end the run are notified as messages.
 */
#include "compinputs/AgeAtDeath.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/InputDetail.h"
#include <cmath>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;

namespace {

const QString kSource = QStringLiteral("FnArrAgd");

int sexColumn(const QString &sex, bool withPersons)
{
    // Gives the column of a sex in the last dimension of the single-year deaths, in either letter
    // case. Persons (P) are accepted for the closed groups' mean, whereas the death ratio is asked
    // for F and M alone.
    const QString s = sex.toUpper();
    if (s == QLatin1String("F"))
        return 2;
    if (s == QLatin1String("M"))
        return 3;
    if (withPersons && s == QLatin1String("P"))
        return 4;
    return 0;
}

// Without a model family (or growth rate) the open age group has no average age at death, without an IMR the
// first year of life drops out of the youngest group's: the results would quietly lack them.
void recordMissingParameters(const DemographicParameters &p, const QString &bpu, const QString &where,
                             vb::ErrorSink *errors)
{
    // The entries refer to the values inside p without copying them; p may be a temporary of the
    // caller, which lives until this call returns.
    const struct {
        const Variant &value;
        const char *what;
    } needed[] = {
        {p.CDMdl, "the model family (CDMdl)"},
        {p.PGR, "the population growth rate (PGR)"},
        {p.IMR, "the infant mortality rate (IMR)"},
    };
    // Null, empty and blank text all count as missing, and each gap gets an error of its own: a
    // row with a blank IMR and a null PGR records two.
    for (const auto &n : needed)
        if (n.value.isNull() || n.value.isEmpty() || (n.value.isString() && n.value.toString().trimmed().isEmpty()))
            recordInputError(errors, inputerr::MissingInput,
                             QStringLiteral("The demographic parameters of %1 lack %2").arg(bpu, QLatin1String(n.what))
                                 + where,
                             kSource);
}

// The demographic parameters of one BPU and year: the first row of the BPU (trimmed id, exact) for that year.
DemographicParameters parametersFor(const VArray &rows, const QString &bpu, const Variant &year, const QString &where,
                                    vb::ErrorSink *errors, bool &found)
{
    DemographicParameters p;
    found = false;
    const double y = year.toDouble();
    for (int r = rows.lbound(1); r <= rows.ubound(1); ++r) {
        if (textOf(rows.at({r, 0})).trimmed() != bpu)
            continue;
        // The year is tested for null and empty before it is converted, so a row without a year is
        // passed over and cannot match as year 0.
        const Variant &ry = rows.at({r, 1});
        if (ry.isNull() || ry.isEmpty() || ry.toDouble() != y)
            continue;
        found = true;
        // The raw cells are tested here, before checkedValue handles them, so a gap is reported as
        // a missing input under its own name.
        recordMissingParameters(DemographicParameters{rows.at({r, 2}), rows.at({r, 3}), rows.at({r, 4})}, bpu, where,
                                errors);
        // Empty becomes null here and for the two rates below, so that for a row that was found
        // AGD and FnGetAx can recognise a missing value by isNull alone.
        p.CDMdl = rows.at({r, 2}).isEmpty() ? Variant::null() : rows.at({r, 2});
        p.PGR = checkedValue(rows.at({r, 3}), Quantity::GrowthRate, QStringLiteral("PGR"), where, errors, kSource);
        // Outside the rates the coefficients were fitted on the fitted formula (linear in the rate) still gives
        // the estimate; the rate is named, once for the BPU and year.
        if (p.PGR.isNumberType()
            && !(p.PGR.toDouble() >= kFittedGrowthRateMin && p.PGR.toDouble() <= kFittedGrowthRateMax))
            recordInputError(errors, inputerr::OutsideFit,
                             QStringLiteral("The population growth rate (PGR) %1 of %2 is outside %3 to %4, the "
                                            "growth rates the open-interval coefficients were fitted on: the open "
                                            "age group's average age at death is estimated with the fitted formula "
                                            "beyond them")
                                     .arg(vb::CStr(p.PGR), bpu, boundNumber(kFittedGrowthRateMin),
                                          boundNumber(kFittedGrowthRateMax))
                                 + where,
                             kSource);
        p.IMR = checkedValue(rows.at({r, 4}), Quantity::InfantMortality, QStringLiteral("IMR"), where, errors, kSource);
        if (p.PGR.isEmpty())
            p.PGR = Variant::null();
        if (p.IMR.isEmpty())
            p.IMR = Variant::null();
        break;
    }
    return p;
}

} // namespace

// Gives the part of the year that those who die at this age live on average after their birthday.
// In the first year of life it depends on the IMR: below 20 it is 0.09, up to and including 40 it
// is 0.15, up to and including 60 it is 0.23, above that 0.30. An IMR of 35 thus gives 0.15. Later
// ages do not need the IMR, and a negative age gives an empty value.
Variant FnGetAx(int age, const Variant &IMR)
{
    if (age == 0) {
        if (IMR.isNull())
            return Variant::null();
        const double imr = IMR.toDouble();
        if (imr < 20)
            return Variant(0.09);
        if (imr <= 40)
            return Variant(0.15);
        if (imr <= 60)
            return Variant(0.23);
        return Variant(0.30);
    }
    if (age == 1)
        return Variant(0.4);
    if (age >= 2)
        return Variant(0.5);
    return Variant();
}

// Mean age at death over the n single years from lo to lo + n - 1, weighted by deaths. With lo = 1
// and n = 2, 10 deaths at age 1 and 30 at age 2 give (1.4 * 10 + 2.5 * 30) / 40 = 89 / 40 = 2.225.
Variant FnAgdClosedIntvl(const Variant &IMR, const QString &sex, int lo, int n, int y, int b, const VArray &singleYears)
{
    const int col = sexColumn(sex, true);
    bool any = false;
    double num = 0, den = 0;
    for (int i = 0; i < n; ++i) {
        const int x = lo + i;
        // The age itself serves as the index, so the deaths at age x must stand at position x of
        // the third dimension.
        const Variant &d = singleYears.at({y, b, x, col});
        const Variant a = FnGetAx(x, IMR);
        // A year without a death count or without a value from FnGetAx is left out of both sums,
        // so the mean covers the remaining ages.
        if (d.isNull() || a.isNull())
            continue;
        any = true;
        const double dx = d.toDouble();
        num += (x + a.toDouble()) * dx;
        den += dx;
    }
    // No usable year at all means the age is unknown, which is null; usable years without deaths
    // give 0 just below, which also avoids dividing by zero.
    if (!any)
        return Variant::null();
    if (num == 0 || den == 0)
        return Variant(int16_t(0));
    return Variant(num / den);
}

// Share of the deaths at 10 and over that fall at 45 and over. With 200 deaths from age 10 on, 150
// of them from age 45 on, the ratio is 0.75.
Variant FnCalcDthRatio(int y, int b, const QString &sex, const VArray &singleYears)
{
    const int col = sexColumn(sex, false);
    double s10 = 0, s45 = 0;
    for (int k = 0; k <= singleYears.ubound(3); ++k) {
        // The age is read from column 0 of the row and not taken from the position k.
        const double age = singleYears.at({y, b, k, 0}).toDouble();
        const Variant &cell = singleYears.at({y, b, k, col});
        if (cell.isNull())
            continue;
        // Both tests apply to the same row, so a death at 50 counts in both sums and one at 20
        // only in the first.
        if (age >= 10)
            s10 += cell.toDouble();
        if (age >= 45)
            s45 += cell.toDouble();
    }
    // Without deaths from age 10 on there is nothing to divide by.
    if (s10 == 0)
        return Variant::null();
    const double r = s45 / s10;
    // If all these deaths fall at 45 and over the ratio is 1, which is refused like a negative
    // one. The null makes FnOIAGD leave out the ratio's term.
    return r >= 0 && r < 1 ? Variant(r) : Variant::null();
}

void FnGetDthRatio(int y, int b, const QString &sex, const VArray &singleYears, Variant &ratio)
{
    // An empty or null first cell marks a year and BPU without single-year deaths; ratio is then
    // set to null, so no value from an earlier call survives in it.
    const Variant &first = singleYears.at({y, b, 0, 0});
    ratio = first.isEmpty() || first.isNull() ? Variant::null() : FnCalcDthRatio(y, b, sex, singleYears);
}

// Brings a model family to the capital letter that FnOIAGD looks for in the coefficient table. "
// north " and "n" both give "N"; a partial word such as "Nor" gives an empty string, which AGD
// reports.
QString modelFamilyLetter(const QString &text)
{
    static const char *const words[] = {"North", "South", "East", "West"};
    const QString t = text.trimmed();
    for (const char *w : words) {
        const QString word = QString::fromLatin1(w);
        if (t.compare(word, Qt::CaseInsensitive) == 0 || t.compare(word.left(1), Qt::CaseInsensitive) == 0)
            return word.left(1);
    }
    return {};
}

// Estimates the years lived beyond the start of an open age group. The kind of result tells AGD
// what went wrong: null means that the start is not one of 45, 50 and so on up to 85, empty means
// that there is no table or no row for this family and start.
Variant FnOIAGD(const Variant &ArrOAIGD, const QString &family, int start, const Variant &PGR, const Variant &R)
{
    if (start < 45 || start > 85 || start % 5 != 0)
        return Variant::null();
    if (!ArrOAIGD.isArray())
        return Variant();
    const VArray &t = ArrOAIGD.array();
    for (int r = t.lbound(1); r <= t.ubound(1); ++r) {
        if (textOf(t.at({r, 0})) != family || t.at({r, 1}).toDouble() != start)
            continue;
        // The estimate is c2 + c3 * PGR + c4 * exp(R), and a null PGR or R drops its own term. If
        // the coefficients were 10, -2 and 1, a PGR of 1.5 and an R of 0 would give 10 - 3 + 1 =
        // 8.
        const double c2 = t.at({r, 2}).toDouble();
        const double c3 = t.at({r, 3}).toDouble();
        const double c4 = t.at({r, 4}).toDouble();
        double v = c2;
        if (!PGR.isNull())
            v += c3 * PGR.toDouble();
        if (!R.isNull())
            v += c4 * std::exp(R.toDouble());
        return Variant(v);
    }
    return Variant();
}

// Fills one row per group for a single year and BPU, the label in column 0 and the average age at
// death in column 1. A group that fails is set to null and the loop goes on, so one bad group does
// not cost the others their values.
VArray AGD(int y, const QString &bpu, int b, const VArray &labels, const VArray &singleYears,
           const DemographicParameters &params, const Variant &ArrOAIGD, const Variant &year, const InputRun &run)
{
    const int n = labels.ubound(1) + 1;
    VArray result = VArray::make2D(n, 2);
    Variant ratio;
    for (int j = 0; j < n; ++j) {
        const Variant &label = labels.at({labels.lbound(1) + j});
        // The first letter of the label is the sex; the age limits are read from the same label by
        // FnGetLwrAge and FnAgeGrpWidth.
        const QString sex = textOf(label).trimmed().left(1);
        const double lo = FnGetLwrAge(label);
        const Variant width = FnAgeGrpWidth(label);
        result.at({j, 0}) = label;
        // A width of "W" marks the open group, a number a closed one. A width that is neither
        // leaves the age in column 1 unset.
        if (width.isString() && width.toString().toUpper() == QLatin1String("W")) {
            const QString sexU = sex.toUpper();
            if (sexU == QLatin1String("F") || sexU == QLatin1String("M"))
                FnGetDthRatio(y, b, sexU, singleYears, ratio);
            // A gap in the parameter row was already recorded when the row was read, so the null
            // is stored here without a second error.
            if (params.PGR.isNull() || params.CDMdl.isNull()) {
                result.at({j, 1}) = Variant::null();
                continue;
            }
            const QString family = modelFamilyLetter(textOf(params.CDMdl));
            if (family.isEmpty()) {
                recordInputError(run.errors, inputerr::NoAgeAtDeath,
                                 QStringLiteral("The average age at death of the open age group %1 cannot be "
                                                "estimated: the model family (CDMdl) \"%2\" is not %3")
                                         .arg(textOf(label), textOf(params.CDMdl), QLatin1String(kModelFamilies))
                                     + inputWhere(bpu, year, QStringLiteral("DatDmgphyPrmtrs")),
                                 kSource);
                result.at({j, 1}) = Variant::null();
                continue;
            }
            // The table is keyed by whole ages, so the start is rounded for the lookup; the age
            // itself is later built on the unrounded lo.
            const int start = int(vb::roundHalfEven(lo));
            const Variant add = FnOIAGD(ArrOAIGD, family, start, Variant(params.PGR.toDouble()), ratio);
            // Null and empty are told apart because they send the user to different tables: the
            // age group definitions for a wrong start, the demographic parameters for a family
            // without coefficients.
            if (add.isNull()) {
                recordInputError(run.errors, inputerr::NoAgeAtDeath,
                                 QStringLiteral("The average age at death of the open age group %1 cannot be "
                                                "estimated: it starts at %2, not at 45, 50, ..., 85")
                                         .arg(textOf(label))
                                         .arg(start)
                                     + inputWhere(bpu, year, QStringLiteral("_DfnAgeGrps")),
                                 kSource);
                result.at({j, 1}) = Variant::null();
            } else if (add.isEmpty()) {
                recordInputError(run.errors, inputerr::NoAgeAtDeath,
                                 QStringLiteral("There are no open-interval coefficients for the model family \"%1\" "
                                                "and the open age group %2")
                                         .arg(textOf(params.CDMdl), textOf(label))
                                     + inputWhere(bpu, year, QStringLiteral("DatDmgphyPrmtrs")),
                                 kSource);
                result.at({j, 1}) = Variant::null();
            } else {
                // A group starting at 85 with an estimate of 6.2 gets 91.2.
                result.at({j, 1}) = Variant(lo + add.toDouble());
            }
        } else if (!width.isString() && !width.isEmpty()) {
            // Closed groups use the IMR but neither PGR nor the model family, so they keep their
            // ages when the open group has to go without.
            result.at({j, 1}) = FnAgdClosedIntvl(params.IMR, sex, int(lo), int(width.toInt()) - 1, y, b, singleYears);
        }
    }
    return result;
}

// Runs AGD for every year and BPU that has deaths. True means the whole array was filled; false
// can come with a partly filled array, if an error stopped the run midway.
bool FnArrAgd(const Variant &ArrDth4D, StudyContext &ctx, const VornSettings &settings, CompInputs &inputs,
              const InputRun &run)
{
    VArray agd;
    bool started = false;
    try {
        if (!ctx.VctrYrLst.isArray() || !ctx.VctrBPULst.isArray()) {
            ui::notify(run.messages,
                       {QStringLiteral("The study year for the ") + ctx.sBDSId
                            + QStringLiteral(" is not defined. Please fill the study year in the Setup of Study menu"),
                        ui::Severity::Plain});
            return false;
        }
        // The labels are read from ctx.ArrAsgYll further down, so this call has to succeed first.
        if (!ASGDfn(ctx.ArrAgeDfn, 0, ctx.ArrAsgYll, Variant(), run.messages)) {
            ui::notify(run.messages,
                       {QStringLiteral("Message from AGDARR : Could not build Age Sex groups, Check ASGDfn function"),
                        ui::Severity::Plain});
            return false;
        }
        // Without single-year deaths there is nothing to average; the caller learns this from the
        // result alone, as no message is sent.
        if (!ArrDth4D.isArray())
            return false;
        const VArray &singleYears = ArrDth4D.array();
        const VArray &years = ctx.VctrYrLst.array();
        const VArray &bpus = ctx.VctrBPULst.array();
        const VArray &labels = ctx.ArrAsgYll.array();
        const int nl = labels.ubound(1) - labels.lbound(1) + 1;

        // The dimensions are year, BPU, two of a single entry, group, and last the pair of label
        // and age.
        agd = VArray({{0, years.ubound(1)}, {0, bpus.ubound(1)}, {0, 0}, {0, 0}, {0, nl - 1}, {0, 1}});
        // From here on the handler at the end has an array worth passing on; before this point it
        // leaves inputs.ArrAGD untouched.
        started = true;
        const bool haveParameters = ctx.ArrDmgphyPrmtrs.isArray();
        bool parametersReported = false;

        for (int y = 0; y <= years.ubound(1); ++y) {
            for (int b = 0; b <= bpus.ubound(1); ++b) {
                const Variant &first = singleYears.at({y, b, 0, 0});
                // A pair without deaths still gets its labels, with null ages, so readers find
                // every group. Its parameters are not looked up, so gaps in them are not reported.
                if (first.isEmpty() || first.isNull()) {
                    for (int j = 0; j < nl; ++j) {
                        agd.at({y, b, 0, 0, j, 0}) = labels.at({labels.lbound(1) + j});
                        agd.at({y, b, 0, 0, j, 1}) = Variant::null();
                    }
                    continue;
                }
                const QString bpu = textOf(bpus.at({b}));
                const Variant &year = years.at({y});
                DemographicParameters params;
                if (!haveParameters && !parametersReported) {
                    // Said once per run, not once per BPU and year.
                    ui::notify(run.messages,
                               {QStringLiteral("Message from AGD procedure : Demographic parameters are not set for "
                                               "the BPUs under ")
                                    + ctx.sBDSId,
                                ui::Severity::Plain});
                    parametersReported = true;
                }
                if (haveParameters) {
                    const QString where = inputWhere(bpu, year, QStringLiteral("DatDmgphyPrmtrs"));
                    bool found = false;
                    params = parametersFor(ctx.ArrDmgphyPrmtrs.array(), bpu, year, where, run.errors, found);
                    // Covers a table that exists but has no row for this BPU and year; a missing
                    // table is reported once above.
                    if (!found)
                        recordInputError(run.errors, inputerr::NoAgeAtDeath,
                                         QStringLiteral("There are no demographic parameters for ") + bpu + where,
                                         kSource);
                }
                // AGD returns the finished table of a pair before any of it is copied, so an error
                // inside it leaves no half-written pair in agd.
                const VArray r = AGD(y, bpu, b, labels, singleYears, params, settings.ArrOAIGD, year, run);
                for (int j = 0; j <= r.ubound(1); ++j) {
                    agd.at({y, b, 0, 0, j, 0}) = r.at({j, 0});
                    agd.at({y, b, 0, 0, j, 1}) = r.at({j, 1});
                }
            }
        }
        inputs.ArrAGD = Variant(agd);
        return true;
    } catch (const VbError &e) {
        // Pairs finished before the error keep their ages and are passed on, although the result
        // is false.
        if (started)
            inputs.ArrAGD = Variant(agd);
        // An error whose number is not positive ends the run without a message.
        if (e.number() > 0)
            ui::notify(run.messages,
                       {QStringLiteral("Error from FnArrAgd ") + QString::number(e.number()) + e.description(),
                        ui::Severity::Plain});
        return false;
    }
}

} // namespace vorn
