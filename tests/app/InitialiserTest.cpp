// The initialiser without a window: its progress values, when the bar shows, where it stops and what it says.
#include "ShellFixture.h"
#include "TestDirs.h"
#include "app/Initialiser.h"
#include "app/ShellForms.h"
#include "platform/db/Database.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

namespace {

// Runs Timer1_Timer, the start-up work, against a RecordingHost in place of a window, and compares
// what the host, the prompter and the sounds recorded with what the AppState holds afterwards.
// Each test writes a program folder with a setup file and a study database, then creates the
// services, the state and its scope, and registers the shell forms before the first run. Changes
// to the study go through a separate connection that is closed again before the next run reads the
// file. Some tests run the initialiser again on the same state or the same folder, to see what is
// dropped and what is remembered.
void runSql(const QString &path, const QStringList &statements)
{
    db::Database db;
    db.open(path);
    for (const QString &sql : statements)
        db.execute(sql);
    db.close();
}

// Keeps all bytes from the first CR LF on, so only the text before it is exchanged and the file
// must have CR LF line ends. The ASSERT returns from this helper alone: after a failed write the
// calling test goes on, already marked as failed.
void replaceFirstLine(const QString &path, const QByteArray &line)
{
    QByteArray bytes = vorntest::readFileBytes(path);
    bytes = line + bytes.mid(bytes.indexOf("\r\n"));
    ASSERT_TRUE(vorntest::writeTextFile(path, bytes));
}

} // namespace

