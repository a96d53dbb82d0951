// AppState: the program's shared state (settings, open database, study context, error list, results, shell
// variables) reached through one accessor, and the hooks through which later subsystems plug into the shell.
#pragma once
#include "compinputs/ErrList.h"
#include "compinputs/InputRun.h"
#include "kernel/ResultArrays.h"
#include "platform/ui/CommonDialog.h"
#include "platform/value/Variant.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include "studydb/StudyDatabase.h"
#include "util/GridClipboard.h"
#include "workbench/EpiTables.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace vorn {

class ComputeHost;

// The main window's public variables and the mode variables its menu handlers pass to the windows they open.
struct MainMenuVars {
    int16_t iselectrpt = 0;         // outline shown by frmCOB: 1 causes of burden, 2 population-unit schema
    bool reply = true;              // the setup file names a usable study database
    bool bChkDB = true;             // result of the initialiser's structure check
    QString FlImptNm;               // exchange file chosen for importing all dictionaries
    int16_t CalChos = 0;            // 0 a View result view, 1 DALYs - Quick, 2 DALYs - Sensitivity Analysis
    bool SqlaDblClk = false;        // a double-click in a result grid may open the sequela detail
    int16_t iRsltKind = 0;          // result kind shown by the result grid (0 disability weights, 1 deaths, 3..7)
    int16_t iCalMode = 0;           // calculator shown by frmYLLCal: 0 YLL, 1 IYLD, 2 PYLD
    int16_t iPopDth = 0;            // frmPopDthAS: 1 population, 2 deaths by age and sex
    int16_t iCrntBpu = 0;           // frmPopPrymd: position in VctrBPULst of the BPU drawn
    ui::CommonDialog CommonDialog1; // the main window's file dialog; its settings persist between shows
};

// Study Setup's public variable read by other windows after it has closed.
struct StudySetupVars {
    QString sTxtNameforInputs; // the study title as Study Setup left it (the inputs window's caption)
};

// Arrays of DALE, built on demand by the Compute menu.
struct ComputedArrays {
    vb::Variant ArrDale; // DALE results
};

// Procedures of other subsystems the shell calls through the state, so that a test can put its own in their place.
// registerProgramForms() plugs the program's own into every hook (plugProgramHooks and the windows' registrations);
// a hook a test has set first is kept. A command whose hook is empty (a shell started without the program's
// windows) says "This function is not available yet" after its own checks and the state it sets first.
struct ShellHooks {
    // Menu items served by other subsystems (imports, exports, zap, result reports, charts), by item name.
    std::map<QString, std::function<void()>> menuCommands;

    // Computation inputs: the initialiser's population and death arrays.
    std::function<vb::Variant()> Build4DArrPopData;
    std::function<void()> InitPndAgeCode;
    // table names the source in the errors it records ("DatPOP" or "DatASDR").
    std::function<vb::Variant(const vb::Variant &byAgeGroup, const QString &table)> Build4DArrSnglYr;
    std::function<vb::Variant()> Build4DArrDthData;
    // Computation inputs: the View menu's builders (disability weights, epidemiological inputs, deaths by cause),
    // into AppState::inputs.
    std::function<void(vb::Variant &dwt)> FnArrDwt;
    std::function<bool(const vb::Variant &dwt)> FnArrADW;
    std::function<bool()> DBCProc;

    // Result grid frmShowRslt: fill it for one BPU and DAP set from a six-dimensional array and show it.
    std::function<void(vb::Variant &arr, int16_t bpu, int16_t measure, int32_t dap)> Adwbpucollapse;
    // DALE computation (ends with its own message).
    std::function<void()> CompDale;
    // frmPopPrymd.FnDrawPP: draw the pyramid of the BPU at iCrntBpu.
    std::function<void()> FnDrawPP;
    // Study Setup after File > New: tabs 0-2 on, 3-4 off, shown modeless.
    std::function<void()> showStudySetupForNewDatabase;

    // Ends the program at once (File > Exit, the setup-file question's No). Empty: the application is told to
    // quit. Tests put a recorder here.
    std::function<void()> endProgram;
};

struct AppState {
    // The program folder: the executable's, or a test's fixture folder.
    QString programFolder;

    VornSettings settings; // the applied settings of Vorn.stp (the Preferences dialog is their view)
    StudyDbState db;       // dbMain, sDBFile, bNewDB
    StudyContext ctx;      // the current study as the loaders left it
    ErrList errors;        // ArrErrStore
    ResultArrays results;  // ArrYld, ArrYll, ArrDaly and their labels
    CompInputs inputs;     // ArrAGD, ArrDBC, ArrDwt, ArrADWIP: the computation inputs the View menu and the
                           // DALY run build and the result grid shows
    ComputedArrays arrays;
    GridClipState clip; // ArrLocalClip, the grids' local copy buffer
    MainMenuVars menu;
    StudySetupVars studySetup;
    ShellHooks hooks;
    EpiHeld epiMemory; // ArrEpiMemory: epidemiological rows the inputs window held in memory, kept after its OK
    // The computation and result windows' session over this state, made when they are registered.
    std::shared_ptr<ComputeHost> computeHost;
};

// The program's state. Until a test installs its own, one instance whose program folder is the executable's.
AppState &appState();
// Installs a state the caller keeps alive (null goes back to the program's own); returns the one displaced.
AppState *setAppState(AppState *state);

// Installs a state for as long as it lives (tests).
class ScopedAppState
{
public:
    explicit ScopedAppState(AppState &state) : m_previous(setAppState(&state)) {}
    ~ScopedAppState() { setAppState(m_previous); }
    ScopedAppState(const ScopedAppState &) = delete;
    ScopedAppState &operator=(const ScopedAppState &) = delete;

private:
    AppState *m_previous;
};

} // namespace vorn
