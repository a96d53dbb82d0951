// PrintArr: prints a grid on the program's printer as a paged listing with a title, the grid's first row as a
// header on every page, and page numbers.
#pragma once
#include <QString>

namespace vorn::grid {
class FlexGridModel;
}

namespace vorn {

// Layout, in twips from the printable area's top-left corner, with h the grid's current cell height: the title
// (Arial 12 bold underlined) at (1000, 500 + 2h); grid row 0 (10 point bold underlined) on line 2 and every further
// row (8 point) on the next line, line n at 1000 + n*h; grid column c at the sum of the widths of columns 0..c-1
// (column 0 itself is not printed); "Page No: <n>" at (W/2 - 500, P - 1500) for printable width W and paper
// height P. A page ends when the position after a row lies more than H - 2000 below the top (H the printable
// height) and another row follows; the next page repeats the title and the header. An error is shown and the
// document begun is abandoned.
void PrintArr(const grid::FlexGridModel &grid, const QString &title);

} // namespace vorn
