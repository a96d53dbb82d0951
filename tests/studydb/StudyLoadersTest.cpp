// The study-context loaders over the fixture database: the study states the initialiser meets, the lists it
// loads, and the study-data tests.
#include "StudyFixture.h"
#include "TestDirs.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/db/EngineError.h"
#include "studydb/StudyLoaders.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Turns a one-dimensional list into strings for comparison, using the array's own bounds. A value
// that is not an array gives an empty list, so tests that care about the difference check isArray
// themselves. Null becomes a visible mark instead of looking like an empty string.
QStringList texts(const vb::Variant &list)
{
    QStringList out;
    if (!list.isArray())
        return out;
    const vb::VArray &a = list.array();
    for (int i = a.lbound(); i <= a.ubound(); ++i)
        out << (a(i).isNull() ? QStringLiteral("<null>") : a(i).toString());
    return out;
}

// The loader receives its age-sex group builder as a parameter; passing the real ASGDfn means the
// group names checked below are computed, not canned.
AsgBuilder realAsg()
{
    return [](const vb::Variant &def, int code, vb::Variant &result) { return ASGDfn(def, code, result); };
}

// Holds everything one load used or produced, so a test can go on working with the open database
// and the filled context. Members are destroyed in reverse order: dir is declared first so that
// the folder is removed only after state has gone.
struct Loaded {
    std::unique_ptr<QTemporaryDir> dir;
    VornSettings settings;
    StudyDbState state;
    StudyContext ctx;
    StudyReport report;
    studytest::RecordingSink errors;
    StudyLoadResult result;
    QString path;
};

// The fixture with `changes` applied, loaded the way the initialiser loads it.
std::unique_ptr<Loaded> load(const QStringList &changes)
{
    auto l = std::make_unique<Loaded>();
    l->dir = vorntest::makeTempDir();
    l->settings = studytest::settingsIn(l->dir->path());
    // The path is derived from the settings, so the fixture is built exactly where the loader will
    // look for it.
    l->path = studyDatabasePath(l->settings);
    studytest::buildFixture(l->path);
    // Applied after the fixture is complete and before the loader opens the file, so the loader
    // meets the changed data from the start.
    if (!changes.isEmpty())
        studytest::run(l->path, changes);
    l->result = LoadCurrentStudy(l->state, l->settings, l->ctx, realAsg(), l->report, &l->errors);
    return l;
}

// The menu items whose state the loader sets. A complete study leaves each at 1; a study without a
// scheme or without ticked causes leaves each at 0.
const QStringList kSix = {"mnu_BPUES", "mnu_studyInp", "mnu_Daly", "mns_lsr", "mnu_Compute", "mnu_res"};

} // namespace

