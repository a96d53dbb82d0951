// HeldResults: the year and population units the results in memory were computed or loaded for, read from their
// own labels, and whether they are still the current study's.
#pragma once
#include "kernel/ResultArrays.h"
#include "studydb/StudyContext.h"
#include <QString>
#include <QStringList>

namespace vorn {

struct HeldResults {
    bool held = false; // a result array is in memory
    QStringList years; // the years it was made for, as its labels name them
    QStringList units; // its BPU ids, in its order
};

HeldResults heldResults(const ResultArrays &results);

// Results are shown only under the year, units, causes and sequelae they were made for. Empty when none are held or they are of
// the context's current year and units; otherwise what to tell the user as they are put away.
QString resultsOfAnotherYear(const ResultArrays &results, const StudyContext &ctx);
// What to tell the user as the results in memory are put away because another study is made current; empty
// when none are held.
QString resultsOfAnotherStudy(const ResultArrays &results);
// What to tell the user as the results in memory are put away because what they were computed from is gone
// ("the study's data they were computed from were deleted"); empty when none are held.
QString resultsPutAway(const ResultArrays &results, const QString &why);

// Whose figures a window shows or takes: the current study and the year ("LODZ - 2021"), the year the results in
// memory carry where some are held, else the current year. Empty without a current study.
QString yearHeading(const StudyContext &ctx, const ResultArrays &results);

} // namespace vorn
