// What the composed program does beyond single commands: the error list's log follows the settings, File > New
// completes a bare name, Load Stored Results closed without loading keeps the selection of the results in memory,
// the PAG2 detail tables refuse in their own order, the imports hand the chosen file to their readers, and the
// initialiser's single years come from the Sprague panels.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "app/ShellForms.h"
#include "platform/db/Database.h"
#include "platform/ui/FormRegistry.h"
#include "results/frmLoadStatus.h"
#include "results/frmShowRslt.h"
#include "setup/frmVORNSetup.h"
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using ui::vbNo;
using ui::vbOK;
using ui::vbYes;

namespace {

const QString kNotAvailable = QStringLiteral("This function is not available yet");

void trigger(FRMMAINMENU &w, const char *item)
{
    QAction *a = w.item(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
}

// A user life table in a database file: ages 0 to lastAge, both life expectancies falling.
void writeLifeTable(const QString &path, int lastAge)
{
    db::Database db;
    db.create(path);
    db.execute(QStringLiteral("CREATE TABLE USRLTS (Age INTEGER, EXF DOUBLE, EXM DOUBLE)"));
    for (int age = 0; age <= lastAge; ++age)
        db.execute(QStringLiteral("INSERT INTO USRLTS VALUES (?, ?, ?)"),
                   {vb::Variant(age), vb::Variant(85.0 - 0.8 * age), vb::Variant(80.0 - 0.75 * age)});
    db.close();
}

int rowsOf(const QString &path, const char *table)
{
    db::Database db;
    db.open(path);
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return rs.value(0).toInt();
}

} // namespace

TEST(ErrorLog, WrittenWhereTheSettingsSayAlsoAfterPreferencesChangeIt)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    // No statistical-output folder in the setup file: the log goes into the program folder.
    QByteArray stp = vorntest::readFileBytes(pf.setupFile());
    stp.replace("sStatOutPath=" + pf.out.toUtf8(), "sStatOutPath=");
    ASSERT_TRUE(vorntest::writeTextFile(pf.setupFile(), stp));
    ShellRun run(pf.path);
    ASSERT_NE(run.start(), nullptr);
    run.state.errors.StoreError(13, QStringLiteral("Type mismatch"), QStringLiteral("test"));
    EXPECT_TRUE(QFileInfo::exists(pf.file("errorsrec.stp")));
    EXPECT_TRUE(run.state.errors.logError().isEmpty()) << run.state.errors.logError().toStdString();

    // The user types another folder into the open dialog and applies it.
    frmVORNSetup *prefs = preferences();
    run.ui.forms.show(QString::fromLatin1(formname::frmVORNSetup));
    prefs->txtStatOut->setText(pf.out);
    ASSERT_TRUE(prefs->cmdApply_Click());
    run.ui.forms.hide(QString::fromLatin1(formname::frmVORNSetup));
    run.state.errors.StoreError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("test"));
    EXPECT_TRUE(QFileInfo::exists(QDir(pf.out).filePath("errorsrec.stp")));
}

TEST(FileNew, ABareNameGetsTheDatabaseExtension)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    int studySetupShown = 0;
    run.state.hooks.showStudySetupForNewDatabase = [&] { ++studySetupShown; };
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);

    run.ui.prompter.answerFile(pf.dbPath("mystudy"));
    trigger(*w, "mnu_New");
    EXPECT_EQ(run.ui.prompter.boxes().size(), 1u) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(pf.dbPath("mystudy.mdb")));
    EXPECT_FALSE(QFileInfo::exists(pf.dbPath("mystudy")));
    EXPECT_EQ(run.state.settings.txtVORNObj, "mystudy.mdb") << "read back from the setup file";
    EXPECT_TRUE(run.state.menu.reply);
    EXPECT_EQ(run.state.db.dbMain.path(), QFileInfo(pf.dbPath("mystudy.mdb")).absoluteFilePath());
    EXPECT_EQ(studySetupShown, 1);
}

