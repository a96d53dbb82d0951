// The study's aggregates and their units, and the grouping of a result array over them.
#include "reports/Pag1Groups.h"
#include "platform/value/Runtime.h"
#include "reports/NLeadCause6D.h"

namespace vorn::reports {

using vb::Variant;
using vb::VArray;

Pag1Groups readPag1Groups(db::Database &db, const QString &sBDSId, const VArray &labels)
{
    Pag1Groups out;
    // Both queries compare the study id the same way, so an aggregate listed by the first has its units found by
    // the second; the order is the ids' own.
    db::Recordset aggregates = db.openRecordset(
        QStringLiteral("SELECT DISTINCT PAG1Id FROM \"_DctPAG1\" WHERE UPPER(TRIM(bdsid)) = UPPER(TRIM(?)) AND PAG1Id "
                       "IN (SELECT DISTINCT PAG1Id FROM \"_DctBPU\" WHERE UPPER(TRIM(bdsid)) = UPPER(TRIM(?))) "
                       "ORDER BY PAG1Id"),
        {Variant(sBDSId), Variant(sBDSId)});
    QStringList ids;
    for (; !aggregates.eof(); aggregates.moveNext())
        ids << vb::CStr(aggregates.value(0));
    for (const QString &id : ids) {
        db::Recordset units = db.openRecordset(
            QStringLiteral("SELECT DISTINCT BPUID FROM \"_DctBPU\" WHERE UPPER(TRIM(PAG1Id)) = UPPER(TRIM(?)) AND "
                           "UPPER(TRIM(bdsid)) = UPPER(TRIM(?)) ORDER BY BPUID"),
            {Variant(id), Variant(sBDSId)});
        std::vector<int> group;
        for (; !units.eof(); units.moveNext()) {
            const Variant unit = units.value(0);
            const int at = FnFindInList(labels, 1, unit);
            if (at < 0)
                out.missingUnits << vb::CStr(unit);
            else
                group.push_back(at);
        }
        if (group.empty())
            continue;
        out.ids << id;
        out.members.push_back(std::move(group));
    }
    return out;
}

std::optional<Pag1Report> MKPag1Rpt(const VArray &arr, const VArray &labels, db::Database &db, const QString &sBDSId)
{
    if (!labels.isAllocated() || labels.ubound(1) < 1)
        return std::nullopt;
    const Pag1Groups groups = readPag1Groups(db, sBDSId, labels);
    if (groups.ids.isEmpty())
        return std::nullopt;
    Pag1Report r;
    r.arr = FnAggr6DByGrp(arr, groups.members);
    if (!r.arr.isAllocated())
        return std::nullopt;
    r.labels = labels;
    VArray ids = VArray::make1D(int(groups.ids.size()));
    for (int i = 0; i < groups.ids.size(); ++i)
        ids(i) = Variant(groups.ids[i]);
    r.labels(1) = Variant(std::move(ids));
    r.missingUnits = groups.missingUnits;
    return r;
}

} // namespace vorn::reports
