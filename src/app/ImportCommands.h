// ImportCommands: the File > Import items that hand a chosen exchange file to the exchange readers: all
// dictionaries from a database, worksheet or workbook, and the user standard life table.
#pragma once
#include "app/AppState.h"
#include "app/ShellHost.h"

namespace vorn {

// The filter both imports offer, five kinds.
QString importFileFilter();

// File > Import > Dictionaries and Maps > All Dictionaries: the open dialog "Import From" in the import-data
// folder; a database, worksheet or workbook (".mdb", ".wk1", ".xls", any case) is named in FlImptNm and imported
// by ImpAllDct, the main progress bar following it, then hidden. A text file is not read yet (the command says it
// is not available); a cancelled dialog or another kind ends the command with nothing done.
void mnu_All_Dic_Click(AppState &state, ShellHost &host);

// File > Import > User Defined Standard Life Table: the open dialog "Import User Defined Life Table data  from";
// for a worksheet, workbook, dBase file or database the format question (Yes/No), then the table is read
// (ImportToArr of USRLTSTBLNM, or RtvValuesDBF) and checked; it becomes the settings' DatLts only when it
// passes (a failed check leaves no user table). A read error shows "The data could not be imported sucessfully
// because " and its description, the user table kept as it was. A text file is not read yet (not available).
void Mnu_SubMnu_UsrStdLftbl_Click(AppState &state, ShellHost &host);

} // namespace vorn
