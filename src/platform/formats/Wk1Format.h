// Lotus 1-2-3 Release 2 worksheet files (.wk1): records to a Workbook and back.
#pragma once
#include "platform/formats/Workbook.h"
#include <QByteArray>
#include <QStringView>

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

// The first sheet and its named ranges as a WK1 file, labels in IBM 437; the driver lets only texts through that
// wk1TextFits holds.
QByteArray writeWk1(const Workbook &book);

// Whether a text reads back as written from a .wk1 file: the file names no code page, and LibreOffice reads it
// in IBM 437, Gnumeric in IBM 850; it is written in IBM 437, so a text holds the characters both pages give the
// same byte (the accented Latin letters é, ü, ç, ñ, ... and ASCII).
bool wk1TextFits(QStringView text);

} // namespace vorn::formats
