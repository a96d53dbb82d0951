// DapSetGrid: the one DAP grid. Every window where DAP sets are chosen or typed (Study Setup's built-in sets, DALY
// Computation, the stored-results loader, the YLL and YLD and the DALY calculators) lays it out, fills it, marks
// and reads its sets here, by the keys of dapColumns(); a window keeps only what is its own: which rows a person
// types into and how a click chooses.
#pragma once
#include "kernel/DapEntry.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/Variant.h"
#include "studydb/DapSetTexts.h"
#include <functional>
#include <vector>

namespace vorn {

// The built-in sets in their order.
std::vector<DapSetTexts> builtInDapList();

// Lays the DAP columns out (one fixed row and column) with a row per set: its id in the first column, or the label
// given for its place in `sets`, and "False" in every Select cell.
void fillDapGrid(grid::FlexGridModel &g, const std::vector<DapSetTexts> &sets,
                 const std::function<QString(int index)> &label = {});

// Whether the row's set is chosen ("True" in its Select cell, in any case).
bool dapChosen(const grid::FlexGridModel &g, int row);
void setDapChosen(grid::FlexGridModel &g, int row, bool chosen);
// "False" becomes "True", anything else "False".
void toggleDapChosen(grid::FlexGridModel &g, int row);
// The row chosen and every other row not.
void chooseOnlyDap(grid::FlexGridModel &g, int row);
// The chosen rows, in grid order.
std::vector<int> chosenDapRows(const grid::FlexGridModel &g);
// Whether the column is the Select column.
bool isDapSelectColumn(const grid::FlexGridModel &g, int col);

// The row's cells as shown (the first column's text as its id).
DapSetTexts dapSetOfRow(const grid::FlexGridModel &g, int row);
// The row's set checked against the entry ranges (kernel/DapEntry.h); a refusal also gives the grid column of its
// cell in gridCol.
DapEntryCheck checkDapRow(const grid::FlexGridModel &g, int row, int *gridCol = nullptr);
// The DAP matrix (set, 0 To 4: id, r, K, Beta, C as texts) of the rows in their order; unallocated for none.
vb::VArray dapMatrixOfRows(const grid::FlexGridModel &g, const std::vector<int> &rows);

// What was chosen stays chosen: the rows whose id is that of a set of MtxDAP (compared by value, so an id held as a
// number or as a text marks the same row) are marked, only the first set's row when firstOnly. An MtxDAP that is
// no array marks nothing.
void markDapSets(grid::FlexGridModel &g, const vb::Variant &MtxDAP, bool firstOnly = false);
// The sets of MtxDAP whose id is none of `shown`'s, in their order (a set typed for an earlier computation).
std::vector<DapSetTexts> dapSetsBeyond(const std::vector<DapSetTexts> &shown, const vb::Variant &MtxDAP);

} // namespace vorn
