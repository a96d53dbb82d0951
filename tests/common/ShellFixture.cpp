// The shell tests' program folder, study database and program run.
#include "ShellFixture.h"
#include "TestDirs.h"
#include "app/ShellForms.h"
#include "app/frmSplash.h"
#include "platform/db/Database.h"
#include "platform/ui/FormRegistry.h"
#include "setup/SetupFile.h"
#include "studydb/StudyDatabase.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace shelltest {

ProgramFolder::ProgramFolder() : dir(vorntest::makeTempDir())
{
    // Set before the rest, because the three subfolders and their paths are built from it.
    path = dir->path();
    QDir(path).mkpath(QStringLiteral("db"));
    QDir(path).mkpath(QStringLiteral("tmp"));
    QDir(path).mkpath(QStringLiteral("out"));
    dbDir = QDir(path).filePath(QStringLiteral("db"));
    temp = QDir(path).filePath(QStringLiteral("tmp"));
    out = QDir(path).filePath(QStringLiteral("out"));
}

QString ProgramFolder::file(const QString &name) const
{
    return QDir(path).filePath(name);
}

QString ProgramFolder::dbPath(const QString &name) const
{
    return QDir(dbDir).filePath(name);
}

void ProgramFolder::writeSetup(const QString &dbFolder, const QString &dbFile)
{
    // The writer needs the constant tables and Sprague panels: they come from the shipped defaults.
    QFile::remove(setupFile());
    // QFile::copy does not overwrite, hence the removal above. A failed ASSERT only leaves this
    // function; the calling test runs on unless it checks for fatal failures itself.
    ASSERT_TRUE(QFile::copy(vorntest::shippedSetupFile(), setupFile()));
    // The copy takes over the permissions of its source, so a read-only shipped file would give a
    // copy that cannot be rewritten below.
    QFile::setPermissions(setupFile(), QFile::ReadOwner | QFile::WriteOwner);
    vorn::VornSettings s;
    s.sCurDir = path;
    // The settings are loaded whole and only the fields below are replaced, so the write at the
    // end carries the other values over from the defaults.
    const vorn::OpenFileResult r = vorn::openfile(s);
    ASSERT_TRUE(r.complete);
    s.txtwklocation = dbFolder;
    s.sWkLocation = dbFolder;
    s.txtVORNObj = dbFile;
    s.txtTempArea = temp;
    s.sStatOutPath = out;
    s.sLBussy = QStringLiteral("busy.wav");
    const vorn::WriteResult w = vorn::Write_To_Vorn_Stp(s);
    ASSERT_TRUE(w.written);
}

