// ErrorListGrid: how the error window lays out the error list in its grid (headers, widths, one row per entry).
#pragma once
#include "platform/value/Variant.h"

namespace vorn {

namespace grid {
class FlexGridModel;
}

// Header row "S.No", "Error Number", "Error Description", "Error Source" with widths 500, 1050, 4000 and 2000
// twips; then one row per entry of the list (entry, 0..2: number, description, source) in the order recorded,
// numbered from 1 in column 0, the cells as text (the grid keeps one fixed row and one fixed column). A list that
// is not an array leaves the header row alone.
void fillErrorGrid(grid::FlexGridModel &grid, const vb::Variant &ArrErrStore);

} // namespace vorn
