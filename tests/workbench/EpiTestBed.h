// A small study for the epidemiological and disability-weight sheets: study S1, year 2000, BPUs B1 and B2, YLD
// groups whose labels sort differently as text than by age (F0-4, F15-w, F5-14), cause A01 without sequelae and
// cause B02 with sequelae B02S2 and B02S1.
#pragma once
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/value/Runtime.h"
#include "studydb/StudyContext.h"
#include "studydb/StudyDatabase.h"
#include "workbench/SheetValues.h"
#include "QtPrint.h"
#include "TestDirs.h"
#include <QDir>

namespace epitest {

using namespace vorn;
using Table = std::vector<std::vector<QString>>;

// Every row of a query on db as texts: Null as "NULL", every other value as stored.
inline Table storedRows(db::Database &db, const QString &sql)
{
    Table out;
    db::Recordset rs = db.openRecordset(sql);
    for (; !rs.eof(); rs.moveNext()) {
        std::vector<QString> r;
        for (int c = 0; c < rs.fieldCount(); ++c)
            r.push_back(rs.value(c).isNull() ? QStringLiteral("NULL") : storedText(rs.value(c)));
        out.push_back(r);
    }
    return out;
}

// Every row of a query on db as texts: Null as "NULL", singles as the program shows them, the rest as stored.
inline Table queryRows(db::Database &db, const QString &sql)
{
    Table out;
    db::Recordset rs = db.openRecordset(sql);
    for (; !rs.eof(); rs.moveNext()) {
        std::vector<QString> r;
        for (int c = 0; c < rs.fieldCount(); ++c) {
            const vb::Variant v = rs.value(c);
            r.push_back(v.isNull()                        ? QStringLiteral("NULL")
                        : v.type() == vb::VarType::Single ? vb::CStr(v)
                                                          : storedText(v));
        }
        out.push_back(r);
    }
    return out;
}

struct Bed {
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    db::Database db;
    StudyContext ctx;

    Bed()
    {
        const QString path = QDir(dir->path()).filePath(QStringLiteral("study.mdb"));
        createStudyDatabase(path);
        db.open(path);
        ctx.sBDSId = QStringLiteral("S1");
        ctx.iBDSYear = 2000;
        vb::VArray yld = vb::VArray::make1D(6);
        const char *labels[] = {"F0-4", "F15-w", "F5-14", "M0-4", "M15-w", "M5-14"};
        for (int i = 0; i < 6; ++i)
            yld(i) = vb::Variant(QString::fromLatin1(labels[i]));
        ctx.ArrAsgYld = vb::Variant(yld);
        vb::VArray causes = vb::VArray::make2D(2, 2);
        causes(0, 0) = vb::Variant(QStringLiteral("A01"));
        causes(1, 0) = vb::Variant(QStringLiteral("B02"));
        vb::VArray sq = vb::VArray::make1D(2);
        sq(0) = vb::Variant(QStringLiteral("B02S1"));
        sq(1) = vb::Variant(QStringLiteral("B02S2"));
        causes(1, 1) = vb::Variant(sq);
        ctx.MtxCobCd = vb::Variant(causes);
        for (const char *sql : {"INSERT INTO _DctBDM (CobCd, Disease, Sqla) VALUES ('A01', 'Tuberculosis', 0)",
                                "INSERT INTO _DctBDM (CobCd, Disease, Sqla) VALUES ('B02', 'Heart disease', -1)",
                                "INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('B02S2', 'Angina')",
                                "INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('B02S1', 'Infarction')",
                                "INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('B02S2', 'B02')",
                                "INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('B02S1', 'B02')"})
            db.execute(QString::fromLatin1(sql));
    }

    // Every row of a query as texts, Null as "NULL".
    Table rows(const QString &sql) { return queryRows(db, sql); }
};

} // namespace epitest
