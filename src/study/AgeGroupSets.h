// AgeGroupSets: the study's three age-group sets (YLL, YLD, PND): the grids' typing and row deletion, the stored
// sets as displayed or picked, the redefinition question, and the age-group tab's Apply with its feasibility
// check and the one-transaction replacement of the stored sets.
#pragma once
#include "platform/value/Variant.h"
#include "study/StudySetupEnv.h"
#include <QString>
#include <QStringList>

namespace vorn {

namespace grid {
class FlexGridModel;
}
namespace db {
class Database;
}
namespace ui {
class Questions;
}

// The grids' names, as the grid pop-up menu and the Apply's warning tell them apart.
inline constexpr const char *kYllGridName = "rptgrid";
inline constexpr const char *kYldGridName = "Rptgrid2";
inline constexpr const char *kPndGridName = "Rptgrid3";

// The three sets, each the list of its non-empty entries from the top.
struct AgeSets {
    QStringList yll, yld, pnd;
};

// The entries of a set grid: its non-fixed cells of the first non-fixed column, empty cells dropped.
QStringList ageGridEntries(const grid::FlexGridModel &grid);
// Lays an age-group grid out as the tab does: 2 rows, 1 column, 1 fixed row, no fixed column, the column centred.
void layoutAgeGrid(grid::FlexGridModel &grid);
// Empties a grid to its header row and one empty row (2 rows) and writes its header.
void resetAgeGrid(grid::FlexGridModel &grid, const QString &header);
// Fills a grid with a set below its header (FnFillGrid); an empty set leaves the grid as it is. The header is
// written again.
void fillAgeGrid(grid::FlexGridModel &grid, const QStringList &entries, const QString &header);

// The stored sets of a study: ordered by PND (Display Existing) or in stored order (Pick from existing study).
AgeSets storedAgeSets(db::Database &db, const QString &studyId, bool orderByPnd);
// The studies that have stored sets (Combo1 of the pick mode), in query order.
QStringList studiesWithAgeGroups(db::Database &db);

// The Delete key's deletion after its question was answered OK: with 3 rows or more the current row is removed,
// otherwise the current cell is emptied; the grid is then filled again from its cells and its header written.
void deleteAgeGridRow(grid::FlexGridModel &grid, const QString &header);

// ChkRedefineAgeGrps: True when nothing stored depends on the study's sets; otherwise the two questions
// ("For <ID> age definitions already exists do you want to redefine ", then " Are sure you want to redefine it")
// decide, asked through questions; Cancel clears BRemoveRow.
bool ChkRedefineAgeGrps(StudySetupEnv &env, ui::Questions &questions, bool &BRemoveRow);

// What the age-group tab's Apply reads from the window.
struct AgeTabInput {
    AgeSets sets;
    bool BRemoveRow = false;
    QString gridname;
};

// The age-group tab's Apply for the study sBDSId. Refuses with its message: a set left empty; a YLL or YLD set
// longer than the PND set (its further groups could not be stored); an age that is not a whole number (the
// stored fields hold whole numbers); a set whose ages do not rise; YLL and YLD sets that cannot be mapped onto
// each other (the feasibility check). With stored inputs for the sets being redefined it asks first, through
// questions. Then the study's stored sets are replaced in one transaction and reloaded into the study context
// (ArrAgeDfn and the age-sex group lists). Returns whether the sets were stored and the messages to show before
// the report's (a refusal last); clears BRemoveRow when the user cancels.
ApplyOutcome applyAgeTab(StudySetupEnv &env, const AgeTabInput &in, ui::Questions &questions, bool &BRemoveRow,
                         StudyReport &report);

} // namespace vorn
