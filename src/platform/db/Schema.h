// Schema: table, field, index and relation definitions (the old TableDef/Field/Index/Relation objects).
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::db {

// Field types, with the old engine's meaning. How each is stored (declared SQLite type; what is checked):
//   Boolean  BOOLEAN    -1 or 0, never Null (default 0)   Byte     TINYINT   whole numbers 0..255
//   Integer  SMALLINT   -32768..32767                     Long     INT       32-bit range
//   Currency CURRENCY   a number (value, not scaled)      Single   FLOAT     a number
//   Double   DOUBLE     a number                          Date     DATETIME  a day serial (days since 1899-12-30)
//   Text     TEXT(n)    at most n characters              Memo     TEXT      any length
// Text and Memo compare without case (COLLATE NOCASE); unless allowZeroLength they refuse "".
enum class FieldType { Boolean, Byte, Integer, Long, Currency, Single, Double, Date, Text, Memo };

// "Boolean", "Text", ... (for messages and logs).
QString fieldTypeName(FieldType type);
// The declared SQLite type written for a field ("TEXT(5)", "SMALLINT", ...).
QString declaredType(FieldType type, int size);
// The field type a declared SQLite type stands for (also for files this program did not write: "INTEGER" is
// Long, "REAL" Double, "VARCHAR(n)" Text, "" Memo, ...). `size` receives the text width, 0 when none.
FieldType fieldTypeFromDeclared(const QString &declared, int *size = nullptr);

struct FieldDef {
    FieldDef() = default;
    FieldDef(QString name, FieldType type, int size = 0, bool required = false, bool allowZeroLength = false,
             vb::Variant defaultValue = {})
        : name(std::move(name)), type(type), size(size), required(required), allowZeroLength(allowZeroLength),
          defaultValue(std::move(defaultValue))
    {
    }

    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // Text: width 1..255; ignored for the other types
    bool required = false;        // NOT NULL
    bool allowZeroLength = false; // Text/Memo: accept the empty text
    vb::Variant defaultValue;     // Empty: none (a Boolean then defaults to False)
};

struct IndexDef {
    IndexDef() = default;
    IndexDef(QString name, QStringList fields, bool primary = false, bool unique = false)
        : name(std::move(name)), fields(std::move(fields)), primary(primary), unique(unique)
    {
    }

    QString name; // the primary key's name is kept; "PrimaryKey" when empty
    QStringList fields;
    bool primary = false;
    bool unique = false; // implied by primary
};

struct TableDef {
    TableDef() = default;
    TableDef(QString name, std::vector<FieldDef> fields, std::vector<IndexDef> indexes = {},
             QString validationRule = {})
        : name(std::move(name)), fields(std::move(fields)), indexes(std::move(indexes)),
          validationRule(std::move(validationRule))
    {
    }

    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    QString validationRule; // a table-level rule (SQL expression, a program constant); refusals are 3316
    // Rows stored in the primary key's own B-tree, with no row id beside it (needs a primary key): smaller and
    // faster to fill for large tables that are only ever read by their key. How the rows are stored, not what the
    // table holds: equality does not compare it.
    bool withoutRowId = false;

    const FieldDef *field(const QString &name) const; // case-blind; nullptr when absent
    const IndexDef *primaryKey() const;               // nullptr when the table has none
};

// A relation: every child row's childFields must match a parent row's parentFields (a foreign key). The
// parent fields must be the parent's primary key or a unique index.
struct RelationDef {
    RelationDef() = default;
    RelationDef(QString name, QString parentTable, QStringList parentFields, QString childTable,
                QStringList childFields, bool cascadeUpdate = false, bool cascadeDelete = false)
        : name(std::move(name)), parentTable(std::move(parentTable)), parentFields(std::move(parentFields)),
          childTable(std::move(childTable)), childFields(std::move(childFields)), cascadeUpdate(cascadeUpdate),
          cascadeDelete(cascadeDelete)
    {
    }

    QString name;
    QString parentTable;
    QStringList parentFields;
    QString childTable;
    QStringList childFields;
    bool cascadeUpdate = false;
    bool cascadeDelete = false;
};

// Equality as a structure check needs it: names compare without case (as the old engine's names did),
// defaults after conversion to the field's type, indexes in any order, fields and index fields in order; a table
// stored with or without row ids is the same table.
bool operator==(const FieldDef &a, const FieldDef &b);
bool operator==(const IndexDef &a, const IndexDef &b);
bool operator==(const TableDef &a, const TableDef &b);
bool operator==(const RelationDef &a, const RelationDef &b);

// The default a field effectively has: converted to the field's type, False for a Boolean without one.
vb::Variant effectiveDefault(const FieldDef &f);

// The schema objects in creation order: every parent table before the tables that refer to it.
// Throws VbError 3368 for a relation that names an unknown table or field, or that does not refer to the
// parent's primary key or a unique index; 5 for a cycle.
std::vector<TableDef> tablesInCreationOrder(const std::vector<TableDef> &tables,
                                            const std::vector<RelationDef> &relations);

} // namespace vorn::db
