// GridView: the grid helpers that work on the grid's window: column widths fitted to a view and the floating F2 editor.
#pragma once
#include <cstdint>

class QLineEdit;
class QWidget;

namespace vorn::grid {
class FlexGrid;
class FlexGridModel;
}

namespace vorn {

// Sizes every column to its header (row 0) and its longest text at FontSize 10 (twips; see the formula in the
// implementation). With fit and a view, the view is made as wide as its columns plus 300 twips unless that is
// wider than the widget that holds it.
void FnAutoColWidth(grid::FlexGridModel &grid, bool fit, QWidget *view = nullptr);

// F2: lays the window's text box over the current cell (grid's position plus the cell's plus the offsets, in
// twips; the offsets are the Top and Left of a frame holding the grid, else 0), gives it the cell's text and the
// grid's font, shows it with the caret at the end and focuses it.
void FnPlaceEditBox(grid::FlexGrid &grid, QLineEdit &box, int32_t topOffset, int32_t leftOffset);

// The text box's KeyPress. Enter: the box is hidden, the cell emptied and the box's text typed into the grid
// through its own KeyPress handling (so the grid's typing rules apply), then the box is emptied; the cell does
// not move. Escape: the box is emptied and hidden, the cell keeps its text. True when the key was one of the two
// (the caller then drops it).
bool FnEditBoxKey(grid::FlexGrid &grid, QLineEdit &box, int keyAscii);

} // namespace vorn
