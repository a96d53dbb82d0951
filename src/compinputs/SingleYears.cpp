/*
 * Turns figures by age group into single years of age, and adds single years up again into the
 * age-sex groups of a study. Build4DArrSnglYr works pair by pair: it merges the first rows into
 * 0-4, interpolates each sex, or spreads it evenly, and restores the typed totals below age 5. Its
 * result keeps the column layout of its input, which is the layout FnRegroupByAsg reads: age,
 * width, females, males, persons. In both, a blank first age marks a pair without data, and a Null
 * value marks a sex whose figures were refused.
 */
#include "compinputs/SingleYears.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/ArraySort.h"
#include "compinputs/InputDetail.h"
#include "platform/value/Arith.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;

namespace {

// Applied to beginning ages, this tells rows that were filled from rows the array merely has room
// for.
bool isBlankCell(const Variant &v)
{
    return v.isEmpty() || v.isNull();
}

// Gives Empty for a missing list or an index outside it. The entries are used just for the wording
// of errors, so a short list makes the place text less exact and does not stop the build.
Variant listEntry(const Variant &list, int i)
{
    if (!list.isArray())
        return Variant();
    const VArray &a = list.array();
    return i >= a.lbound(1) && i <= a.ubound(1) ? a.at({i}) : Variant();
}

// The single years below 5 of one sex, made from the typed first groups merged into 0-4, scaled so that each typed
// group (0, 1-4 or 0, 1, 2-4) keeps the total that was typed: the curve gives the shape within a group, the
// typed figures its size. Where the curve gives a typed group nothing to scale, its total is spread evenly.
// The 0-4 total is the same (the typed groups add up to it) and the ages from 5 are not touched.
Variant keepTypedFirstYears(const Variant &singleYears, const VArray &in, int y, int b, int choice, int col)
{
    // With choice 0 the first typed group is already 0-4 and there is no finer total to restore. A
    // series that does not reach age 5 is returned as it came.
    if (choice == 0 || !singleYears.isArray() || singleYears.array().ubound(1) < 5)
        return singleYears;
    // The scaling works on a copy, so that an early return at a later group gives back the whole
    // curve and not one scaled in part.
    VArray years = singleYears.array();
    for (int r = 0; r <= choice; ++r) {
        const int from = int(in.at({y, b, r, 0}).toDouble());
        // The end is exclusive. Choice 1 gives the ranges 0 to 1 and 1 to 5, choice 2 gives 0 to
        // 1, 1 to 2 and 2 to 5; the last range ends at 5 because the merged group does.
        const int to = r < choice ? int(in.at({y, b, r + 1, 0}).toDouble()) : 5;
        if (from < 0 || to <= from || to > 5)
            return singleYears; // not the first groups of the choice: the curve as it is
        const double typed = in.at({y, b, r, col}).toDouble();
        double curve = 0;
        for (int a = from; a < to; ++a)
            curve += years.at({a}).toDouble();
        // If 80 was typed for ages 1-4 and the curve gives them 100 together, each year is
        // multiplied by 0.8. If the curve gives them 0, the division is avoided and each of the
        // four years gets 20.
        for (int a = from; a < to; ++a)
            years.at({a}) = Variant(curve > 0 ? years.at({a}).toDouble() * (typed / curve) : typed / (to - from));
    }
    return Variant(std::move(years));
}

} // namespace

