// Excel .xls files: cells read through FreeXL, named ranges and Booleans through the own BIFF scan.
#pragma once
#include "platform/formats/Workbook.h"
#include <QByteArray>

namespace vorn::formats {

// bytes is the content of the file at path (FreeXL reads the file itself); a single-sheet file's sheet takes
// sheetName. Throws vb::VbError 3274 for a damaged file or one of another kind.
Workbook readXls(QByteArrayView bytes, const QString &path, const QString &sheetName);

} // namespace vorn::formats
