// SheetValues: how the input sheets read a cell's text as a number and write a number back.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <optional>

namespace vorn {

// The whole text as a number (blanks around it allowed), or nothing for text that is not one.
std::optional<double> sheetNumber(const QString &text);
// A number written back into a cell: its shortest text with at most 15 significant digits.
QString sheetText(double value);
// A stored value as a cell shows it: Null and Empty give the empty text.
QString storedText(const vb::Variant &value);

// A check that refused a cell: the message names the cell; row and column are the sheet's (data rows from 0).
struct CellFault {
    int row = -1;
    int col = -1;
    QString message;
};

} // namespace vorn
