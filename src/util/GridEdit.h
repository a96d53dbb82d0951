// GridEdit: in-cell editing of grids: typing into the current cell and the Delete key on a selection (the floating
// F2 editor is in GridView.h).
#pragma once
#include <QString>
#include <cstdint>

namespace vorn::grid {
class FlexGridModel;
}
namespace vorn::ui {
class NoticeSink;
}

namespace vorn {

// The name a message gives the grid's cell: its column's heading (row 0) and its row's (column 0), as "Male, 5-9";
// "column N" and "row N" where the grid has no heading there.
QString gridCellName(const grid::FlexGridModel &grid, int row, int col);

// The typing rule of a number cell: empty when the character may be typed into the cell's text (a digit, one "."),
// else the message that refuses it, naming the cell: Invalid Data. The cell Male, 5-9 takes a number: "e" cannot be
// typed into it.
QString numberKeyRefusal(const grid::FlexGridModel &grid, int row, int col, const QString &text, int keyAscii);

// A grid's KeyPress: appends the character to the current cell (numeric grids: digits and one "." (any other
// printable character is refused with numberKeyRefusal's message, sent to `refusals`, which the window shows);
// text grids:
// any printable character), Backspace removes the last character, Enter (numeric grids: the text becomes its
// number, "007" -> "7") moves one column right, or from the last column to the first non-fixed column of the next
// row, appending a row after the last one and scrolling it into view.
void WriteKeyOnGrid(int &keyAscii, grid::FlexGridModel &grid, bool numeric, ui::NoticeSink &refusals);

// Delete on a selection. A selection over the whole width of the non-fixed columns (in either direction) is a
// selection of whole rows: with removeRows the selected rows are removed (the last non-fixed row is emptied
// instead) and the result is false; without it nothing changes and the result is true, for the window to delete
// the rows itself. Any other selection has its cells emptied; false. An unexpected error is sent to notices
// ("<number>  <description>", OK) and gives false.
bool FnClearGridSel(grid::FlexGridModel &grid, bool removeRows, ui::NoticeSink *notices);

} // namespace vorn
