// Values (internal to the db layer): how a Variant is bound to a statement, read from a column, and converted
// to a field's type.
#pragma once
#include "platform/db/Schema.h"
#include "platform/value/Variant.h"

struct sqlite3_stmt;

namespace vorn::db::detail {

// Binds v to parameter `index` (1-based): Empty/Null as NULL, Boolean as -1/0, Date as its day serial,
// Currency as its value. Error and Array cells cannot be stored (VbError 3421).
void bindValue(sqlite3_stmt *stmt, int index, const vb::Variant &v);

// Room the UTF-8 of a String cell and its terminator can take (three bytes per UTF-16 unit, one more); 0 for
// other kinds.
size_t utf8Capacity(const vb::Variant &v);
// bindValue, with a String cell's UTF-8 written at `text` (utf8Capacity(v) bytes free there) and bound where it
// is: SQLite reads it at the next step, so it must stay until then. Returns where the next text may go.
char *bindValueInPlace(sqlite3_stmt *stmt, int index, const vb::Variant &v, char *text);

// What a result column holds: its declared type when it has one (BLOB is none), else whatever its value is.
struct ColumnType {
    FieldType type = FieldType::Memo;
    bool declared = false;
};
ColumnType columnTypeFromDeclared(const char *decltype_);

// The value of column `col` of the current row, typed by the column's type. A stored value that does not
// fit the type (from a file another program wrote) comes back as what it is rather than failing; binary data
// is 3421.
vb::Variant readValue(sqlite3_stmt *stmt, int col, const ColumnType &type);

// A value converted to a field's type as the old engine converted on assignment: Empty and Null become Null
// (False for a Boolean, which is never Null). Throws 3421 when the value cannot be converted, 3349 when it is
// out of the type's range.
vb::Variant coerceToField(const vb::Variant &v, FieldType type);

// The SQL literal of a (coerced) value: NULL, -1/0, numbers with all digits, 'quoted text'.
QString sqlLiteral(const vb::Variant &v);

} // namespace vorn::db::detail
