// StudyRecords: the studies of _DctBDS as the study tab lists and changes them: the list of the studies grid,
// the years of a study, making a study or one of its years current, and adding a new study (the study tab's Apply);
// and whether a dictionary table holds any row.
#pragma once
#include "platform/value/Variant.h"
#include "study/StudySetupEnv.h"
#include <QString>
#include <QStringList>

namespace vorn {

namespace db {
class Database;
}

// True when the table holds at least one row; false when the database is closed or has no such table. The
// name is checked and quoted (a configured name may come from the settings).
bool tableHasRows(db::Database &db, const QString &table);

// FnStudyNotInDB: True when _DctBDS has no row of the id (trimmed, compared without case); an empty id asks
// whether the table is empty.
bool FnStudyNotInDB(db::Database &db, const QString &id);

// The years stored for a study, in table order (the year list of the studies grid).
QList<int> studyYears(db::Database &db, const QString &id);

// The current row of _DctBDS (the one marked Slct), when there is one.
struct StudyRow {
    QString id;
    int year = 0;
    QString title;
    QString scheme;
    bool current = false;
};
bool currentStudyRow(db::Database &db, StudyRow &row);

// "Pick an existing Study": the rows of _DctBDS for the studies grid as a 2-D array (row, field in table
// order), the studies in order of first appearance; with a current row, the current study's rows are left out
// and the current row is put last. Empty when the table has no row.
vb::Variant studiesGridList(db::Database &db);
// Every row of _DctBDS in table order as a 2-D array (row, field in table order); Empty when there is none.
vb::Variant studiesTable(db::Database &db);

// Moves the current mark to (id, year): every row loses it, then that row gets it, in one transaction so the
// database never stays without a current study. False (nothing changed) when the row does not exist.
bool makeStudyCurrent(db::Database &db, const QString &id, int year);

// What the study tab's Apply is given.
struct NewStudyInput {
    bool pickExisting = false; // "Pick an existing Study" is selected: nothing is added
    bool markCurrent = false;  // "Mark as Current" is ticked
    bool idBoxEnabled = true;
    QString id;
    QString yearText;
    QString title;
    vb::Variant years; // VctrStudyYears
};

enum class NewStudyOutcome {
    NothingToDo,      // picking an existing study
    Refused,          // nothing was written (the notice says why, but for a disabled id box)
    RefusedDefineNew, // the same, and "Define new Study" is to be selected
    Added,            // the study's rows and its selection column are stored
};

struct NewStudyResult {
    NewStudyOutcome outcome = NewStudyOutcome::NothingToDo;
    std::vector<ui::Notice> notices; // a refusal's message, shown before the report's
};

// The study tab's Apply. Checks the boxes (blank id, year or title, an id already stored, an id that cannot name
// a column; a refusal comes back with its message), then writes the study's rows (one per year; with "Mark as Current" the first year is made the
// current study and every other row loses its mark) and adds its Boolean column to _DctBDM, all in one
// transaction. The study context then works on the new study (sBDSId; with "Mark as Current" also the current
// year, its first, the emptied study arrays and the scheme reload, whose report goes to `report`). Database errors
// are thrown (nothing is then written).
NewStudyResult applyStudyTab(StudySetupEnv &env, const NewStudyInput &in, StudyReport &report);

} // namespace vorn