TEST(Initialiser, ProgressBarStopRulesAndMessages)
{
    // One row holds what is changed in the fixture and what the host must have recorded. The
    // values are compared as a whole sequence, so a step that is left out, repeated or out of
    // order fails the row.
    struct Case {
        const char *name;
        QByteArray firstLine;        // empty: as written
        bool dialogShown, unapplied; // frmVrnsetupLoaded, anyChangeforApply
        QStringList sql;             // changes to the fixture study
        QString dbFile;              // empty: study.mdb
        std::vector<int> values;
        bool barShown;
        QStringList boxes; // in order; answered OK, the setup question Yes
    };
    // The gaps in the values show the path taken. Value 1 is missing exactly where the bar stays
    // hidden; 4 and 5 are missing when no study is current or the database name is refused, and 5
    // alone when no cause is ticked. 6 and 7 come in each row, so a loading that stops early still
    // runs through the closing steps.
    const Case cases[] = {
        {"complete study", {}, false, false, {}, {}, {1, 2, 3, 4, 5, 6, 7}, true, {}},
        {"first line not exactly [VORN]", "[VORN] ", false, false, {}, {}, {2, 3, 4, 5, 6, 7}, false, {}},
        {"dialog shown, nothing to apply", {}, true, false, {}, {}, {2, 3, 4, 5, 6, 7}, false, {}},
        {"dialog shown with changes", {}, true, true, {}, {}, {1, 2, 3, 4, 5, 6, 7}, true, {}},
        {"no current study",
         {},
         false,
         false,
         {"UPDATE _DctBDS SET Slct = 0"},
         {},
         {1, 2, 3, 6, 7},
         true,
         {"At least one Study has been defined in the currently open database."}},
        {"no cause ticked",
         {},
         false,
         false,
         {"UPDATE _DctBDM SET S1 = 0"},
         {},
         {1, 2, 3, 4, 6, 7},
         true,
         {"There are no Records in the BDM Dictionary"}},
        {"database name not of the form *.???",
         {},
         false,
         false,
         {},
         "study",
         {1, 2, 3, 6, 7},
         true,
         {"Check VORN path in the File - Setup,Wrong format reported from VORN.stp",
          "The VORN.STP file containing the paths"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder pf;
        const QString dbFile = c.dbFile.isEmpty() ? QStringLiteral("study.mdb") : c.dbFile;
        // The setup file and the study built next get the same name. In the last row the file
        // "study" therefore exists, and only the form of its name, without a three-character
        // extension, sets off the messages.
        pf.writeSetup(pf.dbDir, dbFile);
        ProgramFolder::buildStudy(pf.dbPath(dbFile));
        if (!c.sql.isEmpty())
            runSql(pf.dbPath(dbFile), c.sql);
        // Must follow writeSetup, which creates the file. The row with "[VORN] " differs from the
        // expected line by one trailing space, and that is enough to lose the bar and value 1.
        if (!c.firstLine.isEmpty())
            replaceFirstLine(pf.setupFile(), c.firstLine);

        // Declared before the state so that it is still there when the state is destroyed, locals
        // being destroyed in reverse order.
        ui::GTestServices services;
        AppState state;
        ScopedAppState scope(state);
        state.programFolder = pf.path;
        state.settings.frmVrnsetupLoaded = c.dialogShown;
        state.settings.anyChangeforApply = c.unapplied;
        registerShellForms();
        for (const QString &text : c.boxes)
            services.prompter.answerMsg(text.startsWith("The VORN.STP file") ? ui::vbYes : ui::vbOK, text);
        RecordingHost host;
        // Starts as true so that finding it false after the run shows that the run itself switched
        // the timer off.
        host.armed = true;
        Timer1_Timer(state, host);

        // The range is the same in each row, also where the bar is never shown.
        EXPECT_EQ(host.range, (std::pair<int, int>{0, 7}));
        EXPECT_EQ(host.values, c.values);
        // Stops here when nothing was recorded, because front() and back() need at least one
        // element.
        ASSERT_FALSE(host.shown.empty());
        // The first recorded call carries the decision to show the bar or not; the last one must
        // hide it, whichever way the first went.
        EXPECT_EQ(host.shown.front(), c.barShown);
        EXPECT_FALSE(host.shown.back());
        EXPECT_FALSE(host.armed);
        // Matters for the row that starts with changes to apply: the run uses the flag up, so a
        // second run would not see it.
        EXPECT_FALSE(state.settings.anyChangeforApply);
        // The count catches a box that was expected but never came as well as one too many; on
        // failure the texts of the boxes are printed.
        EXPECT_EQ(services.prompter.boxes().size(), size_t(c.boxes.size()))
            << services.prompter.texts().join(" | ").toStdString();
        // The busy sound is named by the setup file, which this first run reads only after starting it.
        EXPECT_EQ(services.sounds.calls(), QStringList({"", ""}));
        // Even the rows that stop the loading with a message leave the program running.
        EXPECT_EQ(host.ended, 0);
    }
}

// Uses the same change as the "no cause ticked" row above, but looks at what it does to the menu.
// The items that work on the study's data go off, while mnu_study itself stays on.
TEST(Initialiser, StudyWithoutCausesSwitchesTheStudyItemsOffAndKeepsTheCaptions)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    runSql(pf.dbPath(), {QStringLiteral("UPDATE _DctBDM SET S1 = 0")});
    ui::GTestServices services;
    AppState state;
    ScopedAppState scope(state);
    state.programFolder = pf.path;
    registerShellForms();
    services.prompter.answerMsg(ui::vbOK, QStringLiteral("There are no Records in the BDM Dictionary"));
    RecordingHost host;
    Timer1_Timer(state, host);

    for (const char *item : {"mnu_BPUES", "mnu_studyInp", "mnu_Daly", "mns_lsr", "mnu_Compute", "mnu_res"})
        EXPECT_FALSE(host.items[QString::fromLatin1(item)]) << item;
    EXPECT_TRUE(host.items["mnu_study"]);
    EXPECT_EQ(host.captions["mnu_pag2"], "Country");
    EXPECT_FALSE(state.ctx.VctrBPULst.isArray()) << "the loading stopped before the BPUs";
}

// Runs the initialiser once on a study without population and once with it, with the array
// builders replaced by hooks that only note their calls. The order of the notes is part of the
// test: the age choice comes first, then each array is built and converted before the next one is
// begun.
TEST(Initialiser, PopulationArraysAreBuiltOnlyWithPopulationAndDeathRates)
{
    for (const bool withPopulation : {false, true}) {
        ProgramFolder pf;
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath(), withPopulation);
        ui::GTestServices services;
        AppState state;
        ScopedAppState scope(state);
        state.programFolder = pf.path;
        registerShellForms();
        std::vector<std::string> calls;
        // Returns a small real array, because the test later asks whether ArrPop4D is an array.
        state.hooks.Build4DArrPopData = [&] {
            calls.push_back("pop");
            return vb::Variant(vb::VArray::make1D(1));
        };
        state.hooks.InitPndAgeCode = [&] { calls.push_back("pnd"); };
        std::vector<QString> tables;
        // Hands its argument back unchanged, so the arrays from the two build hooks stay arrays,
        // and keeps the table name to show which data each conversion was called for.
        state.hooks.Build4DArrSnglYr = [&](const vb::Variant &v, const QString &table) {
            calls.push_back("single");
            tables.push_back(table);
            return v;
        };
        state.hooks.Build4DArrDthData = [&] {
            calls.push_back("deaths");
            return vb::Variant(vb::VArray::make1D(2));
        };
        RecordingHost host;
        Timer1_Timer(state, host);
        if (withPopulation) {
            EXPECT_EQ(calls, (std::vector<std::string>{"pnd", "pop", "single", "deaths", "single"}));
            EXPECT_EQ(tables, (std::vector<QString>{"DatPOP", "DatASDR"})) << "the errors name the table converted";
            EXPECT_TRUE(state.ctx.ArrPop4D.isArray());
            EXPECT_TRUE(state.ctx.ArrDth4D.isArray());
        } else {
            // The first-interval choice comes from the study's age groups with or without population.
            EXPECT_EQ(calls, std::vector<std::string>{"pnd"});
            EXPECT_FALSE(state.ctx.ArrPop4D.isArray());
        }
    }
}

