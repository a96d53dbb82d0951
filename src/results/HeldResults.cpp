// What the results in memory were made for.
#include "results/HeldResults.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {

QStringList textsOf(const vb::Variant &list)
{
    QStringList out;
    if (!list.isArray() || list.array().rank() != 1)
        return out;
    const vb::VArray &a = list.array();
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        out << vb::CStr(a(i)).trimmed();
    return out;
}

// Years compare by their value: a label may hold the number 2021 or the text "2021".
bool sameYears(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (vb::Val(a[i]) != vb::Val(b[i]))
            return false;
    return true;
}

} // namespace

HeldResults heldResults(const ResultArrays &results)
{
    const std::pair<const vb::VArray *, const vb::VArray *> kinds[] = {{&results.ArrDaly, &results.VctrDalyLbls},
                                                                       {&results.ArrYll, &results.VctrYllLbls},
                                                                       {&results.ArrYld, &results.VctrYldLbls}};
    HeldResults out;
    for (const auto &[arr, labels] : kinds) {
        if (!arr->isAllocated())
            continue;
        out.held = true;
        if (labels->isAllocated() && labels->rank() == 1 && labels->ubound(1) >= 1) {
            out.years = textsOf((*labels)(0));
            out.units = textsOf((*labels)(1));
            break;
        }
    }
    return out;
}

QString resultsOfAnotherYear(const ResultArrays &results, const StudyContext &ctx)
{
    const HeldResults held = heldResults(results);
    if (!held.held)
        return {};
    const QStringList years = textsOf(ctx.VctrYrLst);
    const QStringList units = textsOf(ctx.VctrBPULst);
    if (sameYears(held.years, years) && held.units == units)
        return {};
    const QString theirs = held.years.join(QStringLiteral(", "));
    if (years.isEmpty())
        return QStringLiteral("The results in memory are those of %1; no study year is current now. They are put "
                              "away.")
            .arg(theirs);
    if (!sameYears(held.years, years)) {
        const QString now = years.join(QStringLiteral(", "));
        return QStringLiteral("The results in memory are those of %1; the current year is now %2. They are put "
                              "away, so that no window shows them under %2.\r\nCompute DALYs for %2, or make %1 the "
                              "current year again and use Load Stored Results to see the results of %1.")
            .arg(theirs, now);
    }
    return QStringLiteral("The results in memory of %1 were made for other population units than the study now "
                          "has. They are put away.\r\nCompute DALYs again, or use Load Stored Results.")
        .arg(theirs);
}

QString resultsOfAnotherStudy(const ResultArrays &results)
{
    const HeldResults held = heldResults(results);
    if (!held.held)
        return {};
    const QString theirs = held.years.isEmpty() ? QString()
                                                : QStringLiteral(" of ") + held.years.join(QStringLiteral(", "));
    return QStringLiteral("Another study is now current: the results in memory%1 are put away.").arg(theirs);
}

QString yearHeading(const StudyContext &ctx, const ResultArrays &results)
{
    if (ctx.sBDSId.isEmpty())
        return {};
    const QStringList years = heldResults(results).years;
    const QString year = !years.isEmpty()   ? years.join(QLatin1Char(','))
                         : ctx.iBDSYear > 0 ? QString::number(ctx.iBDSYear)
                                            : QString();
    return year.isEmpty() ? ctx.sBDSId : ctx.sBDSId + QStringLiteral(" - ") + year;
}

} // namespace vorn
