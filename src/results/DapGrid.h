// DapGrid: the DAP grids of the computation and loader windows: BuldDapArray, choosing DAP sets, typing new sets,
// and the DAP matrix MtxDAP taken from the marked rows.
#pragma once
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <cstdint>

namespace vorn {

// Computation modes of FRMMAINMENU.CalChos.
inline constexpr int16_t kModeQuick = 1;
inline constexpr int16_t kModeSensitivity = 2;

// The one DAP grid (kernel/DapSetGrid.h) with the four built-in DAP sets in rows 1 to 4, "False" in their Select
// cells.
void BuldDapArray(grid::FlexGridModel &grid);
// The computation window's grid as it opens: the built-in sets, then (in sensitivity mode) the sets of MtxDAP
// typed for an earlier computation; the sets MtxDAP holds are marked (quick mode: its first), so what was chosen
// (in Study Setup or for the last computation) stays chosen.
void fillComputeDapGrid(grid::FlexGridModel &grid, const vb::Variant &MtxDAP, int16_t CalChos);

// The computation window's double-click: only in the Select column. Quick mode marks the current row alone; any
// other mode toggles the cell ("False" -> "True", anything else -> "False").
void dapGridDblClick(grid::FlexGridModel &grid, int16_t CalChos);
// The loader window's click: the Select column toggles as above, other cells change nothing.
void dapGridClick(grid::FlexGridModel &grid);
// What the computation window's DAP grid holds: in sensitivity mode new sets are typed (r, K, Beta and C in their
// entry ranges; the id and the selection are the window's) and Enter on the last row adds one; otherwise the sets
// are only chosen (double-click on Select).
grid::GridContract dapGridContract(int16_t CalChos);
// Gives every row typed or added without an id its id (row index - 1) and "False" in its selection cell.
void numberTypedDapSets(grid::FlexGridModel &grid);

// The DAP sets the run computes, from the marked rows ("True" in the Select column), id, r, K, Beta and C as texts,
// in grid order. Quick mode: the last marked row. Sensitivity mode: every marked row; none gives message
// "please select atleast one dap for computation to proceed further". Other modes choose nothing. No set at all:
// "Please select DAP ". Both messages have the information icon and the title "VORN". A chosen set outside
// the DAP entry ranges (kernel/DapEntry.h) is refused: the message names the set, its cell and the range, and no
// set is chosen.
struct DapChoice {
    vb::VArray MtxDAP;      // unallocated when nothing was chosen
    QString message;        // the refusal to show, empty when a choice was made
    int row = -1, col = -1; // the refused cell of a set outside the ranges
};
DapChoice dapChoiceForCompute(const grid::FlexGridModel &grid, int16_t CalChos);

// The loader's choice: every marked row in grid order; unallocated when none is marked.
vb::VArray dapChoiceForLoad(const grid::FlexGridModel &grid);

} // namespace vorn
