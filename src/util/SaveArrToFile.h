// SaveArrToFile: saves a one- or two-dimensional array, every column as text, to a text file, a Lotus worksheet,
// a dBase table or a new database, asking before it replaces a file and confirming each save.
#pragma once
#include "platform/formats/ExchangeTypes.h"
#include "platform/value/Variant.h"
#include <QString>
#include <cstdint>

namespace vorn {

// SaveArrToFile(array, number of dimensions, kind, full file path, table name)
// Text: one line per element (trimmed) or per row (cells joined by ";"), each ended by CR LF. Lotus: table
// (the given name, else ArrFileData) with columns ArrData, or Field0..FieldN, of 255 characters. dBase: the table
// is the file itself, columns Field0..FieldN of 254 characters. Database: a new database with that table, its one
// column named after the table (else ArrData) or Field0..FieldN, 255 characters. One record per element or row.
// An existing file is replaced only after "Yes" to the replace question; "No" cancels and nothing is written.
// The old file stays until the new one is complete. Success ends with "The data is successfully stored in the
// file <path>"; a failure shows its description. A number of dimensions other than 1 or 2, or a worksheet kind
// other than Lotus, writes nothing and asks nothing. True when the file was written.
bool SaveArrToFile(const vb::Variant &arr, int16_t dims, formats::Kind kind, const QString &path, const QString &table);

} // namespace vorn
