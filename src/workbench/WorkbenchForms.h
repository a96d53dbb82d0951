// WorkbenchForms: registers the inputs window with the form registry.
#pragma once
#include "workbench/WorkbenchEnv.h"
#include <functional>

namespace vorn {

// The inputs window under "NewFrmInputs" (a top-level window, shown modally by Study > Inputs); env is asked for
// the program's state each time the window is made; the age-fraction dialog under "FrmAGFrctn".
void registerWorkbenchForms(std::function<WorkbenchEnv()> env);

} // namespace vorn
