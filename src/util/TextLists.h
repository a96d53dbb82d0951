// Lists of names as a message says them: the first column of a list or table as texts, and texts joined in words.
#pragma once
#include "platform/value/Variant.h"
#include <QStringList>

namespace vorn::util {

// Column 0 of each row (or each entry of a one-dimensional list), as text; none for an unallocated array or a
// value that is not an array.
QStringList firstColumnTexts(const vb::VArray &a);
QStringList firstColumnTexts(const vb::Variant &v);

// "a", "a and b", "a, b and c".
QString listedInWords(const QStringList &items);

} // namespace vorn::util
