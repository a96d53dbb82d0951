/*
 * Totals one measure of the burden array by cluster, subgroup or group, with one result column per
 * BPU or per list of BPUs. Both public summations pass through sumByLevel, which first has
 * LoadDictionary fill the shared DictLevels, then turns each study cause into its level code and
 * adds the burden cells whose cause has the code of the row. They differ only in the function that
 * names the BPU indexes behind a column. Errors of type VbError are turned into notices here and
 * do not reach the caller.
 */
#include "compinputs/DictLevels.h"
#include "compinputs/InputDetail.h"
#include "platform/db/Identifier.h"
#include <functional>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;

namespace {

// The three queries share the aliases COBcd and Descr, so LoadDictionary can read any level with
// the same field names. Another level raises InvalidCall, which LoadDictionary catches and shows
// as its message.
QString levelQuery(int level)
{
    switch (level) {
    case 1: return QStringLiteral("select ClstrCd as COBcd, Cluster as Descr from _DctBDMClstr");
    case 2: return QStringLiteral("select SGrpCd as COBcd, SubGroup as Descr from _DctBDMSGrps");
    case 3: return QStringLiteral("select grpcd as COBCd ,[Group] as Descr from _DctBDMGrps");
    default: throw VbError(vb::err::InvalidCall);
    }
}

// Columns follow the order of fields, not that of the SELECT. The array is sized from recordCount
// before the rows are walked, so that count must cover every row visited; both callers test for an
// empty recordset first.
VArray tableOf(db::Recordset &rs, const QStringList &fields)
{
    VArray t = VArray::make2D(rs.recordCount(), int(fields.size()));
    int r = 0;
    for (; !rs.eof(); rs.moveNext(), ++r)
        for (int c = 0; c < fields.size(); ++c)
            t.at({r, c}) = rs.value(fields[c]);
    return t;
}

// Adds a cell to a total: a Null cell adds nothing but makes the total a number.
void addInto(Variant &total, const Variant &cell)
{
    if (cell.isNull())
        total = Variant(numericValue(total));
    else
        total = Variant(numericValue(cell) + numericValue(total));
}

// The level code of every cause of the study, in MtxCobCd order.
std::vector<QString> causeLevelCodes(const StudyContext &ctx, const DictLevels &levels, int level)
{
    // Codes are appended from position 0 whatever the lower bound of the list, because sumByLevel
    // looks them up by the burden array's zero-based cause index.
    const VArray &causes = ctx.MtxCobCd.array();
    std::vector<QString> codes;
    for (int c = causes.lbound(1); c <= causes.ubound(1); ++c)
        codes.push_back(FnGetCobLvlCd(levels, textOf(causes.at({c, 0})), level));
    return codes;
}

// The summation both procedures share; column p + 1 of the result totals the BPU indexes of members[p].
Variant sumByLevel(db::Database &db, const StudyContext &ctx, const VArray &burden, int level, int measure,
                   int yearIndex, DictLevels &levels, ui::NoticeSink *messages, int columns,
                   const std::function<std::vector<int>(int)> &members)
{
    // The load has to come first: lvl refers to the array held in levels, and the cause codes are
    // looked up in the map loaded with it.
    LoadDictionary(db, ctx.sBDSId, level, levels, messages);
    const VArray &lvl = levels.MtxLvlDct.array();
    const std::vector<QString> causeCodes = causeLevelCodes(ctx, levels, level);
    const int lastDap = burden.ubound(3);
    const int lastCause = burden.ubound(4);
    const int lastGroup = burden.ubound(5);
    // Bounds are inclusive, so 3 columns give indexes 0 to 3: the code in 0 and the totals in 1 to
    // 3.
    VArray out({{0, lastDap}, {0, lvl.ubound(1)}, {0, columns}});
    for (int d = 0; d <= lastDap; ++d) {
        for (int g = 0; g <= lvl.ubound(1); ++g) {
            const Variant &codeCell = lvl.at({g, 0});
            out.at({d, g, 0}) = codeCell;
            const QString code = textOf(codeCell);
            for (int p = 0; p < columns; ++p) {
                // members is asked again for each DAP and level row, so it must give the same
                // indexes every time.
                for (int b : members(p)) {
                    for (int c = 0; c <= lastCause; ++c) {
                        // An empty code is skipped because causes without a code at this level
                        // also carry "", and would otherwise be summed under it. The size test
                        // covers a burden array with more causes than the study list. With cause
                        // codes A, B, A, the row of A adds causes 0 and 2.
                        if (code.isEmpty() || size_t(c) >= causeCodes.size() || causeCodes[size_t(c)] != code)
                            continue;
                        for (int a = 0; a <= lastGroup; ++a)
                            addInto(out.at({d, g, p + 1}), burden.value(yearIndex, b, d, c, a, measure));
                    }
                }
            }
        }
    }
    return Variant(out);
}

} // namespace