void ProgramFolder::buildStudy(const QString &path, bool withPopulation, const QString &studyId)
{
    // The parameter hides the folder's own path member: the database is made exactly where the
    // caller says.
    vorn::createStudyDatabase(path);
    vorn::db::Database db;
    db.open(path);
    using V = vb::Variant;
    auto ins = [&](const char *sql, const vorn::db::Params &p) { db.execute(QString::fromLatin1(sql), p); };
    const V id(studyId);
    ins("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES (?, ?, ?, ?, ?)",
        {id, V(int16_t(2000)), V("Study one"), V("SC1"), V(true)});
    ins("INSERT INTO _DfnBPUPAGDscrptrs (PAGSch, BPU, PAG1, PAG2) VALUES (?, ?, ?, ?)",
        {V("SC1"), V("Region"), V("Province"), V("Country")});
    // The regions go in from the top down, each naming its parent: country P2, then province A1 in
    // P2, then units B1 and B2 in A1. The diseases follow the same way: group 1, subgroup 11,
    // cluster 1101, then A01 and A02.
    ins("INSERT INTO _DctPAG2 (BDSId, PAG2Id, PAG2Name) VALUES (?, ?, ?)", {id, V("P2"), V("Country")});
    ins("INSERT INTO _DctPAG1 (BDSId, PAG1Id, PAG1Name, PAG2Id) VALUES (?, ?, ?, ?)",
        {id, V("A1"), V("Province"), V("P2")});
    ins("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty, PAG1Id) VALUES (?, ?, ?, ?, ?)",
        {id, V("B1"), V("Unit one"), V(int16_t(1)), V("A1")});
    ins("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty, PAG1Id) VALUES (?, ?, ?, ?, ?)",
        {id, V("B2"), V("Unit two"), V(int16_t(2)), V("A1")});
    // The age groups start at 0, 5 and 15, the same for YLL, YLD and PND.
    for (int age : {0, 5, 15})
        ins("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES (?, ?, ?, ?)",
            {id, V(int16_t(age)), V(int16_t(age)), V(int16_t(age))});
    ins("INSERT INTO _DctBDMGrps (GrpCd, \"Group\") VALUES (?, ?)", {V("1"), V("Communicable")});
    ins("INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES (?, ?, ?)", {V("11"), V("Infections"), V("1")});
    ins("INSERT INTO _DctBDMClstr (ClstrCd, Cluster, SGrpCd) VALUES (?, ?, ?)",
        {V("1101"), V("Vector borne"), V("11")});
    for (const char *code : {"A01", "A02"})
        ins("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES (?, ?, ?, ?)",
            {V(code), V("Disease"), V("1101"), V(false)});
    // The study has a column of its own, named by its id, which must exist before the update. A
    // column name cannot be a bound parameter, so the id is put into the SQL text in double
    // quotes. With no WHERE clause, both diseases get -1, the Visual Basic value of True.
    db.addBooleanColumn(QStringLiteral("_DctBDM"), studyId);
    db.execute(QStringLiteral("UPDATE _DctBDM SET \"%1\" = -1").arg(studyId));
    if (withPopulation) {
        // Only B1 gets figures; B2 stays without any. The column order differs between the two
        // tables: here M is 100 and F is 110, while below F comes first with 0.01 and M is 0.02.
        ins("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, ?, ?, ?, ?)",
            {V("B1"), V(int16_t(2000)), V(int16_t(0)), V(100), V(110)});
        ins("INSERT INTO DatASDR (BPUID, YEAR, Bai, F, M, P) VALUES (?, ?, ?, ?, ?, ?)",
            {V("B1"), V(int16_t(2000)), V(int16_t(0)), V(0.01), V(0.02), V(0.015)});
    }
    db.close();
}

ShellRun::ShellRun(const QString &programFolder) : m_scope(state)
{
    state.programFolder = programFolder;
    // Ending the program only adds to a count, so the test process lives on. The hook captures
    // this object's address, so the object must stay in place while the hook can be called.
    state.hooks.endProgram = [this] { ++programEnded; };
    ui.forms.setRequireModalHooks(true);
}

ShellRun::~ShellRun()
{
    // Done in the destructor's body, which runs before the members are destroyed, so the main
    // window goes while state and ui still exist.
    delete vorn::FRMMAINMENU::instance();
}

vorn::FRMMAINMENU *ShellRun::start()
{
    vorn::startProgram();
    auto *splash = ui.forms.form<vorn::frmSplash>(QString::fromLatin1(vorn::formname::frmSplash));
    // EXPECT and an explicit return are used because ASSERT works only in functions that return
    // void.
    EXPECT_TRUE(splash && splash->isVisible());
    if (!splash)
        return nullptr;
    // Fires the timer directly instead of waiting. The splash form may be gone afterwards, so the
    // next check asks the registry by name and not through the pointer.
    splash->Timer1.fireNow();
    EXPECT_FALSE(ui.forms.isLoaded(QString::fromLatin1(vorn::formname::frmSplash)));
    vorn::FRMMAINMENU *w = main();
    EXPECT_TRUE(w && w->isVisible());
    // The load handler let pending messages run: the initialiser may have run there already.
    if (w)
        runArmedInitialiser();
    return w;
}

bool ShellRun::runArmedInitialiser()
{
    vorn::FRMMAINMENU *w = main();
    // A disabled timer means there is nothing to run, which makes a second call harmless: it
    // returns false.
    if (!w || !w->Timer1().isEnabled())
        return false;
    w->Timer1().fireNow();
    EXPECT_FALSE(w->Timer1().isEnabled()) << "the initialiser leaves its timer off";
    return true;
}

void expectItems(const vorn::FRMMAINMENU &w, const std::vector<ItemState> &items, const char *when)
{
    for (const ItemState &s : items) {
        // A missing item ends the whole check, while a wrong state is reported and the remaining
        // items are still compared.
        ASSERT_NE(w.item(QString::fromLatin1(s.item)), nullptr) << s.item;
        EXPECT_EQ(w.isItemEnabled(QString::fromLatin1(s.item)), s.enabled) << s.item << " " << when;
    }
}

} // namespace shelltest
