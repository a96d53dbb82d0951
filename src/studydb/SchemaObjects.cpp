// SchemaObjects: the study file's schema objects read from sqlite_schema and set against the built-in schema.
#include "studydb/SchemaObjects.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "studydb/StudySchema.h"

namespace vorn {

QStringList unknownSchemaObjects(db::Database &db)
{
    // The built-in schema's tables, and the indexes it makes beside their keys (named table_index).
    QStringList tables, indexes;
    for (const db::TableDef &t : studyTableDefs()) {
        tables << t.name.toLower();
        for (const db::IndexDef &ix : t.indexes)
            if (!ix.primary)
                indexes << (t.name + QLatin1Char('_') + ix.name).toLower();
    }
    QStringList out;
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT type, name, tbl_name FROM sqlite_schema WHERE type IN ('trigger', 'view', 'index') "
                       "ORDER BY type, name"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString type = rs.value(0).toString();
        const QString name = rs.value(1).toString();
        const QString table = rs.value(2).toString();
        if (type == QLatin1String("trigger"))
            out << QStringLiteral("Trigger %1 on table %2 is not part of a VORN study database").arg(name, table);
        else if (type == QLatin1String("view"))
            out << QStringLiteral("View %1 is not part of a VORN study database").arg(name);
        else if (tables.contains(table.toLower()) && !name.startsWith(QLatin1String("sqlite_autoindex_"))
                 && !indexes.contains(name.toLower()))
            out << QStringLiteral("Index %1 on table %2 is not part of a VORN study database").arg(name, table);
    }
    return out;
}

} // namespace vorn
