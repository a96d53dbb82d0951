// WorkbenchSetup: what the inputs window reads when it is opened: the refusals that keep it shut, the study's
// BPU list and cause list, and the columns of the cause-of-death sheet.
#pragma once
#include "platform/db/Database.h"
#include "studydb/StudyContext.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

struct WorkbenchSetup {
    // Set when the window must not open; the text and whether it carries the exclamation icon.
    std::optional<QString> refusal;
    bool refusalExclamation = false;
    QStringList bpuIds, bpuNames;       // in the table's order
    QStringList causeCodes, causeNames; // the study's causes
    QString causeWarning;               // set when the study marks no cause (the window still opens)
    QStringList codLabels;              // YLL age-sex labels, blanks dropped, sorted as text
};

WorkbenchSetup loadWorkbenchSetup(db::Database &db, const StudyContext &ctx);

// The BPU caption of the sheets: "<level>:<name>(<id>)".
QString bpuCaption(const StudyContext &ctx, const QString &bpuName, const QString &bpuId);
// "<study id> / <year>".
QString studyCaption(const StudyContext &ctx);

} // namespace vorn
