// DapSets: the built-in and additional DAP grids of the study tab, the mark of the DAP set in use, and choosing a
// built-in set as the DAP matrix MtxDAP.
#pragma once
#include "platform/value/Variant.h"

namespace vorn {

namespace grid {
class FlexGridModel;
}

// filbuildandaddldap: the built-in grid (the one DAP grid, kernel/DapSetGrid.h: 5 x 6, the four sets, every
// Select cell "False") and the additional grid (10 x 5, the value columns, identifiers "4" to "12").
void filbuildandaddldap(grid::FlexGridModel &flexBuiltInDAP, grid::FlexGridModel &flexAddlDAP);

// Writes "True" into the selection cell of the first built-in row whose id equals MtxDAP(0, 0), when MtxDAP is an
// array. Ids compare by their value, so a matrix holding the id as a number or as a text marks the same row.
void markDapSet(grid::FlexGridModel &flexBuiltInDAP, const vb::Variant &MtxDAP);

// A click on the built-in grid: only in the Select column; exactly the current row is marked "True" and MtxDAP becomes
// that one set (0 To 0, 0 To 4) holding the five texts of the row (blank Beta and C as ""). A row outside the DAP
// entry ranges (kernel/DapEntry.h) is not chosen. Returns whether it acted.
bool chooseBuiltInDap(grid::FlexGridModel &flexBuiltInDAP, vb::Variant &MtxDAP);

inline constexpr const char *kYetToBeDeveloped = "Yet to be developed";

} // namespace vorn
