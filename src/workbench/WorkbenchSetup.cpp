// The inputs window's opening checks and lists.
#include "workbench/WorkbenchSetup.h"
#include "platform/db/Recordset.h"
#include "platform/value/VbError.h"
#include "study/StudyCauses.h"

namespace vorn {

// Fills one WorkbenchSetup in a fixed order: the age-group count, the BPUs, the cause column, the
// causes, then the labels held in the study context. The first three checks return at once when
// they fail, leaving the later lists empty, while a study without causes gets only a warning and
// goes on. The last check sets a refusal after the lists are filled, so a caller has to test
// refusal rather than the lists.
WorkbenchSetup loadWorkbenchSetup(db::Database &db, const StudyContext &ctx)
{
    WorkbenchSetup s;
    const vb::Variant id(ctx.sBDSId);
    {
        db::Recordset ages = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM _DfnAgeGrps WHERE BDSId = ?"), {id});
        if (ages.value(0).toDouble() == 0) {
            s.refusal = QStringLiteral("There are No Age Definitions Defined for the study ") + ctx.sBDSId;
            return s;
        }
    }
    db::Recordset bpus = db.openRecordset(QStringLiteral("SELECT BPUID, BPUName FROM _DctBPU WHERE BDSId = ?"), {id});
    for (; !bpus.eof(); bpus.moveNext()) {
        s.bpuIds << bpus.value(0).toString();
        s.bpuNames << bpus.value(1).toString();
    }
    // The message adds an "s" to the level's name: "Ward" reads " No Wards for the current Study
    // Id present".
    if (s.bpuIds.isEmpty()) {
        s.refusal = QStringLiteral(" No ") + ctx.sBPUDscrptr + QStringLiteral("s for the current Study Id present");
        s.refusalExclamation = true;
        return s;
    }
    QString column;
    try {
        column = studySelectionColumn(db, ctx.sBDSId);
    } catch (const vb::VbError &) {
        s.refusal = QStringLiteral("There are no causes of burden mentioned for the current study.Please check the "
                                   "study setup.Study Inputs will not continue working");
        s.refusalExclamation = true;
        return s;
    }
    // The column's name is joined into the SQL because a ? can stand only for a value. Rows where
    // it is Null drop out too, as Null <> 0 is not true.
    db::Recordset causes = db.openRecordset(QStringLiteral("SELECT CobCd, Disease FROM _DctBDM WHERE ") + column
                                            + QStringLiteral(" <> 0"));
    for (; !causes.eof(); causes.moveNext()) {
        s.causeCodes << causes.value(0).toString();
        s.causeNames << causes.value(1).toString();
    }
    if (s.causeCodes.isEmpty())
        s.causeWarning = QStringLiteral(" No Causes of Death has been setup for the current Study ");
    if (ctx.ArrAsgYll.isArray()) {
        const vb::VArray &a = ctx.ArrAsgYll.array();
        // Runs between the array's own bounds, both included, so it need not start at 0.
        for (int i = a.lbound(); i <= a.ubound(); ++i) {
            const QString label = a(i).toString().trimmed();
            if (!label.isEmpty())
                s.codLabels << label;
        }
    }
    // Text order puts "10-14" before "5-9"; equal labels are all kept.
    std::sort(s.codLabels.begin(), s.codLabels.end());
    if (!ctx.ArrAgeDfn.isArray() || !ctx.VctrPndAge.isArray()) {
        s.refusal = QStringLiteral("The age-definitions cannot be obtained from the source.The Study - Inputs module "
                                   "will not continue functioning.");
        s.refusalExclamation = true;
    }
    return s;
}

QString bpuCaption(const StudyContext &ctx, const QString &bpuName, const QString &bpuId)
{
    return ctx.sBPUDscrptr + QStringLiteral(":") + bpuName + QStringLiteral("(") + bpuId + QStringLiteral(")");
}

QString studyCaption(const StudyContext &ctx)
{
    return ctx.sBDSId + QStringLiteral(" / ") + QString::number(ctx.iBDSYear);
}

} // namespace vorn