TEST(LoadStoredResults, ClosedBeforeLoadingKeepsTheSelectionOfTheResultsInMemory)
{
    demotest::DemoFolder demo;
    ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    run.ui.prompter.answerMsg(vbOK, QStringLiteral("Calculation of DALY is complete."));
    ASSERT_FALSE(demotest::computeDalysThroughTheWindow(*w).isEmpty());
    const vb::Variant held = run.state.ctx.MtxDAP;
    ASSERT_TRUE(held.isArray());

    run.ui.prompter.answerMsg(vbYes, QStringLiteral("Do You wish to overwrite"));
    trigger(*w, "mns_lsr");
    auto *loader = qobject_cast<frmLoadStatus *>(run.ui.forms.loaded(QString::fromLatin1(frmLoadStatus::kFormName)));
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->choiceFaceShown());
    EXPECT_FALSE(run.state.ctx.MtxDAP.isArray()) << "emptied for the choice";
    loader->close();
    ASSERT_TRUE(run.state.ctx.MtxDAP.isArray());
    EXPECT_TRUE(run.state.ctx.MtxDAP.array().sameAs(held.array()));
    EXPECT_TRUE(run.state.results.ArrDaly.isAllocated());

    // The results in memory can still be shown with their DAP sets.
    trigger(*w, "mnu_ShCntMem");
    EXPECT_TRUE(run.ui.forms.isVisible(QString::fromLatin1(formname::FrmShwCntMem)));
    EXPECT_EQ(run.ui.prompter.boxes().size(), 2u) << run.ui.prompter.texts().join(" | ").toStdString();
}

// A detail table that cannot be shown says why and leaves no window on the screen behind its refusal.
TEST(ResultDetails, RefusedDetailTablesShowNoWindowBehindTheirRefusal)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QString grid = QString::fromLatin1(frmShowRslt::kFormName);

    struct Case {
        const char *item;
        const char *refusal;
    };
    const Case cases[] = {
        {"mnu_Pg2YldAgSxCa", "ArrYld is not formed. Please compute the daly again"},
        {"mnu_Pg2yllAgSxCa", "ArrYlL is not formed. Please compute the daly again"},
        {"mnu_Pg2DalyAgSxCa", "Arrdaly is not formed. Please compute the daly again"},
        {"mnu_pg2PYldAgSxCa", "ArrYlD is not formed. Please compute the daly again"},
        {"mnu_iDalyAgSxCa", "This Result cannot be shown as ArrDaly is not Formed"},
    };
    for (const Case &c : cases) {
        run.ui.prompter.answerMsg(vbOK);
        trigger(*w, c.item);
        ASSERT_NE(run.ui.prompter.last(), nullptr);
        EXPECT_EQ(run.ui.prompter.last()->text, QString::fromLatin1(c.refusal)) << c.item;
        EXPECT_EQ(run.ui.prompter.last()->icon, ui::vbInformation) << c.item;
        EXPECT_FALSE(run.ui.forms.isVisible(grid)) << c.item;
        run.ui.forms.unload(grid);
    }
}

