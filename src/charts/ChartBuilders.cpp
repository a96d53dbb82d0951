// ChartBuilders: the calculators run in chart order, their results merged and labelled, and the lists of the
// nine charts filled beside the definitions read from Gph.stp.
#include "charts/ChartBuilders.h"
#include "charts/GphStp.h"
#include "compinputs/DictLevels.h"
#include "compinputs/PopDeathArrays.h"
#include "kernel/AgeGroupAlign.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "results/HeldResults.h"

namespace vorn::charts {

using vb::Variant;
using vb::VArray;

namespace {

// Hides the bar and stops the busy sound however the build ends.
class BuildScope
{
public:
    // The bar runs to 12: 1 here, 2 to 11 from build, 12 in the destructor. The maximum is set
    // before the value so that the value falls within the range. Both the bar and the sound are
    // optional.
    BuildScope(ui::Progress *progress, QString sound) : m_progress(progress), m_sound(!sound.isEmpty())
    {
        if (m_progress) {
            m_progress->setMaximum(12);
            m_progress->setShown(true);
            m_progress->setValue(1);
        }
        if (m_sound)
            ui::sounds().play(sound);
    }
    // Runs after an exception too. The sound is stopped only if this object started it, so a build
    // without a busy sound does not cut off another one.
    ~BuildScope()
    {
        if (m_progress) {
            m_progress->setValue(12);
            m_progress->setShown(false);
        }
        if (m_sound)
            ui::sounds().play(QString());
    }
    void step(int value)
    {
        if (m_progress)
            m_progress->setValue(value);
    }

private:
    ui::Progress *m_progress;
    bool m_sound;
};

// Column titles of one chart list: the unit's id column at 0, the series from 1 on. Two names give
// bounds 0 to 2, the same as the last dimension of the merged tables.
VArray header(const QString &id, std::initializer_list<const char *> names)
{
    VArray h({{0, int(names.size())}});
    h(0) = Variant(id);
    int i = 1;
    for (const char *n : names)
        h(i++) = Variant(QString::fromLatin1(n));
    return h;
}

// Two cells without an id count as equal, decided before cellEquals is asked.
bool sameId(const Variant &a, const Variant &b)
{
    if (a.isEmpty() && b.isEmpty())
        return true;
    return vb::cellEquals(a, b);
}

// Chart 4: the two rate tables side by side, three decimals.
VArray mergeRates(const VArray &a, const VArray &b)
{
    // Sized after the first table, so the second must cover the same years, units and DAP sets.
    // Where the ids differ, the cells stay empty instead of pairing rates of two units. A rate of
    // 1.2346 becomes the text 1.235.
    VArray out({{0, a.ubound(1)}, {0, a.ubound(2)}, {0, a.ubound(3)}, {0, 2}});
    for (int y = 0; y <= a.ubound(1); ++y)
        for (int u = 0; u <= a.ubound(2); ++u)
            for (int d = 0; d <= a.ubound(3); ++d)
                if (sameId(a(y, u, d, 0), b(y, u, d, 0))) {
                    out(y, u, d, 0) = a(y, u, d, 0);
                    out(y, u, d, 1) = Variant(vb::Format(a(y, u, d, 1), QStringLiteral("0.000")));
                    out(y, u, d, 2) = Variant(vb::Format(b(y, u, d, 1), QStringLiteral("0.000")));
                }
    return out;
}

// Chart 6: the ratio columns of the two ratio tables, unchanged.
VArray mergeRatios(const VArray &yld, const VArray &yll)
{
    // Works like mergeRates, but takes column 3 of each table and keeps the values as they are.
    VArray out({{0, yld.ubound(1)}, {0, yld.ubound(2)}, {0, yld.ubound(3)}, {0, 2}});
    for (int y = 0; y <= yld.ubound(1); ++y)
        for (int u = 0; u <= yld.ubound(2); ++u)
            for (int d = 0; d <= yld.ubound(3); ++d)
                if (sameId(yld(y, u, d, 0), yll(y, u, d, 0))) {
                    out(y, u, d, 0) = yld(y, u, d, 0);
                    out(y, u, d, 1) = yld(y, u, d, 3);
                    out(y, u, d, 2) = yll(y, u, d, 3);
                }
    return out;
}

// Chart 5 shows the shares by age without the total column.
VArray withoutLastColumn(const VArray &a)
{
    // With an upper bound of 9, columns 0 to 8 are copied and column 9, the total, is dropped. The
    // id in column 0 stays.
    VArray out({{0, a.ubound(1)}, {0, a.ubound(2)}, {0, a.ubound(3)}, {0, a.ubound(4) - 1}});
    for (int y = 0; y <= a.ubound(1); ++y)
        for (int u = 0; u <= a.ubound(2); ++u)
            for (int d = 0; d <= a.ubound(3); ++d)
                for (int c = 0; c < a.ubound(4); ++c)
                    out(y, u, d, c) = a(y, u, d, c);
    return out;
}

// The member lists in the Variant form that FnGrpBDNPnlpag1 takes. An aggregate without members
// keeps its place as an empty element, so positions still match the PAG1 list: {0, 2} and {} give
// an array of two numbers and an empty Variant. Positions are stored as 16-bit integers.
Variant memberVariant(const MemberLists &members)
{
    VArray lists({{0, int(members.size()) - 1}});
    for (size_t p = 0; p < members.size(); ++p) {
        if (members[p].empty())
            continue;
        VArray m({{0, int(members[p].size()) - 1}});
        for (size_t i = 0; i < members[p].size(); ++i)
            m(int(i)) = Variant(int16_t(members[p][i]));
        lists(int(p)) = m;
    }
    return lists;
}

// Picks the message by error number. Other exceptions reach it already turned into a VbError by
// buildGraphs, so the default branch can show a number and a description for them too.
ui::Notice failureNotice(const vb::VbError &e)
{
    switch (e.number()) {
    case vb::err::DivisionByZero: return {QStringLiteral("The is a division by zero"), ui::Severity::Information};
    case vb::err::TypeMismatch:
        return {QStringLiteral("There is a type mismatch ,results not properly loaded"), ui::Severity::Information};
    case vb::err::FileNotFound:
        return {QStringLiteral("Gph.stp is not existing, Graphs cannot be displayed"), ui::Severity::Plain};
    default:
        return {QString::number(e.number()) + QStringLiteral("     ") + vb::errorDescription(e)
                    + QStringLiteral("  Error in loading the results Graphs cannot be Displayed"),
                ui::Severity::Information};
    }
}

// The cells without value of the year the charts draw (the first), per DAP set, summed over the arrays given
// (the charts of two measures).
std::vector<qint64> summed(std::initializer_list<const std::vector<qint64> *> counts)
{
    std::vector<qint64> out;
    for (const std::vector<qint64> *c : counts) {
        // The lists may differ in length; a missing entry counts as zero. {1, 2} and {3} give {4,
        // 2}.
        out.resize(std::max(out.size(), c->size()), 0);
        for (size_t d = 0; d < c->size(); ++d)
            out[d] += (*c)[d];
    }
    return out;
}

// Fills s step by step and throws on failure, leaving it half filled; buildGraphs therefore passes
// a copy. The level decides throughout between the calculators per BPU and those that add up the
// members of each PAG1.
void build(ChartLevel level, const ChartBuildInputs &in, BuildScope &scope, ChartState &s)
{
    s.lacking.clear();
    const ResultArrays &r = *in.results;
    const StudyContext &ctx = *in.study;
    const bool pag1 = level == ChartLevel::Pag1;
    // 3. Population per year and BPU.
    const Variant pop4 = Build4DArrPopData(*in.db, ctx, in.errors);
    const Variant pop = Build3DArrPopData(pop4, 1, ctx, in.messages);
    // 4. Labels.
    const VArray persons = personAgeLabels(FnGetAsgLbls(r.ArrDaly, 1));
    // 5. Members of each PAG1.
    MemberLists members;
    if (pag1)
        members = pag1Members(*in.db, ctx, in.errors);
    const QString id = pag1 ? QStringLiteral("PAG1") : QStringLiteral("BPUID");
    // The number picks the measure inside the array: 2 for YLD, YLL and incidence DALYs, 3 for
    // prevalence DALYs, which share ArrDaly with the incidence ones.
    auto share = [&](const VArray &arr, int m) {
        return pag1 ? FnGphPctByPag1(arr, true, m, members, ctx.VctrPAG1Lst)
                    : FnGphPctByBpu(arr, true, m, ctx.VctrBPULst);
    };
    // 6. Charts 0 to 3.
    scope.step(2);
    s.ArrGphYldPct = share(r.ArrYld, 2);
    scope.step(3);
    s.ArrGphYllPct = share(r.ArrYll, 2);
    scope.step(4);
    s.ArrGphIDalyPct = share(r.ArrDaly, 2);
    scope.step(5);
    s.ArrGphPDalyPct = share(r.ArrDaly, 3);
    // 7. Chart 4.
    scope.step(6);
    // Both measures are divided over the same population array, so the two rates side by side in
    // chart 4 have a common base.
    auto rates = [&](const VArray &arr) {
        return pag1 ? FnGphRatesPag1(arr, pop, 2, members, ctx.VctrPAG1Lst) : FnGphRates(arr, pop, 2, ctx.VctrBPULst);
    };
    s.ArrGphRates = mergeRates(rates(r.ArrYld), rates(r.ArrYll));
    // 8. Chart 5.
    scope.step(7);
    s.ArrGphAgePct = pag1 ? FnGphPctByAgePag1(r.ArrDaly, true, 2, persons, members, ctx.VctrPAG1Lst)
                          : FnGphPctByAge(r.ArrDaly, true, 2, persons, ctx.VctrBPULst);
    // The chart gets the copy without the total, while ArrGphAgePct in the state keeps it.
    const VArray ages = withoutLastColumn(s.ArrGphAgePct.array());
    // The id plus one title per age group; without labels just the id. The leading P is cut off
    // again, so P0-4 becomes 0-4Yrs.
    VArray hdrAge({{0, persons.isAllocated() ? persons.ubound(1) + 1 : 0}});
    hdrAge(0) = Variant(id);
    for (int i = 0; persons.isAllocated() && i <= persons.ubound(1); ++i)
        hdrAge(i + 1) = Variant(vb::CStr(persons(i)).mid(1) + QStringLiteral("Yrs"));
    // 9. Chart 6.
    scope.step(8);
    auto ratio = [&](const VArray &arr) {
        return pag1 ? FnGphMFRatioPag1(arr, 2, members, ctx.VctrPAG1Lst) : FnGphMFRatio(arr, 2, ctx.VctrBPULst);
    };
    const VArray ratios = mergeRatios(ratio(r.ArrYld), ratio(r.ArrYll));
    // 10. Charts 7 and 8.
    DictLevels levels;
    // Gives the shares of the cause groups for one measure: first the sums per group, then their
    // shares of the DALYs. Both calls use the same DictLevels object.
    auto groups = [&](int m) {
        if (pag1) {
            const Variant sums = FnGrpBDNPnlpag1(*in.db, ctx, r.ArrDaly, 3, m, memberVariant(members), 0, levels,
                                                 in.messages);
            return FnGphGrpSharesPag1(r.ArrDaly, true, sums, members, ctx.VctrPAG1Lst);
        }
        const Variant sums = FnGrpBDNPnl(*in.db, ctx, r.ArrDaly, 3, m, 0, levels, in.messages);
        return FnGphGrpShares(r.ArrDaly, true, sums, ctx.VctrBPULst);
    };
    scope.step(9);
    const VArray idalyGroups = groups(2);
    scope.step(10);
    const VArray pdalyGroups = groups(3);
    // The group count is taken from the incidence table, and the one header made from it serves
    // charts 7 and 8 alike.
    const int g = idalyGroups.ubound(4);
    VArray hdrGrp({{0, g}});
    hdrGrp(0) = Variant(id);
    static const char *const groupNames[] = {"Group I", "Group II", "Group III"};
    // There are names for three groups. With more than three all titles stay blank, which also
    // keeps the index inside the name table.
    for (int j = 1; j <= g; ++j)
        hdrGrp(j) = Variant(g <= 3 ? QString::fromLatin1(groupNames[j - 1]) : QString());
    // 11. The definitions, the series names and the lists.
    scope.step(11);
    ReadGphStp(in.gphStpPath, s, level, in.pag1Caption);
    SetGphSeriesLbls(r.ArrDaly, s);
    const int charts = s.iGphLnCnt - 1;
    s.ArrGphData.assign(size_t(charts), Variant());
    s.ArrGphHdrs.assign(size_t(charts), Variant());
    // The position in this list is the chart number, and headers and s.lacking follow the same
    // order. A chart moved in one has to be moved in all three.
    const Variant data[kChartCount] = {s.ArrGphYldPct,   s.ArrGphYllPct, s.ArrGphIDalyPct,
                                       s.ArrGphPDalyPct, s.ArrGphRates,  ages,
                                       ratios,           idalyGroups,    pdalyGroups};
    const Variant headers[kChartCount] = {header(id, {"IYLD Percent"}),
                                          header(id, {"YLL Percent"}),
                                          header(id, {"IDaly Percent"}),
                                          header(id, {"PDaly Percent"}),
                                          header(id, {"YLD Rate", "YLL Rate"}),
                                          hdrAge,
                                          header(id, {"YLD MFR", "YLL MFR"}),
                                          hdrGrp,
                                          hdrGrp};
    for (int k = 0; k < kChartCount; ++k) {
        s.ArrGphData[size_t(k)] = data[k];
        s.ArrGphHdrs[size_t(k)] = headers[k];
    }
    // Each measure counted once, typed: a chart window costs what it draws and little more.
    const std::vector<qint64> yld = nullsByDap(r.ArrYld, 2), yll = nullsByDap(r.ArrYll, 2),
                              idaly = nullsByDap(r.ArrDaly, 2), pdaly = nullsByDap(r.ArrDaly, 3),
                              yldYll = summed({&yld, &yll});
    // Charts 4 and 6 draw YLD beside YLL and so carry the sum of both counts; chart 5, the shares
    // by age, is drawn from incidence DALYs and takes theirs.
    s.lacking = {yld, yll, idaly, pdaly, yldYll, idaly, yldYll, idaly, pdaly};
    // A new build starts at the first chart and the first DAP set, whatever was on show before.
    s.iCrntGph = 0;
    s.iGphDAP = 0;
    s.level = level;
    s.MtxDAP = ctx.MtxDAP;
    s.sBDSId = ctx.sBDSId;
    s.year = heldResults(r).years.join(QLatin1Char(','));
    s.unitLevel = pag1 ? ctx.sPAG1Dscrptr : ctx.sBPUDscrptr;
}

} // namespace

// Makes labels for both sexes together from the first half of the age and sex labels, replacing
// the leading sex letter by P: F0-4 becomes P0-4. The result is unallocated when there are no
// labels, which callers have to test.
VArray personAgeLabels(const Variant &ageSexLabels)
{
    if (!ageSexLabels.isArray())
        return VArray();
    const VArray &l = ageSexLabels.array();
    const int count = l.ubound(1) - l.lbound(1) + 1;
    // The last index of the first half: 20 labels give 9, so ten are kept. An odd count rounds to
    // the even neighbour: 19 gives 8.5 and so 8, 21 gives 9.5 and so 10. No labels at all give -1.
    const int h = int(vb::roundHalfEven(count / 2.0 - 1));
    if (h < 0)
        return VArray();
    VArray out({{0, h}});
    for (int i = 0; i <= h; ++i) {
        const Variant &v = l(l.lbound(1) + i);
        out(i) = Variant(QStringLiteral("P") + (v.isNull() ? QString() : vb::CStr(v)).mid(1));
    }
    return out;
}

// For each PAG1, in the order of VctrPAG1Lst, the positions of its BPUs in VctrBPULst. The
// calculators index the result arrays with these positions, so the lists hold no BPU ids.
MemberLists pag1Members(db::Database &db, const StudyContext &study, vb::ErrorSink *errors)
{
    MemberLists members;
    const VArray &pags = study.VctrPAG1Lst.array();
    for (int p = pags.lbound(1); p <= pags.ubound(1); ++p) {
        std::vector<int> list;
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT BPUID FROM \"_DctBPU\" WHERE PAG1Id = ? AND BDSId = ?"),
            {pags(p), Variant(study.sBDSId)});
        for (; !rs.eof(); rs.moveNext()) {
            const Variant bpu = rs.value(0);
            if (const auto at = FnGetBpuIndex(bpu, study.VctrBPULst))
                list.push_back(*at);
            else if (errors)
                // A BPU without results would otherwise add the first BPU's burden to its aggregate.
                errors->record(vb::err::SubscriptOutOfRange,
                               QStringLiteral("BPU ") + vb::CStr(bpu) + QStringLiteral(" of PAG1 ") + vb::CStr(pags(p))
                                   + QStringLiteral(" has no results; it is left out of the charts"),
                               QStringLiteral("ShowPag1Graphs"));
        }
        // Added even when empty, since the place in the outer list is what ties it to its PAG1.
        members.push_back(std::move(list));
    }
    return members;
}