// The baseline for the other tests: the unchanged fixture must give no error, no message and a
// full context. The values expected here follow directly from the rows in buildFixture.
TEST(StudyLoaders, TheFixtureStudyLoadsCompletely)
{
    auto l = load({});
    EXPECT_EQ(l->result.stop, StudyLoadStop::Loaded);
    EXPECT_TRUE(l->result.buildPopulation);
    // The streamed text is evaluated only when the check fails, that is when the list has an
    // entry, so index 0 is valid there.
    EXPECT_TRUE(l->errors.errors.empty()) << l->errors.errors[0].description.toStdString();
    EXPECT_TRUE(l->report.messages.empty()) << l->report.texts().join(QLatin1Char('|')).toStdString();
    for (const QString &item : kSix)
        EXPECT_EQ(l->report.menuState(item), 1) << item.toStdString();
    EXPECT_TRUE(l->state.dbMain.isOpen());
    EXPECT_EQ(l->state.sDBFile, l->path);

    const StudyContext &c = l->ctx;
    EXPECT_EQ(c.sBDSId, "S1");
    EXPECT_EQ(c.iBDSYear, 2000);
    EXPECT_EQ(c.sBDSTi, "Study one");
    EXPECT_EQ(texts(c.VctrYrLst), QStringList{"2000"});
    EXPECT_EQ(c.sPAGSch, "SC1");
    EXPECT_EQ(c.sBPUDscrptr, "Region");
    EXPECT_EQ(c.sPAG1Dscrptr, "Province");
    EXPECT_EQ(c.sPAG2Dscrptr, "Country");

    ASSERT_TRUE(c.ArrAgeDfn.isArray());
    // An upper bound of 2 means rows 0 to 2, one for each stored age row. The columns are YLL, YLD
    // and PND, so (1, 1) is the YLD value of the second row.
    EXPECT_EQ(c.ArrAgeDfn.array().ubound(1), 2);
    EXPECT_TRUE(c.ArrAgeDfn.array()(1, 1).isNull()); // the YLD list is shorter
    EXPECT_EQ(texts(c.VctrPndAge), (QStringList{"0", "5", "10"}));
    // Each start age runs to one below the next start, and the last group is open, written "w".
    // YLL starts 0 and 5 thus give 0-4 and 5-w, first for F and then for M; the single YLD start 0
    // gives 0-w.
    EXPECT_EQ(texts(c.ArrAsgYll), (QStringList{"F0-4", "F5-w", "M0-4", "M5-w"}));
    EXPECT_EQ(texts(c.ArrAsgYld), (QStringList{"F0-w", "M0-w"}));

    // Ticked causes in code order; A02's sequelae; A03 is marked with sequelae but has no map rows.
    ASSERT_TRUE(c.MtxCobCd.isArray());
    // Column 0 holds the cause code and column 1 a nested list of sequelae, or a value that is no
    // array when there are none. The unticked A04 is absent, hence three rows.
    const vb::VArray &m = c.MtxCobCd.array();
    ASSERT_EQ(m.ubound(1), 2);
    EXPECT_EQ(m(0, 0).toString(), "A01");
    EXPECT_FALSE(m(0, 1).isArray());
    EXPECT_EQ(m(1, 0).toString(), "A02");
    EXPECT_EQ(texts(m(1, 1)), (QStringList{"SQ1", "SQ2"}));
    EXPECT_EQ(m(2, 0).toString(), "A03");
    EXPECT_FALSE(m(2, 1).isArray());

    EXPECT_EQ(texts(c.VctrBPULst), (QStringList{"B3", "B1", "B2"})); // by priority
    EXPECT_EQ(texts(c.VctrPAG1Lst), (QStringList{"A1", "A2"}));
    ASSERT_TRUE(c.ArrDmgphyPrmtrs.isArray());
    const vb::VArray &d = c.ArrDmgphyPrmtrs.array();
    ASSERT_EQ(d.ubound(1), 1); // B9 belongs to the other study
    // Five columns, 0 to 4, in the order BPUID, YEAR, Cdmdl, PGR, IMR; so (1, 3) is the 0.02 of B1
    // and (1, 4) its 50.0.
    EXPECT_EQ(d.ubound(2), 4);
    EXPECT_EQ(d(0, 0).toString(), "B3");
    EXPECT_EQ(d(0, 2).toString(), "South");
    EXPECT_EQ(d(1, 0).toString(), "B1");
    EXPECT_DOUBLE_EQ(d(1, 3).toDouble(), 0.02);
    EXPECT_DOUBLE_EQ(d(1, 4).toDouble(), 50.0);
}

