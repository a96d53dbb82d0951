// DwtImport: disability weights from a file for the study and year: the range "DWT" of a worksheet or workbook,
// the table "DWT" of an Access/database file, the chosen dBase table, or a ";"-separated text file. Rows are
// code, name and one weight per weight column of the sheet (a table may start with a study field named BDSId
// or dwsid; text lines always do: dwsid;code;name;weights). A row of another study, a wrong field count or a
// weight that is not a number from 0 to 1 refuses the whole import, naming the record or line.
#pragma once
#include "workbench/DwtSheet.h"
#include "workbench/EpiImport.h"

namespace vorn {

// The table read for a kind: "DWT", or the chosen dBase file's own name.
QString dwtImportTable(ImportKind kind, const QString &path);

struct DwtImportResult {
    std::vector<DwtRow> rows; // one per code, in file order
    QString fault;
};
// fieldNames: a table's field names (readImportRows), unused for text.
DwtImportResult dwtImport(const std::vector<ImportRow> &source, const QStringList &fieldNames, ImportKind kind,
                          const QString &study, const QStringList &columns);

} // namespace vorn
