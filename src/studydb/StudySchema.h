// StudySchema: the built-in schema of the study database and the schema table ArrDBStructure built from it.
// (23 tables with their fields, types, widths and keys, and the references among the dictionaries)
#pragma once
#include "platform/db/Schema.h"
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn {

// One field of a built-in table. size counts characters for Text and is 0 otherwise; key is the field's
// position in the primary key from 1, 0 when it is not a key field.
struct SchemaField {
    const char *name;
    db::FieldType type;
    int size = 0;
    bool required = false;
    int key = 0;
    const char *defaultValue = nullptr; // SQL literal, or null
};

// One built-in table: name, category ("Dct", "Dat", "Rslt" or "Map") and fields in their order.
struct SchemaTable {
    const char *name;
    const char *category;
    std::vector<SchemaField> fields;

    QStringList keyFields() const;                            // primary key fields in key order (empty: no key)
    const SchemaField *field(const QString &fieldName) const; // case-blind; null when absent
};

// A reference of the dictionaries and population units: a child row's field, when it holds a code, must name an
// existing parent.field.
// A declared one is also a relation the database enforces (parents with children cannot be deleted, no cascade);
// the others are checked by every import that writes the child (exchange::insertRows).
struct SchemaRelation {
    const char *name;
    const char *parentTable;
    const char *parentField;
    const char *childTable;
    const char *childField;
    const char *parentNoun; // what a parent row is, for messages ("cluster")
    bool declared = true;
    // A field both tables hold that the parent's key also includes (the study of a population unit): the parent
    // must be among those of the child row's own value of it. Null when the code alone is the key.
    const char *scopeField = nullptr;
};

// The key orders a study file's table may have, the built-in one first: a result table of a file made before
// its key began with YEAR keeps BPUID, YEAR, DAPID, ... (the same rows, stored and read the same way).
std::vector<QStringList> acceptedKeyOrders(const SchemaTable &table);

// The built-in tables, parents before children (the order tables are created in).
const std::vector<SchemaTable> &studySchema();
// The table of that name (case-blind), or null.
const SchemaTable *schemaTable(const QString &tableName);

// The definitions the database layer creates and reads back. The result tables are stored without row ids
// (files made before keep theirs; both are read and written the same way).
db::TableDef tableDef(const SchemaTable &table);
std::vector<db::TableDef> studyTableDefs();
// The declared references, as the database creates them.
std::vector<db::RelationDef> studyRelationDefs();
// Every reference, declared or not.
const std::vector<SchemaRelation> &studyReferences();

// A field type numbered as the old data-access layer numbered it (Boolean 1, Byte 2, Integer 3, Long 4,
// Currency 5, Single 6, Double 7, Date 8, Text 10, Memo 12).
int fieldTypeNumber(db::FieldType type);

// The schema table as other parts read it: (table 0..24, slot 0..13, property 0..10). Slot 0 holds the
// table: property 0 its name, 1 its category. Slots 1.. hold its fields: property 0 the name, 1 the type
// number, 2 the size, 3 required, 4 the key position (0: not a key field), 5 the default. Rows past the
// built-in tables and unused slots stay Empty. Filled afresh on each call.
vb::VArray BuildDBStructure();

// The five input tables the initialiser lists ("DatADW", "DatADWSqla", "DatASDR", "DatCSM", "DatPOP").
QStringList inputTableNames();

} // namespace vorn
