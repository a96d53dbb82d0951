// StudyZaps: File > Zap > All Study Data and Existing Study Setup.
#pragma once
#include "platform/db/Database.h"
#include <QStringList>

namespace vorn {

namespace ui {
class Prompter;
}

// The tables each zap empties, in order.
QStringList studyDataTablesZapped();  // inputs and results
QStringList studySetupTablesZapped(); // the study definitions, units, age groups, weights, and the inputs and results

// Mnu_Submnu_ExtStDt: when any of the data tables holds rows, the question, then all of them emptied in one
// transaction. True when they were.
bool Mnu_Submnu_ExtStDt(db::Database &dbMain, ui::Prompter &prompter);

// mnu_exStdSetup: when any of the setup tables holds rows, the question (which says that the stored inputs and
// results go too), then the setup tables and the data tables emptied in one transaction. True when they were.
bool mnu_exStdSetup(db::Database &dbMain, ui::Prompter &prompter);

} // namespace vorn
