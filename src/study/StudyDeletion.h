// StudyDeletion: deleting a study that is not current: the question naming the population units it shares with
// other studies, and the deletion of its definitions, its own input rows and its selection column.
#pragma once
#include <QString>

namespace vorn {

namespace db {
class Database;
}
namespace ui {
class Questions;
}

// The two lists of the question: the BPUs of other studies whose ids the study also has ("mapped") and those it
// has not ("unmapped"); each row gives its study id, "-", its BPU id and two blanks.
struct DeletionSummary {
    QString mapped;
    QString unmapped;
};
DeletionSummary deletionSummary(db::Database &db, const QString &id);
// The question asked before deleting (Yes and No).
QString deletionQuestion(const QString &id, const DeletionSummary &summary);

// Deletes the study in one transaction:
// - the input rows (DatADW, DatADWSqla, DatASDR, DatCSM, DatPOP) of the study's BPUs for every year of the study,
//   except the rows of a BPU and year that another study also has (input rows are keyed by BPU and year, not by
//   study, so those rows are that study's data as well);
// - its rows of _DfnAgeGrps, _DctPAG2, _DctPAG1, _DctBPU and _DctBDS (every year);
// - its selection column of _DctBDM, when it has one (the dictionary's own fields are never dropped).
// Throws vb::VbError; nothing is deleted then.
void deleteStudyData(db::Database &db, const QString &id);

// DeleteStudy(id, year): asks the question (Yes and No) through questions and, on Yes, deletes the study
// (deleteStudyData). The year of the grid row no longer limits what is deleted. Returns whether the study was
// deleted. Errors are thrown.
bool DeleteStudy(db::Database &db, const QString &id, int year, ui::Questions &questions);

} // namespace vorn