TEST(Imports, TheChosenFileGoesToItsReader)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ProgramFolder::buildStudy(pf.dbPath("source.mdb"));
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const int groups = rowsOf(pf.dbPath(), "_DctBDMGrps");

    // All dictionaries: a database goes to the importer, which asks before replacing; a text file is read by its
    // sections (a missing one says it cannot be read).
    run.ui.prompter.answerFile(pf.dbPath("source.mdb"))
        .answerMsg(vbNo, QStringLiteral("The Data exists for these tables."))
        .answerFile(pf.file("dictionaries.txt"))
        .answerMsg(vbOK, QStringLiteral("Import Dictionaries Failed"))
        .answerFile(pf.file("groups.dbf"))
        .answerMsg(vbOK, QStringLiteral("All dictionaries cannot be imported from a dBase file"));
    trigger(*w, "mnu_All_Dic");
    const auto &dialog = run.ui.prompter.boxes().front();
    EXPECT_EQ(dialog.kind, ui::ScriptedPrompter::Kind::OpenFile);
    EXPECT_EQ(dialog.file.title, "Import From");
    EXPECT_TRUE(dialog.file.filter.startsWith("Lotus Worksheet(*.WK1)|*.WK1|Excel Worksheet(*.xls)|*.xls|"));
    EXPECT_EQ(run.state.menu.FlImptNm, pf.dbPath("source.mdb"));
    trigger(*w, "mnu_All_Dic");
    trigger(*w, "mnu_All_Dic");
    EXPECT_EQ(run.ui.prompter.boxes().size(), 6u) << "a dBase file ends the import with its reason";
    EXPECT_EQ(rowsOf(pf.dbPath(), "_DctBDMGrps"), groups);

    // The user standard life table: the format question, then the checked table becomes the settings' one.
    writeLifeTable(pf.file("good.mdb"), 100);
    writeLifeTable(pf.file("short.mdb"), 99);
    run.ui.prompter.reset();
    run.ui.prompter.answerFile(pf.file("good.mdb"))
        .answerMsg(vbYes,
                   QStringLiteral("Are you sure the Data in the MDB File is in the Format: \r\n[Age] [EXF] [EXM] "))
        .answerMsg(vbOK, QStringLiteral("The User defined life table Data is imported succesfully"));
    trigger(*w, "Mnu_SubMnu_UsrStdLftbl");
    EXPECT_EQ(run.ui.prompter.boxes().front().file.title, "Import User Defined Life Table data  from");
    ASSERT_TRUE(run.state.settings.DatLts.isArray());
    EXPECT_EQ(run.state.settings.DatLts.array().ubound(1), 100);

    run.ui.prompter.answerFile(pf.file("short.mdb"))
        .answerMsg(vbYes)
        .answerMsg(vbOK,
                   QStringLiteral("The User defined Life table failed to satisfy the following Consistency Checks"));
    trigger(*w, "Mnu_SubMnu_UsrStdLftbl");
    ASSERT_TRUE(run.state.settings.DatLts.isArray()) << "a table that fails the checks keeps the one held before";
    EXPECT_EQ(run.state.settings.DatLts.array().ubound(1), 100);

    run.ui.prompter.answerFile(pf.file("missing.dbf"))
        .answerMsg(vbYes, QStringLiteral("Are you sure the Data in the DBF File is in the Format: "))
        .answerMsg(vbOK, QStringLiteral("The data could not be imported sucessfully because "));
    trigger(*w, "Mnu_SubMnu_UsrStdLftbl");
    EXPECT_EQ(run.ui.prompter.last()->icon, ui::vbInformation);
}

TEST(Initialiser, SingleYearsOfTheDemoComeFromTheSpraguePanels)
{
    demotest::DemoFolder demo;
    ShellRun run(demo.path);
    ASSERT_NE(run.start(), nullptr);
    // Age starts 0, 1, 5, 10, ...: the first two groups are merged into 0-4 and the series interpolated.
    EXPECT_EQ(run.state.settings.vFiveYrChoice.toInt(), 1);
    ASSERT_TRUE(run.state.ctx.ArrPop4D.isArray());
    ASSERT_TRUE(run.state.ctx.ArrDth4D.isArray());
    const vb::VArray &pop = run.state.ctx.ArrPop4D.array();
    // Even spreading would give every age of 5-9 the same count.
    double lowest = 1e300, highest = -1e300;
    for (int age = 5; age <= 9; ++age) {
        const double v = pop.at({0, 0, age, 4}).toDouble();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GT(highest - lowest, 1e-6 * highest);
    double group = 0;
    for (int age = 5; age <= 9; ++age)
        group += pop.at({0, 0, age, 4}).toDouble();
    EXPECT_GT(group, 0.0);
}
