// Lotus 1-2-3 Release 2 worksheet files (.wk1): records to a Workbook and back.
#pragma once
#include "platform/formats/Workbook.h"
#include <QByteArray>

namespace vorn::formats {

struct Wk1Limits {
    static constexpr int maxRows = 8192;
    static constexpr int maxCols = 256;
    static constexpr int maxLabel = 240;
    static constexpr int maxRangeName = 15;
};

// Reads the cells (numbers, labels, cached formula values) and the named ranges; the one sheet takes sheetName.
// Throws vb::VbError 3274 for anything that is not a whole WK1 file; path is only used in messages.
Workbook readWk1(QByteArrayView bytes, const QString &path, const QString &sheetName);

// The first sheet and its named ranges as a WK1 file. Labels are Windows-1252, or UTF-8 when some text does not fit;
// the driver lets only ASCII texts through, the only ones other programs read back as written.
QByteArray writeWk1(const Workbook &book);

} // namespace vorn::formats
