// dBase tables (.dbf) through shapelib's DBF functions, run over memory so that reading never touches the disk
// and writing reaches it only through saveFile (over vb::SafeSave).
#pragma once
#include "platform/formats/ExchangeTypes.h"
#include "platform/formats/TextCodec.h"
#include <QByteArray>
#include <optional>

namespace vorn::formats {

struct DbfField {
    QString name;
    char type = 'C'; // dBase type letter
    int width = 0;
    int decimals = 0;
};

struct DbfTable {
    std::vector<DbfField> fields;
    vb::VArray rows;                              // records only (no header row), deleted records left out
    int records = 0;                              // records in the file, deleted ones included
    TextEncoding encoding = TextEncoding::Cp1252; // what its texts were read in
};

struct DbfLimits {
    static constexpr int maxFields = 255;
    static constexpr int maxNameLength = 10;
    static constexpr int maxCharWidth = 254;
    static constexpr int maxNumberWidth = 20;
};

// Checks the header against the file and reads every record. encoding is the table's code page when known (from
// its .cpg file); otherwise the header's language driver byte names it. A table that names none is read as UTF-8
// when its texts are ASCII or UTF-8; other bytes are refused (3274) naming the record and field, since the code
// page they were typed in cannot be told.
// Throws vb::VbError 3274 (damaged, truncated, unsupported field type) or 3421 (a value that its field type cannot
// hold, such as letters in a number field).
DbfTable readDbf(QByteArrayView bytes, const QString &path, std::optional<TextEncoding> encoding = std::nullopt);

// An empty table file with these fields (names shortened to 10 characters and kept unique).
QByteArray createDbf(const std::vector<FieldDef> &fields, const QString &path);

// The table with rows added; column k of the rows goes to field map[k]. A text its code page cannot hold turns an
// empty table into the first of Windows-1252, 1250, 1251 and UTF-8 that holds every new text, marked in its
// language driver byte (none for UTF-8: the caller writes the .cpg file; encoding is updated), and is an error in
// a table that has records.
// With exactNumbers a number that the field's decimals would round away is an error (3349) naming it; without,
// it is rounded to the field's decimals as an existing table defines them.
QByteArray appendDbf(QByteArrayView bytes, const QString &path, const vb::VArray &rows, int firstRow,
                     const std::vector<int> &map, TextEncoding &encoding, int &written, bool exactNumbers = false);

} // namespace vorn::formats
