// FRMBULDMAINCLDICParts: what the dictionary editor's files share: showing a level's rows in a grid and the code
// a picker's entry starts with.
#pragma once
#include "dictionary/CauseDictionary.h"
#include "platform/grid/GridColumns.h"
#include <QString>

class QComboBox;

namespace vorn {
namespace grid {
class FlexGrid;
}

namespace dicteditor {

// A level's grid: the row number, the level's code and its description (a cause's row first names its group,
// subgroup and cluster, which come from the pickers). A new column is one row of this table.
grid::GridColumns levelColumns(dict::Level level);
// The column of a level's code: the one before its description, which is last.
int codeColumn(dict::Level level);
// The causes mapped to a sequela and the causes to map from: row number, code and description, read only.
grid::GridColumns causeListColumns();

// Shows rows (code, description) in a grid with a fixed numbering column, and one empty row for new entries.
void showRows(grid::FlexGrid *g, const dict::DictRows &rows);

// The code of the chosen entry (its item data; else its first length characters); empty when none is chosen.
QString codeOf(const QComboBox *picker, int length);

} // namespace dicteditor
} // namespace vorn