// Each case damages the fixture in one way and compares the stop reason, the messages, the menu
// states and the population flag with the expected outcome.
TEST(StudyLoaders, StudyStatesGiveTheInitialisersMessagesMenusAndStops)
{
    // A case lists only the menu items it wants checked; items left out are not tested.
    struct Case {
        const char *name;
        QStringList changes;
        StudyLoadStop stop;
        QStringList messages;                       // in order
        std::vector<std::pair<QString, int>> menus; // item, expected final state (-1: untouched)
        bool buildPopulation;
    };
    // Messages are compared as whole strings, so any change of wording in the loader must be
    // repeated here.
    const QString noCurrent = QStringLiteral(
        "At least one Study has been defined in the currently open database. Please select one of them as the current "
        "Study in Study - Setup.");
    const QString tooMany = QStringLiteral(
        "Too many studies were selected as current. Deselecting all. You will have to select one study to be current "
        "at a time.");
    // A missing current study or missing causes stop the load, while a missing scheme, age list,
    // BPU list or PAG1 list only reports and still ends as Loaded. The population flag depends on
    // rows of the study's own BPUs: with only a B9 row in DatPOP, or with the BPUs of S1 deleted,
    // it is false.
    const std::vector<Case> cases = {
        {"no current study",
         {"UPDATE _DctBDS SET Slct = 0"},
         StudyLoadStop::NoCurrentStudy,
         {noCurrent},
         {{"mnu_Daly", -1}},
         false},
        {"no study at all",
         {"DELETE FROM _DctBDS"},
         StudyLoadStop::NoCurrentStudy,
         {"No entry in the Dictionary of Studies"},
         {{"mnu_Daly", -1}},
         false},
        {"two current studies",
         {"UPDATE _DctBDS SET Slct = -1"},
         StudyLoadStop::NoCurrentStudy,
         {tooMany},
         {{"mnu_Daly", -1}},
         false},
        {"no scheme",
         {"DELETE FROM _DfnBPUPAGDscrptrs"},
         StudyLoadStop::Loaded,
         {" There are no records defined in Population Aggregate Scheme"},
         {{"mnu_BPUES", 0}, {"mnu_studyInp", 0}, {"mnu_Daly", 0}, {"mns_lsr", 0}, {"mnu_Compute", 0}, {"mnu_res", 0}},
         true},
        {"no age groups",
         {"DELETE FROM _DfnAgeGrps"},
         StudyLoadStop::Loaded,
         {"Please define Age definitions for Current Study"},
         {{"mnu_Daly", 1}},
         true},
        {"no cause ticked",
         {"UPDATE _DctBDM SET S1 = 0"},
         StudyLoadStop::NoCauses,
         {"There are no Records in the BDM Dictionary"},
         {{"mnu_BPUES", 0}, {"mnu_studyInp", 0}, {"mnu_Daly", 0}, {"mns_lsr", 0}, {"mnu_Compute", 0}, {"mnu_res", 0}},
         false},
        {"no cause column",
         {"ALTER TABLE _DctBDM DROP COLUMN S1"},
         StudyLoadStop::NoCauses,
         {"There are no Records in the BDM Dictionary"},
         {{"mnu_res", 0}},
         false},
        {"no BPU",
         {"DELETE FROM _DctBPU WHERE BDSId = 'S1'"},
         StudyLoadStop::Loaded,
         {"No BPUs defined for the Study S1"},
         {{"mnu_BPUES", 1}, {"mnu_studyInp", 0}, {"mnu_Daly", 0}, {"mns_lsr", 0}, {"mnu_Compute", 0}, {"mnu_res", 0}},
         false},
        {"no PAG1",
         {"DELETE FROM _DctPAG1"},
         StudyLoadStop::Loaded,
         {"No PAGs defined for the Study S1"},
         {{"mnu_studyInp", 0}, {"mns_lsr", 0}, {"mnu_Daly", 1}, {"mnu_res", 1}},
         true},
        {"population of another study only",
         {"DELETE FROM DatPOP", "INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B9', 2001, 0, 1, 1)"},
         StudyLoadStop::Loaded,
         {},
         {{"mnu_Daly", 1}},
         false},
        {"deaths missing", {"DELETE FROM DatASDR"}, StudyLoadStop::Loaded, {}, {{"mnu_Daly", 1}}, false},
    };
    for (const Case &c : cases) {
        // Adds the case name to any failure inside the loop, which otherwise would not show which
        // case it came from.
        SCOPED_TRACE(c.name);
        // A new folder and database for every case, so no change carries over to the next.
        auto l = load(c.changes);
        EXPECT_EQ(l->result.stop, c.stop);
        // Compares the whole list, so an extra, missing or reordered message fails too.
        EXPECT_EQ(l->report.texts(), c.messages);
        for (const auto &[item, state] : c.menus)
            EXPECT_EQ(l->report.menuState(item), state) << item.toStdString();
        EXPECT_EQ(l->result.buildPopulation, c.buildPopulation);
        EXPECT_TRUE(l->errors.errors.empty()) << l->errors.errors[0].description.toStdString();
        for (const ui::Notice &m : l->report.messages)
            EXPECT_EQ(m.severity, ui::Severity::Exclamation);
    }
}

