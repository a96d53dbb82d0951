// MenuCommands: the main window's menu commands that open a window or start a computation, each with its checks,
// refusals and the mode variables it sets; and the dispatch of every menu item by name.
#pragma once
#include "app/AppState.h"
#include "app/ShellHost.h"
#include <QString>

namespace vorn {

// Runs the command of a menu leaf (by item name): a command another subsystem plugged into
// state.hooks.menuCommands first, else the shell's own. Errors end the command with its error box.
// Returns false when the item has no command yet (it then does nothing).
bool runMenuCommand(AppState &state, ShellHost &host, const QString &item);

// The commands, named by their items. Each checks what is held in memory and refuses with its message when
// something is missing, sets the mode variables its window reads, then opens its window through the form
// registry (nothing happens when that window is not registered yet). They raise their errors; runMenuCommand
// shows them in each command's error box.
void mnu_cgroups_Click(AppState &state);          // dictionary editor, modal
void mnu_setup_Click(AppState &state);            // Preferences, modal
void mnu_SSetup_Click(AppState &state);           // Study Setup, a fresh instance, modal
void mnu_BPUES_Click(AppState &state);            // population units
void mnu_studyInp_Click(AppState &state);         // inputs workbench, modal
void mnu_CauseGrps_Click(AppState &state);        // outline of the causes
void mnu_popunits_outline_Click(AppState &state); // outline of the population-unit schema
void mnu_ADW_Click(AppState &state, ShellHost &host);
void mnu_Population_Click(AppState &state, ShellHost &host);
void mnu_DthsByAgeSex_Click(AppState &state, ShellHost &host);
void mnu_DthASG_Click(AppState &state, ShellHost &host);
void mnu_Daly_Click(AppState &state);
void mnu_sens_Click(AppState &state);
void mnu_CmpDale_Click(AppState &state);
void mns_lsr_Click(AppState &state);
void mnu_ShCntMem_Click(AppState &state);
void mnu_popPryd_Click(AppState &state);
void mnu_DaleShow_Click(AppState &state, ShellHost &host);
void mnu_lt_Click(AppState &state);
void mnu_yllcal_Click(AppState &state, ShellHost &host);
void mnu_yldcal_Click(AppState &state, ShellHost &host);
void mnu_pyldcal_Click(AppState &state, ShellHost &host);
void mnu_dcal_Click(AppState &state, ShellHost &host);
void Interpolation_Click(AppState &state);
void mnu_FiAGAtDthinOpInt_Click(AppState &state);
void mnu_toolsPP_Click(AppState &state);
void mnu_avorn_Click(AppState &state, ShellHost &host);

} // namespace vorn
