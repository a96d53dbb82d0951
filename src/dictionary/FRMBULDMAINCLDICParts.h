// FRMBULDMAINCLDICParts: what the dictionary editor's files share: showing a level's rows in a grid and the code
// a picker's entry starts with.
#pragma once
#include "dictionary/CauseDictionary.h"
#include <QString>

class QComboBox;

namespace vorn {
namespace grid {
class FlexGrid;
}

namespace dicteditor {

// Shows rows (code, description) in a grid with a fixed numbering column, and one empty row for new entries.
void showRows(grid::FlexGrid *g, const dict::DictRows &rows);

// The code of the chosen entry (its item data; else its first length characters); empty when none is chosen.
QString codeOf(const QComboBox *picker, int length);

} // namespace dicteditor
} // namespace vorn
