// GridEdit: in-cell editing of grids: typing into the current cell, the floating F2 editor laid over a cell, and
// the Delete key on a selection.
#pragma once
#include <cstdint>

class QLineEdit;

namespace vorn::grid {
class FlexGrid;
class FlexGridModel;
}

namespace vorn {

// A grid's KeyPress: appends the character to the current cell (numeric grids: digits and one "."; text grids:
// any printable character), Backspace removes the last character, Enter (numeric grids: the text becomes its
// number, "007" -> "7") moves one column right, or from the last column to the first non-fixed column of the next
// row, appending a row after the last one and scrolling it into view.
void WriteKeyOnGrid(int &keyAscii, grid::FlexGridModel &grid, bool numeric);

// F2: lays the window's text box over the current cell (grid's position plus the cell's plus the offsets, in
// twips; the offsets are the Top and Left of a frame holding the grid, else 0), gives it the cell's text and the
// grid's font, shows it with the caret at the end and focuses it.
void FnPlaceEditBox(grid::FlexGrid &grid, QLineEdit &box, int32_t topOffset, int32_t leftOffset);

// The text box's KeyPress. Enter: the box is hidden, the cell emptied and the box's text typed into the grid
// through its own KeyPress handling (so the grid's typing rules apply), then the box is emptied; the cell does
// not move. Escape: the box is emptied and hidden, the cell keeps its text. True when the key was one of the two
// (the caller then drops it).
bool FnEditBoxKey(grid::FlexGrid &grid, QLineEdit &box, int keyAscii);

// Delete on a selection. A selection over the whole width of the non-fixed columns (in either direction) is a
// selection of whole rows: with removeRows the selected rows are removed (the last non-fixed row is emptied
// instead) and the result is false; without it nothing changes and the result is true, for the window to delete
// the rows itself. Any other selection has its cells emptied; false. An unexpected error is shown ("<number>  
// <description>") and gives false.
bool FnClearGridSel(grid::FlexGridModel &grid, bool removeRows);

} // namespace vorn
