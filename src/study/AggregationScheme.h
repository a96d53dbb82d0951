// AggregationScheme: the population aggregation schemes of _DfnBPUPAGDscrptrs as the scheme tab shows, picks,
// checks and stores them (the scheme tab's Apply).
#pragma once
#include "study/StudySetupEnv.h"
#include <QString>
#include <QStringList>

namespace vorn {

namespace db {
class Database;
}

struct SchemeRow {
    QString PAGSch;
    QString BPU;
    QString PAG1;
    QString PAG2;
};

// The scheme the study names in _DctBDS (the first row found); false when it has none.
bool studyScheme(db::Database &db, const QString &studyId, SchemeRow &row);
// The scheme of that identifier (trimmed); false when there is none.
bool findScheme(db::Database &db, const QString &schemeId, SchemeRow &row);
// Every stored scheme identifier, in table order.
QStringList schemeIds(db::Database &db);

// The message of the identifier check when the scheme box loses the focus: " Already PAGSch : <text>record exist
// in the _DfnBPUPAGDscrptrs" when the identifier is stored; empty when it is not (or the box is empty).
QString schemeIdTaken(db::Database &db, const QString &boxText);

// What the scheme tab's Apply reads.
struct SchemeInput {
    QString PAGSch; // Txtpagsch
    QString BPU;    // txtbpu
    QString PAG1;   // tXTPAG1
    QString PAG2;   // TXTPAG2
};

// The scheme tab's Apply for the study sBDSId. Refuses an empty box with the message to show ("PAGSch is blank Append
// record is not possible", "BPUDscrptr are not entered", "PAG1Dscrptr are not entered", "PAG2Dscrptr are not
// entered"). Otherwise adds or updates the scheme row and names the scheme on every year row of the study, in one
// transaction; the identifier is trimmed everywhere, so it is stored as every lookup finds it. The study context
// takes the three level names and the main window its level captions. Returns whether it stored.
ApplyOutcome applySchemeTab(StudySetupEnv &env, const SchemeInput &in);

} // namespace vorn
