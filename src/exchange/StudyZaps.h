// StudyZaps: File > Zap > All Study Data and Existing Study Setup.
#pragma once
#include "exchange/ExchangeRows.h"
#include "platform/db/Database.h"
#include <QStringList>

namespace vorn {

// The tables each zap empties, in order.
QStringList studyDataTablesZapped();  // inputs and results
QStringList studySetupTablesZapped(); // the study definitions, units, age groups, weights, and the inputs and results

// Mnu_Submnu_ExtStDt: when any of the data tables holds rows, the question, then all of them emptied in one
// transaction. ok when they were.
exchange::Outcome Mnu_Submnu_ExtStDt(db::Database &dbMain, ui::Questions &questions);

// mnu_exStdSetup: when any of the setup tables holds rows, the question (which says that the stored inputs and
// results go too), then the setup tables and the data tables emptied in one transaction. ok when they were.
exchange::Outcome mnu_exStdSetup(db::Database &dbMain, ui::Questions &questions);

} // namespace vorn
