// Calculator numbers and texts: the strict reading of a typed figure, the decimal places of the Tools setting,
// the rounded texts of the result rows and the parts of a typed "code;name".
#pragma once
#include "platform/value/Variant.h"
#include <QString>

namespace vorn {

// A typed figure: digits with at most one decimal point and a power of ten ("1e-300"; blanks around it allowed);
// "1.2.3", "." and text are not numbers.
bool calcNumber(const QString &text, double &out);

// The decimal places of ToolDecPlcs: its whole-number value, 0 when it holds no number; at most 15.
int calcDecimalPlaces(const vb::Variant &ToolDecPlcs);
// What a decimals box leaves in ToolDecPlcs: 2 for an empty box, else the box's numeric value.
vb::Variant decimalsSetting(const QString &boxText);

// A double result rounded to d places (halves to the even digit), without trailing zeros: 12.3456 -> "12.35".
QString calcRoundedText(double value, int d);
// A single-precision result as the cell shows it: its own value rounded (halves to the even digit), shown with
// the 7 significant digits of a Single.
QString calcRoundedText(float value, int d);

// The text before (part 1) or after (any other part) the first separator; the whole text without one.
QString GetString(const QString &text, const QString &separator, int part);

} // namespace vorn
