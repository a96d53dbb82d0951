// SchemaSql (internal to the db layer): the CREATE statements for table definitions and the reading of what
// they wrote back out of the stored table SQL.
#pragma once
#include "platform/db/Schema.h"

namespace vorn::db::detail {

// Names of the CHECK constraints the layer writes; a refusal names the constraint, which tells the error
// number and the field ("vorn_len_BDSId" -> 3163 on BDSId).
inline constexpr char16_t LenPrefix[] = u"vorn_len_";     // text longer than its width     -> 3163
inline constexpr char16_t EmptyPrefix[] = u"vorn_nz_";    // empty text not allowed         -> 3163
inline constexpr char16_t BoolPrefix[] = u"vorn_bool_";   // not -1 or 0                    -> 3421
inline constexpr char16_t NumberPrefix[] = u"vorn_num_";  // not a number                   -> 3421
inline constexpr char16_t RangePrefix[] = u"vorn_range_"; // outside the type's range       -> 3349
inline constexpr char16_t KeyPrefix[] = u"vorn_key_";     // Null in a primary-key field    -> 3058
inline constexpr char16_t RuleName[] = u"vorn_rule";      // the table's validation rule    -> 3316

// Table, field and index names compare without case.
bool sameName(const QString &a, const QString &b);

// The whole numbers a Byte, Integer or Long field takes (its range check); false for the other types.
bool wholeNumberRange(FieldType type, qint64 &low, qint64 &high);

// Checks a definition (names, widths, indexes, the relations it is the child of) and returns the CREATE TABLE
// statement followed by one CREATE INDEX per further index. Throws 3125 for a bad name, 5 for a bad definition,
// 3368 for a relation that does not fit the table.
QStringList createTableStatements(const TableDef &def, const std::vector<RelationDef> &childRelations);

// The column definition (for ALTER TABLE ... ADD COLUMN and CREATE TABLE).
QString columnSql(const FieldDef &f, bool inPrimaryKey);

// Reading the stored CREATE TABLE text.
bool hasConstraint(const QString &tableSql, QStringView constraintName);
QString checkExpression(const QString &tableSql, QStringView constraintName); // empty when absent
QString primaryKeyName(const QString &tableSql);                              // "PrimaryKey" when unnamed
bool isWithoutRowId(const QString &tableSql); // the table keeps its rows in its primary key, with no row ids
// The name of the FOREIGN KEY constraint on these child fields, empty when unnamed.
QString foreignKeyName(const QString &tableSql, const QStringList &childFields);

// A stored DEFAULT text as a value of the field's type (Empty when there is none).
vb::Variant parseDefault(const QString &literal, FieldType type);

// The stored name in double quotes (for names read back from the database itself).
QString quoteStored(QStringView name);

} // namespace vorn::db::detail
