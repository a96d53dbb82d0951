// SchemaObjects: what a study file holds besides the built-in schema's tables, fields and keys that could change
// what the program reads or stores: triggers, views, and indexes on the schema's tables that it does not define.
#pragma once
#include <QStringList>

namespace vorn {

namespace db {
class Database;
}

// One line per such object, naming it ("Trigger Wipe on table RsltDALY is not part of a VORN study database");
// empty when there is none. Tables the schema does not name, and their indexes, are the user's and are left out.
QStringList unknownSchemaObjects(db::Database &db);

} // namespace vorn
