// Excel BIFF record streams: the scan that finds what FreeXL does not report (named ranges, Boolean cells,
// formulas, sheet sizes), and the writers of single-sheet worksheets: "Excel 3.0" (BIFF3) and Excel 97 (BIFF8).
#pragma once
#include "platform/formats/Workbook.h"
#include <QByteArray>
#include <QStringList>
#include <map>
#include <set>

namespace vorn::formats {

struct BiffLimits {
    static constexpr int maxRows = 16384;  // Excel 3.0
    static constexpr int maxRows8 = 65536; // Excel 97, written for a sheet Excel 3.0 cannot hold
    static constexpr int maxCols = 256;
    static constexpr int maxLabel = 255;
};

struct BiffScan {
    int version = 0;                          // 2, 3, 4, 5 or 8
    QStringList sheetNames;                   // BOUNDSHEET order (BIFF5/8); empty for single-sheet files
    std::vector<NamedRange> names;            // sheet = index into sheetNames (0 for single-sheet files)
    std::vector<std::set<uint64_t>> booleans; // per sheet, Sheet::key of the Boolean cells
    // Per sheet, the last results the file keeps for its formula cells (number, text or Boolean; errors left out),
    // by Sheet::key. FreeXL reports such cells as empty.
    std::vector<std::map<uint64_t, vb::Variant>> formulaResults;
    bool formulas = false;
    int worksheets = 0;
    // Whether every record is of a kind writeBiff8 writes, so writing the workbook back loses nothing.
    bool onlyWrittenRecords = true;
};

// Walks the records; throws vb::VbError 3274 when they are damaged, cut short or describe a sheet larger than a
// reader will build. path is for messages.
BiffScan scanBiff(QByteArrayView stream, const QString &path);

// The first sheet with its named ranges as a BIFF3 worksheet (texts in Windows-1252).
QByteArray writeBiff3(const Workbook &book);
// The same as an Excel 97 file: a BIFF8 workbook stream (texts in UTF-16) inside a compound document.
QByteArray writeBiff8(const Workbook &book);
// What an .xls file is written as: BIFF3 when every text fits Windows-1252 and its rows fit Excel 3.0's 16,384,
// BIFF8 otherwise, so a name in any script survives as LibreOffice and Gnumeric read it (neither honours a BIFF3
// file's code page for UTF-8, and Gnumeric none at all) and a sheet may hold 65,536 rows.
QByteArray writeXls(const Workbook &book);
// A compound document holding one stream.
QByteArray compoundDocument(const QString &streamName, QByteArray stream);

} // namespace vorn::formats