// Checks the lasting effect of the "too many studies" message: the selection is cleared in the
// database itself, not just ignored for this run.
TEST(StudyLoaders, TwoCurrentStudiesAreAllDeselectedAndNoStudyIsLoaded)
{
    auto l = load({"UPDATE _DctBDS SET Slct = -1"});
    EXPECT_TRUE(l->ctx.sBDSId.isEmpty());
    // S1 and S2 were both selected before the load, so a count of 0 means both rows were changed.
    db::Recordset rs = l->state.dbMain.openRecordset(QStringLiteral("SELECT COUNT(*) FROM _DctBDS WHERE Slct <> 0"));
    EXPECT_EQ(rs.value(0).toLong(), 0);
    // The next run then finds no current study.
    StudyReport again;
    // A fresh report is passed so that the size below counts the messages of this second run
    // alone.
    EXPECT_FALSE(InitBDS(l->state, l->settings, l->ctx, again, &l->errors));
    EXPECT_EQ(again.messages.size(), 1u);
}

// The first load fills the level names; the study is then moved to scheme XX, which has no
// descriptor row. The new scheme id must be taken over while the old names are cleared, or the
// captions would still show "Region".
TEST(StudyLoaders, ANoSchemeStudyLosesTheOldLevelNames)
{
    auto l = load({});
    l->state.dbMain.execute(QStringLiteral("UPDATE _DctBDS SET PAGSch = 'XX' WHERE BDSId = 'S1'"));
    StudyReport r;
    InitPAGSch(l->state.dbMain, l->ctx, r, &l->errors);
    EXPECT_EQ(l->ctx.sPAGSch, "XX");
    EXPECT_TRUE(l->ctx.sBPUDscrptr.isEmpty());
    const PagCaptions p = SetPAGCaptions(l->ctx);
    EXPECT_EQ(p.mnu_pag2, "PAG2");
    EXPECT_EQ(p.mnu_Pag1Results, "PAG1");
    EXPECT_EQ(p.mnu_bpu, "BPU");
}

// Works on a hand-made context, since the captions need no database.
TEST(StudyLoaders, SetPAGCaptionsUsesTheLevelNamesOrTheFixedCaptions)
{
    StudyContext c;
    c.sPAG2Dscrptr = QStringLiteral("Country");
    // A name of blanks counts as no name, so the fixed caption "PAG1" is expected.
    c.sPAG1Dscrptr = QStringLiteral("  ");
    c.sBPUDscrptr = QStringLiteral("Region");
    const PagCaptions p = SetPAGCaptions(c);
    EXPECT_EQ(p.mnu_pag2, "Country");
    EXPECT_EQ(p.mnu_Pag1Results, "PAG1");
    EXPECT_EQ(p.mnu_bpu, "Region");
}

// The study id doubles as a column name in the cause table, so it cannot be bound as a value and
// has to be checked first. Sqla shows why existence alone is not enough: it is a real column, and
// taken as a study's ticks it would select A02 and A03.
TEST(StudyLoaders, StudyIdsThatAreNotPlainColumnNamesNeverReachTheSql)
{
    // A current study whose id is not a plain name, or names a field of the dictionary itself.
    for (const char *id : {"S1\" OR 1=1 --", "Sqla", "rowid"}) {
        SCOPED_TRACE(id);
        auto l = load({});
        // The id is swapped in after a normal load, so the context still holds the causes of S1
        // when the two functions are called.
        l->ctx.sBDSId = QString::fromLatin1(id);
        StudyReport r;
        EXPECT_FALSE(FnChkBDMDct(l->state.dbMain, l->ctx, r, &l->errors));
        EXPECT_EQ(r.texts(), QStringList{"There are no Records in the BDM Dictionary"});
        InitCobcd(l->state.dbMain, l->ctx, &l->errors);
        // The list from the first load must be dropped, not left standing under the new id.
        EXPECT_FALSE(l->ctx.MtxCobCd.isArray());
        // An empty error list shows that the id is turned down without a database error being
        // recorded.
        EXPECT_TRUE(l->errors.errors.empty());
    }
}

