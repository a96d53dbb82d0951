// ImportToArr: reads a table, query or named range of an exchange file (database, dBase table, Lotus worksheet,
// Excel workbook) or a delimited text file into a two-dimensional array.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>

namespace vorn {

// ImportToArr(path, name). The kind, first match (case-blind, surrounding blanks ignored): the path ends in .MDB
// (name: a table, or a SELECT statement), the name ends in .DBF (path: the folder holding that file), the path
// ends in .WK1 or .XLS (name: a named range or sheet, or "select * from <range>"), the path ends in .TXT (name:
// the field separator, then the first character of the line end).
// Result: database kinds: one row per record, one column per field, from (0, 0), without the field names; text:
// every non-blank line a row (FnTextToArr). The empty text when the path or name is blank, the file or folder is
// missing, nothing was read, or the table or range does not exist (after the message "Specified table/ Range name
// not found. ..."); the empty value when no kind matches, or after any other error (titled with the application's
// title and the error number). The messages go to notices.
vb::Variant ImportToArr(const QString &path, const QString &name, ui::NoticeSink *notices);

} // namespace vorn
