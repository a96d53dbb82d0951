// ShellForms: the names of the program's windows, the registration of the shell's own, and the program's start.
#pragma once
#include <QString>

namespace vorn {

class frmVORNSetup;
struct AppState;
struct StudySetupEnv;

// Window names, as the form registry knows them. Windows of later subsystems register under these names (with
// FormOptions{true} for the multiple-document children); a command whose window is not registered does nothing.
namespace formname {
inline constexpr const char *frmSplash = "frmSplash";
inline constexpr const char *frmAbout = "frmAbout";
inline constexpr const char *frmgridtest = "frmgridtest";
inline constexpr const char *frmVORNSetup = "frmVORNSetup";
inline constexpr const char *FRMBULDMAINCLDIC = "FRMBULDMAINCLDIC"; // dictionary editor, modal
inline constexpr const char *DEFINESTUDY1 = "DEFINESTUDY1";         // Study Setup, modal from the menu
inline constexpr const char *defpopunits = "defpopunits";
inline constexpr const char *NewFrmInputs = "NewFrmInputs"; // inputs workbench, modal
inline constexpr const char *frmCOB = "frmCOB";
inline constexpr const char *frmShowRslt = "frmShowRslt";
inline constexpr const char *frmPopDthAS = "frmPopDthAS";
inline constexpr const char *frmCompDALY = "frmCompDALY";
inline constexpr const char *frmLoadStatus = "frmLoadStatus";
inline constexpr const char *FrmShwCntMem = "FrmShwCntMem";
inline constexpr const char *frmPopPrymd = "frmPopPrymd";
inline constexpr const char *frmDale = "frmDale";
inline constexpr const char *FrmLifeTableEntry = "FrmLifeTableEntry";
inline constexpr const char *frmYLLCal = "frmYLLCal";
inline constexpr const char *frmDALYCal = "frmDALYCal";
inline constexpr const char *frmInterpolate = "frmInterpolate";
inline constexpr const char *frmoiagd = "frmoiagd";
inline constexpr const char *frmToolsPP = "frmToolsPP";
} // namespace formname

// Registers the shell's windows (About, error list, Preferences) with ui::forms(); the Preferences dialog is
// bound to appState()'s settings and its Apply opens the database and re-arms the main window's initialiser.
void registerShellForms();
// Registers the windows of the other subsystems linked into the program (those built so far): the grids' pop-up
// menus, Study Setup (and File > New's hook that opens it), the computation, stored-results, content-in-memory and
// result windows over appState()'s computation session; then plugs the computation inputs and the result grid
// into the shell's hooks (plugProgramHooks).
void registerProgramForms();

// The error list writes its log errorsrec.stp into the statistical-output folder the settings name (the program
// folder while they name none). Called whenever settings are read or applied.
void followErrorLogFolder(AppState &state);

// Ends the program at once, no question and no unload handler: the clean close recorded (recordSessionEnd), then
// appState()'s endProgram hook when set (tests), else every window hidden and the event loop told to exit.
void endProgramAtOnce();
// What every way out of the program does to the study file: a file that was sound when it was opened, and is not
// inside a transaction, is recorded as closed cleanly. File > Exit (menu, Ctrl+X, toolbar), closing the main
// window, the application quitting and the desktop session ending all come here.
void recordSessionEnd(AppState &state);
// Connects the application's quitting and the session's end to recordSessionEnd (once per application).
void watchSessionEnd();

// Study Setup's view of the program's state (settings, database, study context) with its effects sent to the
// main window (Timer1, menu items and toolbar buttons, level captions), the result arrays, the abandoning of a
// new database and sTxtNameforInputs. Without a main window the window effects do nothing.
StudySetupEnv studySetupEnv(AppState &state);

// File > New's last step: a fresh Study Setup, tabs 0 to 2 on and 3 and 4 off, shown modeless.
void showStudySetupForNewDatabase();

// The Preferences dialog, loaded (hidden) when it is not yet.
frmVORNSetup *preferences();

// What the program holds of the open database's results: the result arrays and their labels, the computation
// inputs, DALE, the epidemiological rows held in memory, the chosen DAP sets, the kernel's check table and the
// error list; the windows that show them are closed. Run whenever another database is opened, a new one made or
// the open one closed, so that nothing of one file is shown or stored as another's.
void forgetResultsOfTheDatabase(AppState &state);
// Results are shown only under the year and units they were made for: once the current study's year or units
// are others, the results in memory, their windows and DALE's figures are put away, saying so. True when they were.
bool putAwayResultsOfAnotherYear(AppState &state);
// Another study is made current: the results in memory and DALE's figures are put away, saying so when results
// were held.
void putAwayResultsOfAnotherStudy(AppState &state);
// What the results in memory were computed from is gone (a zap): they are put away, with DALE's figures, saying
// why when results were held.
void putAwayResultsBecause(AppState &state, const QString &why);

// Opens the study database the Preferences' Apply names as dbMain. Another file than the open one drops the
// results of the open one first. A failure closes dbMain silently: the
// initialiser that runs next reports the database in its structure check.
void openAppliedDatabase(const QString &path);

// The program's start: registers the windows and shows the splash, whose timer shows the main window.
void startProgram();

} // namespace vorn
