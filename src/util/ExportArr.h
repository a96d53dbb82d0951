// ExportArr: the export engine that writes a two-dimensional array into an exchange file (database, Lotus
// worksheet, Excel workbook, dBase table or ";"-separated text), creating the table or appending to it; and
// FnColTypes, the column types and widths worked out from an array.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <cstdint>

namespace vorn {

// What one ExportArr call wrote.
struct ExportReport {
    int written = 0; // records added (text form: rows written)
};

// The table name a Save As takes from a file title ("deaths.2021.xls"): the title up to its first dot ("deaths").
QString titleToFirstDot(const QString &title);

// ExportArr(array, file path, table name, create, field names)
// The form is the kind the path's ending names for writing (formats::kindOfPath); a dBase table is named by the
// table name's ending, the path being its folder. The text form does not use the table name otherwise.
// Create mode: the table is made from the array (names from the field-name list, else from row 0, whose cells
// are then not data; types and widths from the data cells) and every data row is added. Append mode: the rows
// are added to the existing table, by position, or by the names of the list. A database append without a list
// needs as many array columns as the table has fields (except into _DctBDM, whose extra per-study columns stay
// unset) and stores a Boolean field's cells by the Boolean rule (db::booleanValue); a row whose key is already
// in the table refuses the append (error 3022 naming the row, nothing added). Other forms store cells as they are; the worksheet
// forms check the column count too.
// False, without a message, for an empty path or table name, a value that is not an array, a field-name list of
// another length than the array's columns, a missing file or folder to append to or open, a column-count
// mismatch; false with a message for a path that matches no form and for every failure of the target (table not
// found, related record missing, any other error titled "VORN<number>"). The messages go to notices. True when
// the writing ended normally.
bool ExportArr(const vb::Variant &arr, const QString &path, const QString &table, bool create, ui::NoticeSink *notices,
               const vb::Variant &fieldNames = {}, ExportReport *report = nullptr);

// What a Save As that failed left of its file, for its box: "'<file>' is as it was." when it was there before
// (existed), "No file '<file>' was made." otherwise.
QString saveAsFate(const QString &file, bool existed);

// ExportArr in create mode into a new version of file, which takes the name only once it is complete: whatever
// was at the name (the file the user agreed to replace) stays there until then, and stays as it was when the
// export fails. A dBase file is written as the table of its own name; table names the table otherwise. False as
// ExportArr; a new file that cannot be put in place raises error 75 with the reason, a file vb::writeRefusal
// refuses (the open study, a database another program holds) error vb::kWriteRefused naming it.
bool ExportArrOver(const vb::Variant &arr, const QString &file, const QString &table, ui::NoticeSink *notices,
                   const vb::Variant &fieldNames = {}, ExportReport *report = nullptr);

// One row per array column from start row on: entry 0 the type word ("Integer", "Long", "Single", "Double",
// "Date", "Logical", "String"), entry 1 the width (for "String" the longest text, at least 1). Blank cells take no
// part; columns mixing number types get the wider type, any other mix "String". The empty text (after a message
// to notices) when the value is not a two-dimensional array.
vb::Variant FnColTypes(const vb::Variant &arr, int16_t startRow, ui::NoticeSink *notices);

} // namespace vorn