Variant Build4DArrSnglYr(const Variant &byGroup, const VornSettings &settings, const StudyContext &ctx,
                         const SpragueCoefficients &panels, const InputRun &run, const QString &table)
{
    if (!byGroup.isArray()) {
        // Both Empty and the empty text that Build4DArrDthData can return arrive here as "no
        // array". The table name decides which word the user reads.
        const QString what = table.compare(QLatin1String("DatPOP"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("population")
                             : table.compare(QLatin1String("DatASDR"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("deaths")
                                 : QStringLiteral("figures");
        ui::notify(run.messages,
                   {QStringLiteral("The study has no %1 by age group (table %2) to turn into single years of "
                                   "age. Check the study's inputs (Study > Inputs).")
                        .arg(what, table),
                    ui::Severity::Plain});
        return Variant();
    }
    const VArray &in = byGroup.array();
    const double choiceValue = settings.vFiveYrChoice.isEmpty() ? 0.0 : settings.vFiveYrChoice.toDouble();
    // Tested as a Double before the conversion to int, which would otherwise cut 1.5 down to 1 and
    // accept it. The error is not caught in this function, so it reaches the caller and no pair is
    // processed.
    if (choiceValue != 0 && choiceValue != 1 && choiceValue != 2)
        throw VbError(
            vb::err::InvalidCall,
            QStringLiteral("The first-interval choice %1 is not 0, 1 or 2").arg(vb::CStr(Variant(choiceValue))));
    const int choice = int(choiceValue);
    // Val reads the leading number of the text and gives 0 when there is none, so an unset
    // interval becomes flag 0.
    const int16_t openFlag = int16_t(vb::Val(textOf(settings.vUprAgeIntvl)));
    const QString source = QStringLiteral("Build4DArrSnglYr");

    // The array is sized when the first pair succeeds, because the highest single year is not
    // known before then. Until that moment lastAge stays at -1.
    VArray out;
    int lastAge = -1;
    for (int y = 0; y <= in.ubound(1); ++y) {
        for (int b = 0; b <= in.ubound(2); ++b) {
            // A pair without a first beginning age has no rows at all and is passed over without
            // recording anything here.
            if (isBlankCell(in.at({y, b, 0, 0})))
                continue;
            const QString where = inputWhere(textOf(listEntry(ctx.VctrBPULst, b)), listEntry(ctx.VctrYrLst, y), table);
            // Records the reason and nothing more. Where the pair has to be given up, the caller
            // of the lambda must follow it with continue.
            auto fail = [&](const QString &reason) {
                recordInputError(run.errors, inputerr::NoSingleYears,
                                 QStringLiteral("The age groups could not be turned into single years of age: ")
                                     + reason + where,
                                 source);
            };

            // The pair's own rows: trailing rows of a shorter population list are no groups.
            int rows = 0;
            while (rows <= in.ubound(3) && !isBlankCell(in.at({y, b, rows, 0})))
                ++rows;
            // Merging rows 0 to choice into one group costs choice rows: 19 rows starting 0, 1, 5,
            // 10 leave 18 groups under choice 1. The minimum applies to the merged groups, not to
            // the stored rows.
            const int count = rows - choice;
            if (count < kMinSingleYearGroups) {
                fail(QStringLiteral("fewer than six age groups"));
                continue;
            }
            // A sex with a value missing (refused when read) has no single years; the other sex keeps its own.
            bool missing[2] = {false, false};
            for (int r = 0; r < rows; ++r)
                for (int s = 0; s < 2; ++s)
                    if (in.at({y, b, r, 2 + s}).isNull())
                        missing[s] = true;
            if (missing[0] && missing[1]) {
                fail(QStringLiteral("a value is missing"));
                continue;
            }
            // At most one sex is missing at this point, so this names it and the pair goes on with
            // the other.
            for (int s = 0; s < 2; ++s)
                if (missing[s])
                    fail(QStringLiteral("a value of the %1 is missing, so they have none; the %2 keep theirs")
                             .arg(s == 0 ? QStringLiteral("females") : QStringLiteral("males"),
                                  s == 0 ? QStringLiteral("males") : QStringLiteral("females")));

            VArray starts = VArray::make1D(count);
            VArray series[2] = {VArray::make1D(count), VArray::make1D(count)}; // females, males
            bool fiveYear = true;
            for (int g = 0; g < count; ++g) {
                // The merged group takes the first row's start, and later groups skip the merged
                // rows. Under choice 2, group 1 comes from row 3, the row that starts at 5 after
                // 0, 1 and 2.
                starts.at({g}) = g == 0 ? in.at({y, b, 0, 0}) : in.at({y, b, g + choice, 0});
                // True to the end only for starts of exactly 0, 5, 10 and so on. One group of
                // another width sends both sexes to the even spread.
                if (starts.at({g}).toDouble() != 5.0 * g)
                    fiveYear = false;
                for (int s = 0; s < 2; ++s) {
                    const int col = 2 + s;
                    if (missing[s])
                        continue;
                    // The first group adds up the typed rows: 100 at age 0 and 300 at ages 1-4
                    // enter the interpolation as 400 for 0-4.
                    if (g == 0) {
                        double sum = 0;
                        for (int r = 0; r <= choice; ++r)
                            sum += in.at({y, b, r, col}).toDouble();
                        series[s].at({0}) = Variant(sum);
                    } else {
                        series[s].at({g}) = in.at({y, b, g + choice, col});
                    }
                }
            }

            // Sprague needs five-year groups from 0; a negative single year or other groups are spread evenly
            // over the series' own starts.
            Variant result[2];
            QString reason;
            // The loop stops at the first reason, and any reason drops the whole pair, even when
            // the other sex was already interpolated.
            for (int s = 0; s < 2 && reason.isEmpty(); ++s) {
                if (missing[s])
                    continue;
                try {
                    Variant r;
                    if (fiveYear) {
                        Variant output;
                        r = SpragueInterpolate(series[s], openFlag, output, panels, run.messages);
                        // An Integer 1 in place of an array is the signal for a negative single
                        // year. It is recorded and answered with the even spread; any other result
                        // that is not an array becomes a failure below.
                        if (!r.isArray() && r.type() == vb::VarType::Integer && r.toInt() == 1) {
                            // Named: every group's single years move with the switch.
                            recordInputError(run.errors, inputerr::EvenSpread,
                                             QStringLiteral("Sprague interpolation gives a negative single year of "
                                                            "age for the %1: their age groups are spread evenly "
                                                            "over the single years instead")
                                                     .arg(s == 0 ? QStringLiteral("females") : QStringLiteral("males"))
                                                 + where,
                                             source);
                            r = FnSpreadAgeGrp(Variant(series[s]), openFlag, Variant(starts));
                        }
                    } else {
                        r = FnSpreadAgeGrp(Variant(series[s]), openFlag, Variant(starts));
                    }
                    if (!r.isArray())
                        reason = QStringLiteral("the interpolation failed");
                    // Done after either method, since both saw just the merged 0-4 total and know
                    // nothing of the typed groups inside it.
                    result[s] = keepTypedFirstYears(r, in, y, b, choice, 2 + s);
                } catch (const VbError &e) {
                    reason = e.description();
                }
            }
            if (!reason.isEmpty()) {
                fail(reason);
                continue;
            }
            for (int s = 0; s < 2; ++s)
                if (missing[s]) {
                    // The missing sex needs an array as long as the other's, so that the two can
                    // be written side by side age by age. The other one is certain to be there,
                    // because a pair missing both was dropped earlier.
                    VArray none = result[1 - s].array(); // the other sex's ages, without values
                    for (int a = none.lbound(1); a <= none.ubound(1); ++a)
                        none.at({a}) = Variant::null();
                    result[s] = Variant(std::move(none));
                }
            const VArray &f = result[0].array();
            const VArray &m = result[1].array();
            const int u = f.ubound(1);
            // The rows are written with one index for both sexes, so their age ranges have to be
            // the same.
            if (m.ubound(1) != u) {
                fail(QStringLiteral("the two sexes give different ages"));
                continue;
            }
            // The first pair that succeeds fixes the age range for the whole array. If it runs to
            // 85, a later pair that runs to 90 is refused, because all pairs share the third
            // dimension.
            if (lastAge < 0) {
                out = VArray({{0, in.ubound(1)}, {0, in.ubound(2)}, {0, u}, {0, 4}});
                lastAge = u;
            } else if (u != lastAge) {
                fail(QStringLiteral("its ages run to %1, those of the units before it to %2").arg(u).arg(lastAge));
                continue;
            }
            for (int a = 0; a <= u; ++a) {
                out.at({y, b, a, 0}) = Variant(int16_t(a));
                // The same width convention as in the arrays by age group: 1 for a closed year and
                // "W" for the last, open one.
                out.at({y, b, a, 1}) = a == u ? Variant(QStringLiteral("W")) : Variant(int16_t(1));
                out.at({y, b, a, 2}) = f.at({a});
                out.at({y, b, a, 3}) = m.at({a});
                out.at({y, b, a, 4}) = vb::add(f.at({a}), m.at({a}));
            }
        }
    }
    // Without a single successful pair the result is Empty and not an array of blanks; the reasons
    // are by then in the error list.
    return lastAge < 0 ? Variant() : Variant(out);
}

// Prepares the groups once from their labels, then adds up the ages that fall into each of them,
// pair by pair. A group that cannot be summed keeps its label with an Empty or Null value, so the
// rows of the result are the same for each year and BPU.
Variant FnRegroupByAsg(const Variant &singleYears, int code, const StudyContext &ctx, ui::NoticeSink *messages)
{
    try {
        Variant labels;
        if (!ASGDfn(ctx.ArrAgeDfn, code, labels, Variant(), messages) || !labels.isArray())
            return Variant(QString());
        // Sorted before the groups are built, as the position of a label here becomes its row in
        // the result.
        SortArray(labels, -1, 1);
        const VArray &in = singleYears.array();
        const VArray &lab = labels.array();
        const int nl = lab.ubound(1) + 1;

        // The age limits and value column read from one label. The lower limit is included and the
        // upper one is not, and upper has a meaning only while open is false.
        struct Group {
            Variant label;
            double lower = 0;
            bool open = false;
            double upper = 0;
            int column = 0; // 0: a label of no sex, which adds nothing
        };
        std::vector<Group> groups;
        for (int g = 0; g < nl; ++g) {
            Group gr;
            gr.label = lab.at({g});
            gr.lower = FnGetLwrAge(gr.label);
            const Variant up = FnGetUprAge(gr.label);
            // A text in place of a number for the upper age marks a group without an upper end.
            gr.open = up.isString();
            if (!gr.open)
                gr.upper = up.toDouble();
            // The label's first letter, in either case, picks the column to add up: F for 2, M for
            // 3 and P for 4, the value columns that Build4DArrSnglYr fills.
            const QString first = textOf(gr.label).left(1).toUpper();
            gr.column = first == QLatin1String("F")   ? 2
                        : first == QLatin1String("M") ? 3
                        : first == QLatin1String("P") ? 4
                                                      : 0;
            groups.push_back(gr);
        }

        VArray out({{0, in.ubound(1)}, {0, in.ubound(2)}, {0, nl - 1}, {0, 1}});
        std::vector<double> ages; // the unit's ages up to the first blank cell, read once for all its groups
        // Every unit repeats the same ages: a number cell equal (in type and bits) to the one last met at its place
        // reads as the age found then, without the text Val reads again.
        struct SeenAge {
            // Empty is none of the four number types handled by ageOf, so a fresh entry never
            // matches and the first cell met at each place is always converted.
            vb::VarType type = vb::VarType::Empty;
            double value = 0;
            double age = 0;
        };
        std::vector<SeenAge> seenAges(size_t(std::max(in.ubound(3) + 1, 0)));
        auto ageOf = [&](const Variant &cell, int a) {
            const vb::VarType t = cell.type();
            // Cells of another type, such as texts, are converted each time and not remembered.
            if (t != vb::VarType::Integer && t != vb::VarType::Long && t != vb::VarType::Single
                && t != vb::VarType::Double)
                return vb::Val(vb::CStr(cell));
            const double value = cell.toDouble();
            SeenAge &seen = seenAges[size_t(a)];
            if (seen.type != t || std::memcmp(&seen.value, &value, sizeof value) != 0)
                seen = {t, value, vb::Val(vb::CStr(cell))};
            return seen.age;
        };
        for (int y = 0; y <= in.ubound(1); ++y) {
            for (int b = 0; b <= in.ubound(2); ++b) {
                // A BPU and year without single years has no sums: its groups' values are missing, not 0.
                const bool hasData = !isBlankCell(in.at({y, b, 0, 0}));
                // The vector is reused from pair to pair, so it must be emptied even when the pair
                // has no data.
                ages.clear();
                for (int a = 0; hasData && a <= in.ubound(3); ++a) {
                    const Variant &ageCell = in.at({y, b, a, 0});
                    if (isBlankCell(ageCell))
                        break;
                    ages.push_back(ageOf(ageCell, a));
                }
                for (int g = 0; g < nl; ++g) {
                    const Group &gr = groups[size_t(g)];
                    // Written before the test for data, so that a pair without figures still shows
                    // its groups, with Empty as their value.
                    out.at({y, b, g, 0}) = gr.label;
                    if (!hasData || gr.column == 0)
                        continue;
                    // Starts Empty and not 0, so a group into which none of the ages fall stays
                    // without a value.
                    Variant sum;
                    for (int a = 0; a < int(ages.size()); ++a) {
                        const double age = ages[size_t(a)];
                        // Leaving the loop here relies on the ages being in ascending order. A
                        // group from 5 up to 10 skips 0 to 4, adds 5 to 9 and stops at 10; an open
                        // group runs on to the last age.
                        if (!gr.open && age >= gr.upper)
                            break;
                        if (age < gr.lower)
                            continue;
                        // A sex without single years (a value of it refused) has no sums either.
                        const Variant &value = in.at({y, b, a, gr.column});
                        if (value.isNull()) {
                            sum = Variant::null();
                            break;
                        }
                        sum = vb::add(value, sum);
                    }
                    out.at({y, b, g, 1}) = sum;
                }
            }
        }
        return Variant(out);
    } catch (const VbError &) {
        // Any error gives the empty text, as does a study without labels, and no message is sent
        // from here. Callers have to test for an array before they use the result.
        return Variant(QString());
    }
}

} // namespace vorn
