// TableText: what a table's stored CREATE TABLE text declares beyond its fields' names, types and key, set
// against the text this layer writes for a definition. A CHECK, a foreign key, a UNIQUE, a NOT NULL, a default or a
// collation added to (or taken from) a table in another program changes what storing into it does, and none of
// them shows in the fields' names and types.
#pragma once
#include "platform/db/Schema.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::db {

// One line per difference, naming the table, the field and the clause as it is written ("Table RsltDALY: field
// DALY has CHECK (DALY > 0), which a study table does not have"); empty when the stored text declares what
// createTable would. Fields the definition does not name are left to the caller, except that a computed one
// (GENERATED ... AS) is named. extraForm, when given, is the field such fields are (the cause dictionary's
// per-study Yes/No columns): one of its type may declare what it does, a NOT NULL and a default; a CHECK or a
// reference besides is named. Number checks in the earlier forms this layer wrote are accepted.
QStringList definitionDifferences(const TableDef &expected, const std::vector<RelationDef> &relations,
                                  const QString &storedSql, const FieldDef *extraForm = nullptr);

} // namespace vorn::db
