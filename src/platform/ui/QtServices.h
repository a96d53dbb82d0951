// installQtServices: makes the Qt prompter, the wave player and the system clipboard the defaults of the ui services.
#pragma once

namespace vorn::ui {

// Called once by the program (and the window tests) before the first box; the gui-free defaults stay in use in
// programs that never call it. A prompter or player a test installed is not touched.
void installQtServices();

} // namespace vorn::ui
