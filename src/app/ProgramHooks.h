// ProgramHooks: the computation inputs and the result grid plugged into the shell's hooks, so the initialiser and
// the View menu reach the builders the program links.
#pragma once

namespace vorn {

struct AppState;

// Plugs, over state and its computation session (registerProgramForms makes the session first): the
// initialiser's population and death arrays (Build4DArrPopData, InitPndAgeCode, Build4DArrSnglYr with the Sprague
// panels of the setup file, Build4DArrDthData), the View menu's builders (FnArrDwt, FnArrADW, DBCProc, reporting
// on the main window's progress bar) and the result grid's Adwbpucollapse. A hook already set (a test's
// recorder) is kept.
void plugProgramHooks(AppState &state);

} // namespace vorn
