// Identifier: checks and quotes the names that have to be written into SQL text (tables, fields, study ids).
#pragma once
#include <QString>

namespace vorn::db {

// Longest name accepted, as the old engine allowed.
constexpr int MaxNameLength = 64;

// A strict identifier: an ASCII letter followed by ASCII letters and digits, at most 64 characters.
// This is the rule for names that come from data, such as a study id used as a column name.
bool isValidIdentifier(QStringView name);

// A schema name: one optional leading "_", then an ASCII letter, then letters, digits and "_", at most 64
// characters ("_DctBDM", "DatPOP", "Cmt_Dt_tm"). The rule for table names (also configured ones) and for the
// names in table definitions.
bool isValidTableName(QStringView name);

// The name in double quotes, ready for SQL. Throws VbError 3125 (not a valid name) unless the name passes
// isValidIdentifier / isValidTableName.
QString quoteIdentifier(QStringView name);
QString quoteTableName(QStringView name);

// Any other name in double quotes, inner quotes doubled: for names the database already holds (read back from
// it) and names of exchange tables and fields, which follow no pattern. Quoting keeps any text a name; an empty
// name or one holding a zero character is 3125.
QString quoteName(QStringView name);

// The names SQLite gives the row id; a column may not take them.
bool isReservedColumnName(QStringView name);

// A word the database reserves: SQLite's keywords, the row id's names and the SQL words the old engine reserved
// that a short name can spell (compared without case). A name from data that is one of them is refused rather
// than quoted, so that the SQL written with it reads as the user expects.
bool isReservedWord(QStringView word);

} // namespace vorn::db
