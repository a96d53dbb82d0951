// FileCommands: File > New, Open, Close, Exit, Help, the toolbar's dispatch, and the abandoning of a new database.
#pragma once
#include "app/AppState.h"
#include "app/ShellHost.h"
#include <QString>

namespace vorn {

// File > New: backs Vorn.stp up into the temporary folder, creates the new database (which applies the
// Preferences: the setup file names it, dbMain opens it, the initialiser is armed), then disarms the initialiser,
// re-reads the setup file and opens Study Setup modeless for the first study. A cancelled or refused file choice
// stops after the backup. A temporary folder that is unset, missing or the program folder itself is refused
// before anything is touched, since the backup would then overwrite or lose the live setup file.
void mnu_New_Click(AppState &state, ShellHost &host);

// Study Setup closed before the new database's first study: the setup file is copied back from the temporary
// folder, dbMain closed, the new database file deleted and the initialiser re-armed; bNewDB then goes False.
// A failed copy or delete shows the error (its number followed by its description) and stops there, bNewDB
// staying True. Without a new database in the making (bNewDB False) nothing is done. Returns whether the new
// database was abandoned.
bool AbandonNewDatabase(AppState &state, ShellHost &host);

// File > Open: the open dialog ("Open VORN Database...", studyFileFilter() as File > New's, starting in the
// working folder); the structure check of the chosen file; accepted, the settings name it (the file name as
// chosen), the Preferences are applied (dbMain opened, the initialiser armed) and the Open-accepted pattern is
// left; refused, the Open-refused pattern, MtxDAP emptied and the refusal message, nothing else changed.
void mnu_Open_Click(AppState &state, ShellHost &host);

// File > Close: dbMain closed, the Closed pattern, the database file name emptied, MtxDAP emptied and the setup
// file rewritten. The study context and the result arrays stay.
void Cls_Click(AppState &state, ShellHost &host);

// File > Exit: the program ends at once.
void mnu_exit_Click(ShellHost &host);

// Help > VORN-Help: the help viewer on vornhelp.hlp in the program folder.
void mnu_vornh_Click(AppState &state);

// The toolbar, by the clicked button's key (compared exactly); other keys do nothing.
void Toolbar1_ButtonClick(AppState &state, ShellHost &host, const QString &key);

// The toolbar's "Close Database": dbMain closed, the Toolbar-closed pattern, the database folder and file name
// emptied, MtxDAP emptied; the setup file is not rewritten.
void closeDatabaseFromToolbar(AppState &state, ShellHost &host);

} // namespace vorn
