// inferFields: column types and widths worked out from an array's cells, for creating a table from it.
#pragma once
#include "platform/formats/ExchangeTypes.h"

namespace vorn::formats {

// Blank cells (Empty, Null, "") take no part; a column of one number type keeps it (Integer and Long give Long,
// any Single or Double gives Double), all dates give Date, all Booleans Logical, anything else String. Widths
// cover every row: texts their longest text (at least 1), numbers the digits and decimals they need (for dBase).
// With namesInFirstRow the first row of the array gives the names and takes no part in the types; otherwise the
// names are Field0, Field1, ...
std::vector<FieldDef> inferFields(const vb::VArray &rows, bool namesInFirstRow);

} // namespace vorn::formats
