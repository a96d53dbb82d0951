// GridClipboard: Copy, Cut, Remove and Paste of grid blocks, the program-wide local copy buffer, and arrays on the
// system clipboard as tab-separated text.
#pragma once
#include "platform/value/Variant.h"
#include <cstdint>

namespace vorn::grid {
class FlexGridModel;
}

namespace vorn {

// The local copy buffer shared by every grid of every window: the block last copied or cut, Empty until then.
// One instance lives in the program's state and is passed to the routines that use it.
struct GridClipState {
    vb::Variant ArrLocalClip;
};

// The selected block of a grid as an array of texts ((0, 0) the top-left selected cell).
// Mode 0 Copy (and any mode other than 1 and 2): returns the block and keeps it in ArrLocalClip.
// Mode 1 Cut: the same, then the block is taken out of the grid.
// Mode 2 Remove: the block is taken out; the result is Empty and ArrLocalClip is not touched.
// Taking out: a selection over the whole width of the non-fixed columns removes its rows (the grid's last
// non-fixed row is emptied instead); a selection of some columns only has its cells emptied, so the columns
// not selected keep their data.
vb::Variant FnGridSelToArr(grid::FlexGridModel &grid, int16_t mode, GridClipState &state);

// Puts an array on the system clipboard: the cells of a row separated by TAB, each row (the last too) ended by
// CR LF. A cell
// holding a TAB, a line end or a leading quote is put in double quotes, so it reads back as one cell.
// A value that is not an array is ignored; an error is shown in a box titled "vorn: <number>".
void CopyArrToClipboard(const vb::Variant &arr);

} // namespace vorn
