// What the results in memory were made for.
#include "results/HeldResults.h"
#include "platform/value/Runtime.h"
#include <vector>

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

// The cause codes of the study's list and, per cause, its sequela codes (MtxCobCd: (cause, 0) the code, (cause, 1)
// its sequela list or no array).
struct CauseList {
    QStringList causes;
    std::vector<QStringList> sequelae;
};

CauseList causesOf(const vb::Variant &mtxCobCd)
{
    CauseList out;
    if (!mtxCobCd.isArray() || mtxCobCd.array().rank() != 2)
        return out;
    const vb::VArray &m = mtxCobCd.array();
    for (int c = m.lbound(1); c <= m.ubound(1); ++c) {
        out.causes << vb::CStr(m.value(c, 0)).trimmed();
        out.sequelae.push_back(m.ubound(2) >= 1 ? textsOf(m.value(c, 1)) : QStringList());
    }
    return out;
}

// The causes the results were made for, from their labels, and the sequelae of each from the YLD array's sequela
// tables (field 0 of each row; a table at age-sex index 0 of the first year, BPU and DAP set).
CauseList causesOf(const ResultArrays &results)
{
    CauseList out;
    for (const vb::VArray *labels : {&results.VctrDalyLbls, &results.VctrYllLbls, &results.VctrYldLbls})
        if (labels->isAllocated() && labels->rank() == 1 && labels->ubound(1) >= 3) {
            out.causes = textsOf(labels->value(3));
            break;
        }
    const vb::VArray &yld = results.ArrYld;
    const bool sixDims = yld.isAllocated() && yld.rank() == 6;
    for (qsizetype c = 0; c < out.causes.size(); ++c) {
        QStringList codes;
        if (sixDims && c <= yld.ubound(4)) {
            const vb::Variant table = yld.value(0, 0, 0, int(c), 0, int(MeasureSqla));
            if (table.isArray() && table.array().rank() == 3) {
                const vb::VArray &t = table.array();
                for (int r = t.lbound(1); r <= t.ubound(1); ++r)
                    codes << vb::CStr(t.value(r, t.lbound(2), 0)).trimmed();
            }
        }
        out.sequelae.push_back(codes);
    }
    return out;
}

// Whether the results were made for the study's causes and sequelae, in its order: the same causes, and each
// sequela table of as many rows as the cause's list, every code it names at its row of the list. A cause without
// a table says nothing of its sequelae.
bool sameCauses(const ResultArrays &results, const StudyContext &ctx)
{
    const CauseList held = causesOf(results), now = causesOf(ctx.MtxCobCd);
    if (held.causes != now.causes)
        return false;
    for (size_t c = 0; c < held.sequelae.size() && c < now.sequelae.size(); ++c) {
        const QStringList &codes = held.sequelae[c], &list = now.sequelae[c];
        if (codes.isEmpty())
            continue;
        if (codes.size() != list.size())
            return false;
        for (qsizetype r = 0; r < codes.size(); ++r)
            if (!codes[r].isEmpty() && codes[r] != list[r])
                return false;
    }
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
    const bool causes = sameCauses(results, ctx);
    if (sameYears(held.years, years) && held.units == units && causes)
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
    if (!causes)
        return QStringLiteral("The results in memory of %1 were made for other causes of burden or sequelae than "
                              "the study's dictionaries now hold. They are put away.\r\nCompute DALYs again, or use "
                              "Load Stored Results.")
            .arg(theirs);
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

QString resultsPutAway(const ResultArrays &results, const QString &why)
{
    const HeldResults held = heldResults(results);
    if (!held.held)
        return {};
    const QString theirs = held.years.isEmpty() ? QString()
                                                : QStringLiteral(" of ") + held.years.join(QStringLiteral(", "));
    return QStringLiteral("The results in memory%1 are put away: %2.\r\nCompute DALYs again once the study holds "
                          "its data.")
        .arg(theirs, why);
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
