// SchemaObjects: the study file's schema objects read from sqlite_schema and set against the built-in schema.
#include "studydb/SchemaObjects.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "studydb/StudySchema.h"
#include <array>

namespace vorn {

namespace {

QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Why an index can change what is stored, or empty when it cannot: a unique one refuses rows, a partial one or
// one on an expression evaluates SQL at every store (which can fail), a collation the program lacks fails it.
QString indexHazard(db::Database &db, const QString &index, const QString &table)
{
    for (db::Query q = db.query(QStringLiteral("SELECT \"unique\", partial FROM pragma_index_list(?) WHERE name = ?"),
                                {vb::Variant(table), vb::Variant(index)});
         q.next();) {
        if (q.whole(0) != 0)
            return QStringLiteral("is unique, so it can refuse rows VORN stores");
        if (q.whole(1) != 0)
            return QStringLiteral("is partial: its condition is evaluated at every store");
    }
    for (db::Query q = db.query(QStringLiteral("SELECT cid, coll FROM pragma_index_xinfo(?) WHERE \"key\" = 1"),
                                {vb::Variant(index)});
         q.next();) {
        if (q.whole(0) < 0)
            return QStringLiteral("is on an expression, evaluated at every store");
        const QString coll = q.value(1).toString();
        if (coll.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0
            && coll.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) != 0
            && coll.compare(QLatin1String("RTRIM"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("uses the collation %1").arg(coll);
    }
    return {};
}

} // namespace

SchemaObjects studySchemaObjects(db::Database &db)
{
    // The built-in schema's tables, and the indexes it makes beside their keys (named table_index).
    QStringList tables, indexes;
    for (const db::TableDef &t : studyTableDefs()) {
        tables << t.name.toLower();
        for (const db::IndexDef &ix : t.indexes)
            if (!ix.primary)
                indexes << (t.name + QLatin1Char('_') + ix.name).toLower();
    }
    SchemaObjects out;
    // Read whole before the pragmas below are asked: a query holds its statement open while it is stepped.
    std::vector<std::array<QString, 3>> found;
    for (db::Query q = db.query(
             QStringLiteral("SELECT type, name, tbl_name FROM sqlite_schema WHERE type IN ('trigger', 'view', 'index') "
                            "ORDER BY type, name"));
         q.next();)
        found.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    for (const auto &[type, name, table] : found) {
        if (type == QLatin1String("trigger")) {
            out.leftAlone << QStringLiteral("trigger %1 on table %2").arg(name, table);
            out.removal << QStringLiteral("DROP TRIGGER %1;").arg(quoted(name));
        } else if (type == QLatin1String("view")) {
            out.leftAlone << QStringLiteral("view %1").arg(name);
            out.removal << QStringLiteral("DROP VIEW %1;").arg(quoted(name));
        } else if (tables.contains(table.toLower()) && !name.startsWith(QLatin1String("sqlite_autoindex_"))
                   && !indexes.contains(name.toLower())) {
            if (const QString hazard = indexHazard(db, name, table); !hazard.isEmpty()) {
                out.refused << QStringLiteral("Index %1 on table %2 %3. Remove it with a database tool (DROP INDEX "
                                              "%4;) and open the study again.")
                                   .arg(name, table, hazard, quoted(name));
            } else {
                out.leftAlone << QStringLiteral("index %1 on table %2").arg(name, table);
                out.removal << QStringLiteral("DROP INDEX %1;").arg(quoted(name));
            }
        }
    }
    return out;
}

} // namespace vorn
