// ShownRoutines: the exchange routines run as the File menu runs them: their questions asked and their notices
// shown through a prompter, in the order the user meets them. Tests that follow what the user sees call these;
// tests of an outcome's own notices call the routines.
#pragma once
#include "exchange/DataExport.h"
#include "exchange/DictionaryImport.h"
#include "exchange/ImpAllDct.h"
#include "exchange/PopUnitImport.h"
#include "exchange/StudyDataExport.h"
#include "exchange/StudyZaps.h"
#include "exchange/UserLifeTable.h"
#include "platform/ui/Prompter.h"

namespace exchangetest {

using vorn::ui::Prompter;

// The plan's notices, then, when it is ready, the export's questions and notices. True when all was written.
bool exportByCode(const QString &code, const QString &file, vorn::db::Database &dbMain,
                  const vorn::VornSettings &settings, const QString &sBDSId, Prompter &prompter);
vorn::ImportOutcome importDictionary(const vorn::DictionaryMember &member, const QString &file,
                                     vorn::db::Database &dbMain, const vorn::VornSettings &settings,
                                     Prompter &prompter);
vorn::ImportOutcome importAllDictionariesText(const QString &file, vorn::db::Database &dbMain,
                                              const vorn::VornSettings &settings, const QString &sBDSId,
                                              Prompter &prompter, vorn::ui::Progress *progress);
vorn::ImpAllDctResult ImpAllDct(const QString &file, vorn::db::Database &dbMain, const vorn::VornSettings &settings,
                                Prompter &prompter, vorn::ui::Progress *progress = nullptr);
bool FnImpPopUntsAll(vorn::PopUnitKind kind, const QString &file, vorn::db::Database &dbMain,
                     const vorn::VornSettings &settings, const QString &sBDSId, Prompter &prompter);
bool ExportStudyData(vorn::StudyDataKind kind, const QString &file, vorn::db::Database &dbMain,
                     const vorn::StudyContext &ctx, Prompter &prompter);
bool Mnu_Submnu_DfltDicMps(vorn::db::Database &dbMain, const QString &sBDSId, Prompter &prompter);
bool Mnu_Submnu_ExtStDt(vorn::db::Database &dbMain, Prompter &prompter);
bool mnu_exStdSetup(vorn::db::Database &dbMain, Prompter &prompter);
vb::Variant RtvValuesDBF(const QString &fileName, const vorn::VornSettings &settings, Prompter &prompter);
vb::Variant RtvValues(const QString &fileName, Prompter &prompter);
bool exportUserLifeTable(const vb::Variant &table, const QString &fileName, const vorn::VornSettings &settings,
                         Prompter &prompter);

} // namespace exchangetest
