// DelimitedText: the cell text of exchange and clipboard text (quoting a cell that holds a separator, a line end or
// a leading quote) and the splitter that reads such text back into rows of fields.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::util {

// The text a cell is written as: Empty and Null give "", a number the digits that read back as it
// (formats::exactText), everything else the runtime's CStr.
QString cellText(const vb::Variant &cell);

// A cell for a delimited line: as it is, or in double quotes (inner quotes doubled) when it holds the separator,
// a carriage return or line feed, or a double quote, as spreadsheets write such a cell.
QString quoteField(const QString &text, const QString &separator);

// One line of cells joined by the separator, each through quoteField.
QString joinFields(const QStringList &fields, const QString &separator);

// Splits text into rows of fields.
// - Rows end at the row separator. When it is a line end (it starts with CR or LF) every CR LF, CR or LF ends a
//   row; otherwise the separator text itself does. A last row without a line end is read too.
// - Fields end at the column separator; surrounding spaces are removed. A field whose first non-space
//   character is a double quote runs to the matching quote (doubled quotes stand for one) and may hold
//   separators and line ends; a quote that is never closed is taken literally.
// - With dropTrailingSeparator, a column separator that ends a row closes its last field instead of opening an
//   empty one (clipboard text ends every cell with a TAB).
std::vector<QStringList> splitDelimited(const QString &text, const QString &rowSeparator,
                                        const QString &columnSeparator, bool dropTrailingSeparator);

} // namespace vorn::util
