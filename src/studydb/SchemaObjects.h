// SchemaObjects: what a study file holds besides the built-in schema's tables, fields and keys: triggers, views,
// and indexes on the schema's tables that it does not define.
#pragma once
#include <QStringList>

namespace vorn {

namespace db {
class Database;
}

struct SchemaObjects {
    // Objects that cannot change what the program reads or stores, one line each ("View Totals"): triggers and
    // views never run on its connections, and a plain index on fields only speeds up reading.
    QStringList leftAlone;
    // The statements that remove them, in the same order ("DROP VIEW \"Totals\";").
    QStringList removal;
    // Indexes that can refuse or change what the program stores (unique, partial, on an expression or with a
    // collation of their own), one line each saying what to do.
    QStringList refused;
};

// Tables the schema does not name, and their indexes, are the user's and are left out.
SchemaObjects studySchemaObjects(db::Database &db);

} // namespace vorn
