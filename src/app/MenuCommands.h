// MenuCommands: the main window's menu commands that open a window or start a computation, each with its checks,
// refusals and the mode variables it sets; and the dispatch of every menu item by name.
#pragma once
#include "app/AppState.h"
#include "app/ShellHost.h"
#include <QString>

namespace vorn {

// Runs the command of a menu leaf (by item name): a command another subsystem plugged into
// state.hooks.menuCommands first, else the shell's own; a leaf with neither says "This function is not
// available yet". Errors end the command with its error box. Returns false only for a name that is no menu leaf.
bool runMenuCommand(AppState &state, ShellHost &host, const QString &item);

// "This function is not available yet" (information icon): what a leaf whose window or builder is not built says.
void showNotAvailable();

// The commands, named by their items. Each checks what is held in memory and refuses with its message when
// something is missing, sets the mode variables its window reads, then opens its window through the form
// registry (or says that it is not available when that window is not registered). They raise their errors;
// runMenuCommand shows them in each command's error box.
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

// The Results menu's twelve detail tables: the result grid by BPU (code: iRsltKind 3 to 7) or by PAG2 (code:
// AdwOrDbcPag2Cpl 1 to 5), with the two YLL entries that differ from their twins.
struct ResultDetail {
    bool pag2 = false;
    int16_t code = 0;
    bool yllUnderIdaly = false; // BPU > IDALY > YLL: the DAP box's click draws it
    bool yllUnderPdaly = false; // PAG2 > PDALY > YLL: its own failure box
};
void showResultDetail(AppState &state, const ResultDetail &detail);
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