void LoadDictionary(db::Database &db, const QString &studyId, int level, DictLevels &levels, ui::NoticeSink *messages)
{
    try {
        db::Recordset rs = db.openRecordset(levelQuery(level));
        // A level without rows leaves no stale codes of an earlier call behind.
        levels.MtxLvlDct = rs.eof() ? Variant()
                                    : Variant(tableOf(rs, {QStringLiteral("COBCd"), QStringLiteral("Descr")}));
        rs.close();

        // The study's id is itself a column name of _DctBDM, where a nonzero value marks the
        // causes in use. A column name cannot be bound as a parameter, hence the quoting.
        const QString column = db::quoteIdentifier(studyId.trimmed());
        // The inner join drops causes without a cluster, while the left joins keep those lacking a
        // subgroup or group, with Null in its place.
        db::Recordset map = db.openRecordset(
            QStringLiteral("SELECT b.CobCd AS CODCd, c.ClstrCd AS ClstCd, s.SGrpCd AS SGpCd, g.GrpCd AS GCd "
                           "FROM ((_DctBDM AS b INNER JOIN _DctBDMClstr AS c ON b.ClstrCd = c.ClstrCd) "
                           "LEFT JOIN _DctBDMSGrps AS s ON c.SGrpCd = s.SGrpCd) "
                           "LEFT JOIN _DctBDMGrps AS g ON s.GrpCd = g.GrpCd "
                           "WHERE b.%1 <> 0 ORDER BY b.CobCd")
                .arg(column));
        if (map.eof()) {
            levels.MtxCobLvlMap = Variant();
            ui::notify(messages, {QStringLiteral("Please fill up the Required Level dictionary"), ui::Severity::Plain});
            return;
        }
        // FnGetCobLvlCd relies on this column order, which differs from the SELECT's.
        levels.MtxCobLvlMap = Variant(tableOf(map, {QStringLiteral("CODCd"), QStringLiteral("GCd"),
                                                    QStringLiteral("SGpCd"), QStringLiteral("ClstCd")}));
    } catch (const VbError &e) {
        ui::notify(messages, {QStringLiteral("Error from LoadDictionary of DALYDist module : ") + e.description(),
                              ui::Severity::Plain});
    }
}

QString FnGetCobLvlCd(const DictLevels &levels, const QString &causeCode, int level)
{
    if (!levels.MtxCobLvlMap.isArray())
        return QString();
    // The map runs from group to cluster while levels run from cluster to group, so the column is
    // 4 minus the level: level 1 reads column 3.
    const int column = level == 1 ? 3 : level == 2 ? 2 : level == 3 ? 1 : -1;
    const VArray &map = levels.MtxCobLvlMap.array();
    const QString wanted = causeCode.trimmed();
    for (int r = map.lbound(1); r <= map.ubound(1); ++r) {
        // The comparison is case-sensitive, and the first matching row decides.
        if (textOf(map.at({r, 0})).trimmed() != wanted)
            continue;
        return column < 0 ? QString() : textOf(map.at({r, column})).trimmed();
    }
    return QString();
}

Variant FnGrpBDNPnl(db::Database &db, const StudyContext &ctx, const VArray &burden, int level, int measure,
                    int yearIndex, DictLevels &levels, ui::NoticeSink *messages)
{
    try {
        const int lastBpu = burden.ubound(2);
        // A BPU of the study beyond the burden array's last index gets no members, so its column
        // stays Empty instead of being read out of bounds.
        return sumByLevel(db, ctx, burden, level, measure, yearIndex, levels, messages, countOf(ctx.VctrBPULst),
                          [&](int p) { return p <= lastBpu ? std::vector<int>{p} : std::vector<int>{}; });
    } catch (const VbError &e) {
        ui::notify(messages, {QStringLiteral("Error from FnGrpBDNPnl procedure : ") + QString::number(e.number())
                                  + QStringLiteral("     ") + e.description(),
                              ui::Severity::Plain});
        return Variant();
    }
}

Variant FnGrpBDNPnlpag1(db::Database &db, const StudyContext &ctx, const VArray &burden, int level, int measure,
                        const Variant &memberLists, int yearIndex, DictLevels &levels, ui::NoticeSink *messages)
{
    try {
        const VArray &lists = memberLists.array();
        const int n = lists.ubound(1) - lists.lbound(1) + 1;
        return sumByLevel(db, ctx, burden, level, measure, yearIndex, levels, messages, n, [&](int p) {
            // Each entry of a list is added as it comes: an index listed twice counts twice, and a
            // BPU in two lists counts in both columns.
            std::vector<int> bpus;
            const Variant &list = lists.at({lists.lbound(1) + p});
            if (list.isArray()) {
                const VArray &l = list.array();
                for (int i = l.lbound(1); i <= l.ubound(1); ++i)
                    bpus.push_back(int(l.at({i}).toLong()));
            }
            return bpus;
        });
    } catch (const VbError &e) {
        ui::notify(messages, {QStringLiteral("Error from FnGrpBDNPnlpag1 procedure : ") + QString::number(e.number())
                                  + QStringLiteral("     ") + e.description(),
                              ui::Severity::Plain});
        return Variant();
    }
}

} // namespace vorn