// The expected text is the same for both functions and for both table names tried. It arrives as a
// message in the report, while the error list stays empty.
TEST(StudyLoaders, AMissingListTableHasItsOwnMessage)
{
    auto l = load({});
    const QString missing = QStringLiteral(
        "_DctBPU table does not exists in the database, Please make sure that, the required table exists in the "
        "database");
    for (const char *table : {"_NoSuchTable", "x; DROP TABLE _DctBPU"}) {
        StudyReport r;
        InitBPU(l->state.dbMain, QString::fromLatin1(table), l->ctx, r, &l->errors);
        InitPAG1(l->state.dbMain, QString::fromLatin1(table), l->ctx, r, &l->errors);
        EXPECT_EQ(r.texts(), (QStringList{missing, missing}));
        // The load had filled this list, so the check also proves that a missing table clears the
        // old content.
        EXPECT_FALSE(l->ctx.VctrBPULst.isArray());
    }
    // One of the names tried contains a DROP of this table; its survival shows that the text was
    // not run as a statement.
    EXPECT_TRUE(l->state.dbMain.tableExists(QStringLiteral("_DctBPU")));
    EXPECT_TRUE(l->errors.errors.empty());
}

// With two tables gone, each failed query must be recorded under the name of the function that ran
// it, without an exception reaching the caller.
TEST(StudyLoaders, DatabaseErrorsGoToTheErrorListAndLoadingGoesOn)
{
    auto l = load({});
    l->state.dbMain.execute(QStringLiteral("DROP TABLE _MapBDMSqla"));
    l->state.dbMain.execute(QStringLiteral("DROP TABLE DatDmgphyPrmtrs"));
    InitCobcd(l->state.dbMain, l->ctx, &l->errors);
    LoadDmgphyPrmtrs(l->state.dbMain, l->ctx.sBDSId, l->ctx.ArrDmgphyPrmtrs, &l->errors);
    ASSERT_EQ(l->errors.errors.size(), 3u); // A02 and A03 ask the map; then the parameters
    EXPECT_EQ(l->errors.errors[0].number, db::err::TableNotFound);
    EXPECT_EQ(l->errors.errors[0].source, "InitCobcd");
    EXPECT_EQ(l->errors.errors[2].source, "LoadDmgphyPrmtrs");
    // The causes are still listed.
    ASSERT_TRUE(l->ctx.MtxCobCd.isArray());
    // Still rows 0 to 2: a failed sequelae query costs a cause its nested list, not its place.
    EXPECT_EQ(l->ctx.MtxCobCd.array().ubound(1), 2);
}

// The settings point to a file that was never built, though its folder exists.
TEST(StudyLoaders, InitBDSOpensTheDatabaseFromTheSettingsAndRecordsAFailure)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s = studytest::settingsIn(dir->path(), QStringLiteral("missing.mdb"));
    StudyDbState state;
    StudyContext ctx;
    StudyReport r;
    studytest::RecordingSink errors;
    EXPECT_FALSE(InitBDS(state, s, ctx, r, &errors));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].number, db::err::FileNotFoundDb);
    EXPECT_EQ(errors.errors[0].source, "InitBDS");
    EXPECT_FALSE(state.dbMain.isOpen());
    // A failed open must not leave a new, empty database file behind.
    EXPECT_FALSE(QFile::exists(studyDatabasePath(s)));
}

// CheckDatpop takes no error list, so a database error can only surface in the report. It is
// expected with severity Plain, unlike the Exclamation messages of the study states.
TEST(StudyLoaders, CheckDatpopShowsAnErrorAndFails)
{
    auto l = load({});
    l->state.dbMain.execute(QStringLiteral("DROP TABLE DatASDR"));
    StudyReport r;
    EXPECT_FALSE(CheckDatpop(l->state.dbMain, l->ctx, r));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].severity, ui::Severity::Plain);
}

