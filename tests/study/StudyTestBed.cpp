// The study-definition tests' bed.
#include "StudyTestBed.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/value/Runtime.h"
#include "setup/SetupFile.h"
#include "studydb/StudyDatabase.h"
#include "studydb/StudySchema.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using V = vb::Variant;

namespace studytest {

// Builds a throwaway study environment and fills or inspects its database. The constructor loads
// settings from a setup file copied into a temporary folder, then opens a freshly created study
// database there. Code under test gets this state through env(), whose hooks record what they are
// asked in the bed's own members. The add functions seed rows through exec; column, count and
// inputRows read tables back.
StudyTestBed::StudyTestBed(bool newDatabase)
{
    dir = vorntest::makeTempDir();
    const QDir d(dir->path());
    EXPECT_TRUE(vorntest::copyShippedSetup(d.filePath(QStringLiteral("Vorn.stp"))));
    d.mkpath(QStringLiteral("out"));
    d.mkpath(QStringLiteral("tmp"));
    dbPath = d.filePath(QStringLiteral("study.mdb"));
    createStudyDatabase(dbPath);
    settings.sCurDir = dir->path();
    openfile(settings);
    EXPECT_TRUE(settings.stpLoaded);
    // Set after openfile, so that the temporary folder wins over any locations the setup file
    // supplied.
    settings.txtwklocation = dir->path();
    settings.sWkLocation = dir->path();
    settings.txtVORNObj = QStringLiteral("study.mdb");
    settings.sStatOutPath = d.filePath(QStringLiteral("out"));
    settings.txtTempArea = d.filePath(QStringLiteral("tmp"));
    db.dbMain.open(dbPath);
    db.sDBFile = dbPath;
    db.bNewDB = newDatabase;
    setColumnWidthDefaults(settings);
}

// The hooks capture the bed's address, so the bed must stay alive and in place while the returned
// environment is used. The menu and toolbar maps keep the last state per key; captions keeps each
// call in order.
StudySetupEnv StudyTestBed::env()
{
    StudySetupEnv e{settings, db, ctx, {}};
    e.hooks.armInitialiser = [this] { ++armed; };
    e.hooks.setMenuEnabled = [this](const QString &item, bool on) { menus[item] = on; };
    e.hooks.setToolbarButtonEnabled = [this](const QString &key, bool on) { toolbar[key] = on; };
    e.hooks.setPagCaptions = [this](const PagCaptions &c) { captions.push_back(c); };
    e.hooks.resetResultArrays = [this] { ++resets; };
    // A failed attempt is counted too. With abandonSucceeds false the hook returns false and
    // leaves bNewDB as it was.
    e.hooks.abandonNewDatabase = [this] {
        ++abandons;
        if (abandonSucceeds)
            db.bNewDB = false;
        return abandonSucceeds;
    };
    e.hooks.setNameForInputs = [this](const QString &t) { nameForInputs = t; };
    return e;
}

void StudyTestBed::exec(const QString &sql, const db::Params &params)
{
    db.dbMain.execute(sql, params);
}

QStringList StudyTestBed::column(const QString &sql, const db::Params &params)
{
    QStringList out;
    db::Recordset rs = db.dbMain.openRecordset(sql, params);
    // A null gets a visible marker, which keeps it apart from empty text.
    for (; !rs.eof(); rs.moveNext())
        out << (rs.value(0).isNull() ? QStringLiteral("<null>") : vb::CStr(rs.value(0)));
    return out;
}

int StudyTestBed::count(const QString &sql, const db::Params &params)
{
    // Reads the first row without testing for the end, so the query must yield one, as SELECT
    // COUNT(*) does even on an empty table.
    db::Recordset rs = db.dbMain.openRecordset(sql, params);
    return rs.value(0).toLong();
}

bool StudyTestBed::hasColumn(const QString &table, const QString &name)
{
    return db.dbMain.tableDef(table).field(name) != nullptr;
}

void StudyTestBed::addDictionary()
{
    // Rows go in from parent to child, because the dictionary's relations refuse a row whose
    // parent is absent: group 1, subgroup 11, cluster 1101, then cause A01.
    exec(QStringLiteral("INSERT INTO _DctBDMGrps (GrpCd, \"Group\") VALUES ('1', 'Communicable')"));
    exec(QStringLiteral("INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES ('11', 'Infections', '1')"));
    exec(QStringLiteral("INSERT INTO _DctBDMClstr (ClstrCd, Cluster, SGrpCd) VALUES ('1101', 'Vector borne', '11')"));
    exec(QStringLiteral("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A01', 'Malaria', '1101', 0)"));
    exec(QStringLiteral("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A02', 'Measles', '1101', -1)"));
    exec(QStringLiteral("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('A03', 'Tetanus', '1101', 0)"));
    exec(QStringLiteral("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('SQ1', 'Blindness')"));
    exec(QStringLiteral("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('SQ2', 'Deafness')"));
    exec(QStringLiteral("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('S3', 'Orphan')"));
    exec(QStringLiteral("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('SQ1', 'A02')"));
    exec(QStringLiteral("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('SQ2', 'A02')"));
    // Z99 has no cause row. S3 is also mapped to A01, whose Sqla is 0; only A02 carries -1.
    exec(QStringLiteral("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('S3', 'Z99')"));
    exec(QStringLiteral("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES ('S3', 'A01')"));
}

void StudyTestBed::addStudy(const QString &id, int year, bool current, const QString &scheme)
{
    // An empty scheme is stored as null, not as empty text. BDSId is five characters wide, so a
    // longer id is refused.
    exec(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES (?, ?, ?, ?, ?)"),
         {V(id), V(int16_t(year)), V(QStringLiteral("Study ") + id), scheme.isEmpty() ? V::null() : V(scheme),
          V(current)});
    // Each study id is also a Yes/No column of the cause table; the test keeps a repeated id from
    // adding it twice.
    if (!hasColumn(QStringLiteral("_DctBDM"), id))
        db.dbMain.addBooleanColumn(QStringLiteral("_DctBDM"), id);
}

void StudyTestBed::addBpu(const QString &study, const QString &bpu, int prty)
{
    exec(QStringLiteral("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty) VALUES (?, ?, ?, ?)"),
         {V(study), V(bpu), V(QStringLiteral("Unit")), V(int16_t(prty))});
}

void StudyTestBed::addInputs(const QString &bpu, int year)
{
    const V b{bpu}, y{int16_t(year)};
    exec(QStringLiteral("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES (?, ?, 'A01', 'M0-4', 1)"), {b, y});
    exec(QStringLiteral("INSERT INTO DatADWSqla (BPUID, YEAR, COBCd, SqlaCd, ASG, i) VALUES (?, ?, 'A02', 'SQ1', "
                        "'M0-4', 1)"),
         {b, y});
    exec(QStringLiteral("INSERT INTO DatASDR (BPUID, YEAR, Bai, F, M) VALUES (?, ?, 0, 0.1, 0.1)"), {b, y});
    exec(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES (?, ?, 'A01', 'M0-4', 0.5)"),
         {b, y});
    exec(QStringLiteral("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, ?, 0, 10, 10)"), {b, y});
}

int StudyTestBed::inputRows(const QString &bpu, int year)
{
    int n = 0;
    // A table name cannot be a bound parameter, so it is quoted into the text. The counts are
    // never negative, so a sum of 0 means none of these tables has a row for the pair.
    for (const QString &t : inputTableNames())
        n += count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BPUID = ? AND YEAR = ?").arg(db::quoteTableName(t)),
                   {V(bpu), V(int16_t(year))});
    return n;
}

} // namespace studytest
