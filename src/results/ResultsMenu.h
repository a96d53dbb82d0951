// ResultsMenu: the main window's entries that open the computation and stored-results windows (Compute > DALYs,
// Load Stored Results, Show Content in Memory, the result grid's detail entries), as plain functions for the shell.
#pragma once
#include "results/ComputeSession.h"
#include <cstdint>

namespace vorn {

namespace ui {
class FormRegistry;
}

// Registers frmCompDALY, frmLoadStatus, FrmShwCntMem and frmShowRslt, each made on first use over session.
void registerResultForms(ui::FormRegistry &forms, ComputeSession &session);

// Compute > "&DALYs - Quick" (mode 1) and "DALYs -  &Sensitivity Analysis" (mode 2): the computation window, or
// "No population units to compute DALYs, Define population units first and supply inputs before computing DALYs".
void mnu_Daly_Click(ComputeSession &session);
void mnu_sens_Click(ComputeSession &session);
// Compute > "Load Stored &Results": with results in memory the content view and the overwrite question first.
void mns_lsr_Click(ComputeSession &session);
// Compute > "Show Content in &Memory".
void mnu_ShCntMem_Click(ComputeSession &session);

// The Results menu's detail entries of the result grid. BPU view: iRsltKind 3 IYLD, 4 PYLD, 5 YLL, 6 IDALY,
// 7 PDALY (yllUnderIdaly: the YLL entry listed under IDALY, which only raises the DAP box's click).
void showBpuDetail(ComputeSession &session, int16_t iRsltKind, bool yllUnderIdaly = false);
// frmShowRslt.Adwbpucollapse on the form's shared instance (the View menu's input views call it after setting
// iRsltKind to 0 or 1); an argument that holds no array shows the grid's error box.
void Adwbpucollapse(const vb::Variant &arr, int16_t bpu, int16_t measure, int32_t dap);
// The Results menu's PAG2 detail entries: 1 YLL, 2 IYLD, 3 IDALY, 4 PYLD, 5 PDALY (yllUnderPdaly: the YLL entry
// listed under PDALY, whose failure box differs from the one under IDALY).
void showPag2Detail(ComputeSession &session, int16_t AdwOrDbcPag2Cpl, bool yllUnderPdaly = false);

} // namespace vorn