// Returns nothing on success and otherwise the notice to show. Missing result arrays are refused
// before the progress bar appears or the sound starts.
std::optional<ui::Notice> buildGraphs(ChartLevel level, const ChartBuildInputs &in, ChartState &state)
{
    const ResultArrays &r = *in.results;
    if (!r.ArrYld.isAllocated() || !r.ArrYll.isAllocated() || !r.ArrDaly.isAllocated())
        return ui::Notice(QStringLiteral("Input Arrays ArrDaly,ArrYll and ArrYld may not be properley built. Graphs "
                                         "cannot be shown"),
                          ui::Severity::Plain);
    // The busy sound belongs to the BPU level; a PAG1 build shows the bar alone.
    BuildScope scope(in.progress, level == ChartLevel::Bpu ? in.busySound : QString());
    // A copy takes the new build, so that a failure leaves the charts on show as they were.
    ChartState next = state;
    try {
        build(level, in, scope, next);
    } catch (const vb::VbError &e) {
        return failureNotice(e);
    } catch (const std::exception &e) {
        return failureNotice(vb::asVbError(e));
    }
    // Counted up from the old state and only after a complete build, so an unchanged serial means
    // the charts are still the earlier ones.
    next.buildSerial = state.buildSerial + 1;
    state = std::move(next);
    return std::nullopt;
}

} // namespace vorn::charts
