// ImportCommands: the File > Import, Export and Zap items: each asks for its file, hands it to the exchange
// code and, after a change to the study database, re-arms the initialiser so no stale study context remains.
#pragma once
#include "app/AppState.h"
#include "app/ShellHost.h"
#include <functional>

namespace vorn {

// The command of an Import, Export or Zap leaf by item name; empty for another item.
std::function<void(AppState &, ShellHost &)> exchangeCommand(const QString &item);

// File > Import > Dictionaries and Maps > All Dictionaries: the open dialog "Import From" in the import-data
// folder; a text file is read by its sections; a database, worksheet or workbook (".mdb", ".wk1", ".xls", any
// case) is named in FlImptNm and imported by ImpAllDct, the main progress bar following it, then hidden; a
// cancelled dialog or another kind ends the command with nothing done.
void mnu_All_Dic_Click(AppState &state, ShellHost &host);

// File > Import > User Defined Standard Life Table: the open dialog "Import User Defined Life Table data  from";
// the format question (Yes/No), then the table is read (RtvValues, ImportToArr of USRLTSTBLNM, or RtvValuesDBF)
// and checked; it becomes the settings' DatLts only when it passes: any failure keeps the table held before.
void Mnu_SubMnu_UsrStdLftbl_Click(AppState &state, ShellHost &host);

} // namespace vorn
