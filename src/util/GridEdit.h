// GridEdit: the Delete key on a selection, for windows that take Delete themselves (typing, paste and cut are the
// grid's editing contract, platform/grid/GridContract.h; the floating F2 editor is in GridView.h).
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

// Delete on a selection. A selection over the whole width of the non-fixed columns (in either direction) is a
// selection of whole rows: with removeRows the selected rows are removed (the last non-fixed row is emptied
// instead) and the result is false; without it nothing changes and the result is true, for the window to delete
// the rows itself. Any other selection has its cells emptied; false. An unexpected error is sent to notices
// ("<number>  <description>", OK) and gives false.
bool FnClearGridSel(grid::FlexGridModel &grid, bool removeRows, ui::NoticeSink *notices);

} // namespace vorn