// Runs twice on one AppState: the first run fills it from a complete study, the second finds no
// current study and must clear what the first one left.
TEST(Initialiser, ARunWithoutACurrentStudyLeavesNoneOfTheEarlierStudyInMemory)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ui::GTestServices services;
    AppState state;
    ScopedAppState scope(state);
    state.programFolder = pf.path;
    registerShellForms();
    RecordingHost host;
    Timer1_Timer(state, host);
    // These two checks make the later ones meaningful: a state that was never filled would also be
    // found empty at the end.
    ASSERT_TRUE(state.ctx.VctrBPULst.isArray());
    ASSERT_FALSE(state.ctx.sBDSId.isEmpty());

    runSql(pf.dbPath(), {QStringLiteral("UPDATE _DctBDS SET Slct = 0")});
    services.prompter.answerMsg(ui::vbOK,
                                QStringLiteral("At least one Study has been defined in the currently open database."));
    // Set again because the first run switches the timer off.
    host.armed = true;
    Timer1_Timer(state, host);
    EXPECT_TRUE(state.ctx.sBDSId.isEmpty());
    EXPECT_FALSE(state.ctx.VctrBPULst.isArray());
    EXPECT_FALSE(state.ctx.ArrAgeDfn.isArray());
    EXPECT_TRUE(state.ctx.ArrBltInDAP.isArray()) << "the built-in DAP sets are the program's, not the study's";
}

// At start-up the screen says what the check of the study database does, and that reading every page ended;
// every page is read the first time and after the file changed without being closed cleanly, the structure alone
// when it is as it was closed.
TEST(Initialiser, TheStartUpCheckSaysWhatItDoesAndReadsEveryPageOnlyWhereItProtects)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ui::GTestServices services;
    // What the host shows while a check runs. Reading every page ends with a "done:" text, the
    // structure check does not, so comparing the lists also tells which kind of check took place.
    const QStringList everyPage{QStringLiteral("Checking every page of the study database..."), QString(),
                                QStringLiteral("done: Every page of the study database was checked: it is sound.")};
    const QStringList structure{QStringLiteral("Checking the structure of the study database..."), QString()};
    // Each call is a program session of its own: the state is new and is destroyed on return, so
    // only what was written to disk reaches the next call. The callback runs after the start-up
    // check, while the database is still open.
    auto start = [&](const std::function<void(AppState &)> &during = {}) {
        AppState state;
        ScopedAppState scope(state);
        state.programFolder = pf.path;
        registerShellForms();
        RecordingHost host;
        Timer1_Timer(state, host);
        EXPECT_TRUE(state.menu.bChkDB);
        if (during)
            during(state);
        return host.busy;
    };
    // The order of these starts matters, as each expectation rests on what the session before it
    // left behind.
    EXPECT_EQ(start(), everyPage) << "a file seen for the first time";
    EXPECT_EQ(start(), structure) << "unchanged since it was found sound";
    // The insert comes after this session's check, so the structure alone is still expected here;
    // its effect shows at the next start.
    EXPECT_EQ(start([](AppState &s) {
                  s.db.dbMain.execute(QStringLiteral("INSERT INTO UserComments (FldName) VALUES ('x')"));
              }),
              structure);
    EXPECT_EQ(start(), everyPage) << "written by a session that did not end cleanly";
    // The full reading just before found the file sound, so this start checks the structure only.
    // The insert is then followed by recordCleanClose, which is what spares the next start the
    // full reading.
    EXPECT_EQ(start([](AppState &s) {
                  s.db.dbMain.execute(QStringLiteral("INSERT INTO UserComments (FldName) VALUES ('y')"));
                  recordCleanClose(s.db);
              }),
              structure);
    EXPECT_EQ(start(), structure) << "written, then closed cleanly";
}
