// The fixture study database of the loader tests.
#include "StudyFixture.h"
#include "studydb/StudyDatabase.h"
#include <QDir>

namespace studytest {

// Only the folders are made here, not the database: dbFile is just stored, so a test can name a
// file that does not exist. The three folder fields get the same dir, which keeps the whole run
// inside the temporary folder.
vorn::VornSettings settingsIn(const QString &dir, const QString &dbFile)
{
    vorn::VornSettings s;
    s.sCurDir = dir;
    s.sStatOutPath = QDir(dir).filePath(QStringLiteral("out"));
    QDir(dir).mkpath(QStringLiteral("out"));
    s.txtwklocation = dir;
    s.txtVORNObj = dbFile;
    s.sWkLocation = dir;
    return s;
}

// Uses a connection of its own, so it belongs before the loader opens the same file. Statements
// run in the given order, and one that throws stops the rest; a DELETE followed by an INSERT on
// the same table relies on this.
void run(const QString &path, const QStringList &statements)
{
    vorn::db::Database db;
    db.open(path);
    for (const QString &sql : statements)
        db.execute(sql);
    db.close();
}

// The schema has to exist before the inserts, and the connection is closed at the end so that the
// loader opens the file itself.
void buildFixture(const QString &path)
{
    vorn::createStudyDatabase(path);
    vorn::db::Database db;
    db.open(path);
    using P = vorn::db::Params;
    // Values are bound to the question marks by position, so each list must follow the column
    // order of its statement.
    auto ins = [&](const char *sql, const P &p) { db.execute(QString::fromLatin1(sql), p); };
    using V = vb::Variant;

    ins("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES (?, ?, ?, ?, ?)",
        {V("S1"), V(int16_t(2000)), V("Study one"), V("SC1"), V(true)});
    ins("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES (?, ?, ?, ?, ?)",
        {V("S2"), V(int16_t(2001)), V("Study two"), V("SC1"), V(false)});
    ins("INSERT INTO _DfnBPUPAGDscrptrs (PAGSch, BPU, PAG1, PAG2) VALUES (?, ?, ?, ?)",
        {V("SC1"), V("Region"), V("Province"), V("Country")});
    ins("INSERT INTO _DctPAG2 (BDSId, PAG2Id, PAG2Name) VALUES (?, ?, ?)", {V("S1"), V("P2"), V("Country")});
    for (const char *pag1 : {"A1", "A2"})
        ins("INSERT INTO _DctPAG1 (BDSId, PAG1Id, PAG1Name, PAG2Id) VALUES (?, ?, ?, ?)",
            {V("S1"), V(pag1), V("Province"), V("P2")});
    struct Bpu {
        const char *study, *id;
        int prty;
        const char *pag1;
    };
    // Priority order (B3, B1, B2) differs from id order, so a list sorted by id would be noticed.
    // B9 belongs to S2 and must stay out of everything loaded for S1.
    for (const Bpu &b :
         {Bpu{"S1", "B3", 1, "A1"}, Bpu{"S1", "B1", 2, "A1"}, Bpu{"S1", "B2", 3, "A2"}, Bpu{"S2", "B9", 1, "A1"}})
        ins("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty, PAG1Id) VALUES (?, ?, ?, ?, ?)",
            {V(b.study), V(b.id), V("Unit"), V(int16_t(b.prty)), V(b.pag1)});
    // Stored in Study Setup's order: one row per PND start; the shorter lists leave Null.
    ins("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES (?, ?, ?, ?)",
        {V("S1"), V(int16_t(0)), V(int16_t(0)), V(int16_t(0))});
    ins("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES (?, ?, ?, ?)",
        {V("S1"), V(int16_t(5)), V::null(), V(int16_t(5))});
    ins("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES (?, ?, ?, ?)",
        {V("S1"), V::null(), V::null(), V(int16_t(10))});

    // The cause tree is filled from the top: group 1, subgroup 11, cluster 1101, then the causes
    // that point to that cluster.
    ins("INSERT INTO _DctBDMGrps (GrpCd, \"Group\") VALUES (?, ?)", {V("1"), V("Communicable")});
    ins("INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES (?, ?, ?)", {V("11"), V("Infections"), V("1")});
    ins("INSERT INTO _DctBDMClstr (ClstrCd, Cluster, SGrpCd) VALUES (?, ?, ?)",
        {V("1101"), V("Vector borne"), V("11")});
    struct Cause {
        const char *code;
        bool sqla;
    };
    // Entered out of code order, so the loaded list comes out as A01, A02, A03 only if it is
    // sorted.
    for (const Cause &c : {Cause{"A02", true}, Cause{"A01", false}, Cause{"A03", true}, Cause{"A04", false}})
        ins("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES (?, ?, ?, ?)",
            {V(c.code), V("Disease"), V("1101"), V(c.sqla)});
    // The ticks of a study are a column of the cause table named after the study id. The column
    // must be added before the UPDATE can set it; A04 is left out and so stays unticked.
    db.addBooleanColumn(QStringLiteral("_DctBDM"), QStringLiteral("S1"));
    db.execute(QStringLiteral("UPDATE _DctBDM SET S1 = -1 WHERE CobCd IN ('A01', 'A02', 'A03')"));
    // Entered in reverse, so that the loaded order SQ1, SQ2 shows sorting.
    for (const char *sq : {"SQ2", "SQ1"})
        ins("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES (?, ?)", {V(sq), V("A02")});

    // B1 is entered before B3, yet the loader is expected to list B3 first, by priority.
    ins("INSERT INTO DatDmgphyPrmtrs (BPUID, YEAR, Cdmdl, PGR, IMR) VALUES (?, ?, ?, ?, ?)",
        {V("B1"), V(int16_t(2000)), V("West"), V(0.02), V(50.0)});
    ins("INSERT INTO DatDmgphyPrmtrs (BPUID, YEAR, Cdmdl, PGR, IMR) VALUES (?, ?, ?, ?, ?)",
        {V("B3"), V(int16_t(2000)), V("South"), V(0.01), V(40.0)});
    ins("INSERT INTO DatDmgphyPrmtrs (BPUID, YEAR, Cdmdl, PGR, IMR) VALUES (?, ?, ?, ?, ?)",
        {V("B9"), V(int16_t(2001)), V("East"), V(0.03), V(30.0)});
    // B1 has both a population row and a death rate row for 2000; the tests expect buildPopulation
    // to turn false when either is missing.
    ins("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, ?, ?, ?, ?)",
        {V("B1"), V(int16_t(2000)), V(int16_t(0)), V(100), V(110)});
    ins("INSERT INTO DatASDR (BPUID, YEAR, Bai, F, M, P) VALUES (?, ?, ?, ?, ?, ?)",
        {V("B1"), V(int16_t(2000)), V(int16_t(0)), V(0.01), V(0.02), V(0.015)});
    db.close();
}

} // namespace studytest