// The death rows are chosen for the counts below: 'M0-4' and 'm0-4' differ only in case and must
// both count for M0-4, while the B9 row lies outside study S1.
TEST(StudyLoaders, InputDataTestsOfStudySetup)
{
    auto l = load({"INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A01', 'M0-4', 0.5)",
                   "INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A02', 'm0-4', 0.5)",
                   "INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B9', 2001, 'A01', 'F0-4', 0.5)"});
    db::Database &db = l->state.dbMain;
    // The blanks around the id must be ignored.
    EXPECT_TRUE(FnBPUHasData(db, QStringLiteral(" B1 ")));
    EXPECT_TRUE(FnBPUHasData(db, QStringLiteral("B3"))); // demographic parameters only
    EXPECT_FALSE(FnBPUHasData(db, QStringLiteral("B2")));

    // A copy, so that the table name changed further down does not alter the settings held in l.
    VornSettings s = l->settings;
    // Slots 0 and 1 are flags, slots 2 and 3 the row counts per age-sex group for YLD and YLL.
    // Here a flag is true where rows were found: slot 3 has a count of 2, slot 2 only zeros.
    const vb::VArray a = FnCanModifyAsg(db, l->ctx, s);
    EXPECT_FALSE(a(0).toBool()); // no epidemiological rows
    EXPECT_TRUE(a(1).toBool());
    EXPECT_EQ(texts(a(3)), (QStringList{"0", "0", "2", "0"})); // F0-4, F5-w, M0-4, M5-w; B9 is not the study's
    EXPECT_EQ(texts(a(2)), (QStringList{"0", "0"}));

    // The table name comes from the settings; a text that is no table name must end in
    // TableNotFound, thrown to the caller, without any of it being executed.
    s.cmbVORNADW = QStringLiteral("DatADW; DROP TABLE DatCSM");
    try {
        FnCanModifyAsg(db, l->ctx, s);
        // Without this line the test would pass silently if nothing were thrown.
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.number(), db::err::TableNotFound);
    }
    EXPECT_TRUE(db.tableExists(QStringLiteral("DatCSM")));
}

// The first callback reads the setup file, the second asks the user; the counters show which was
// called. The three calls share one folder and one report, so their order matters.
TEST(StudyLoaders, TheProgramFolderStepReadsTheSetupFileOrAsks)
{
    auto dir = vorntest::makeTempDir();
    VornSettings s;
    s.iSampPct = 5;
    int read = 0, asked = 0;
    StudyReport r;
    // The folder has no setup file yet: the user is asked and the result is false. The trailing
    // slash must be dropped from the stored folder, and the sample percentage goes from 5 to 100.
    EXPECT_FALSE(InitVORNFilePath(
        s, dir->path() + QStringLiteral("/"), [&] { ++read; }, [&] { ++asked; }, r));
    EXPECT_EQ(s.sCurDir, dir->path());
    EXPECT_EQ(s.iSampPct, 100);
    EXPECT_EQ(asked, 1);

    // From here on the file exists, so the next call must read it and succeed. A read count of 1
    // after it also proves that the first call read nothing.
    ASSERT_TRUE(vorntest::writeTextFile(QDir(dir->path()).filePath(QStringLiteral("Vorn.stp")), "[VORN]\r\n"));
    EXPECT_TRUE(InitVORNFilePath(
        s, dir->path(), [&] { ++read; }, [&] { ++asked; }, r));
    EXPECT_EQ(read, 1);
    EXPECT_TRUE(r.messages.empty());

    // An error thrown while reading must become a message instead of leaving the function. The
    // second callback can be empty because the setup file is still there.
    InitVORNFilePath(
        s, dir->path(), [] { throw vb::VbError(52, QStringLiteral("Bad file name or number")); }, {}, r);
    EXPECT_EQ(r.texts(), QStringList{"Error from InitVORNFilePath : Bad file name or number"});
}
