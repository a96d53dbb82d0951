// The File > Import, Export and Zap items reached through their menu actions in the program as main starts it:
// the chosen file goes to its reader, and a change to the study database loads the study context again.
#include "ShellFixture.h"
#include "TestDirs.h"
#include "platform/db/Database.h"
#include <QAction>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using ui::vbOK;
using ui::vbYes;

namespace {

void trigger(FRMMAINMENU &w, const char *item)
{
    QAction *a = w.item(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
}

} // namespace

TEST(ExchangeWiring, ImportsExportsAndZapsRunFromTheMenusAndReloadTheStudy)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(run.state.ctx.sBDSId, "S1");
    ASSERT_TRUE(run.state.ctx.VctrBPULst.isArray());

    // Export the BPUs of the study to a text file, then bring them back under another name.
    const QString units = pf.file("units.txt");
    run.ui.prompter.answerFile(units).answerMsg(vbOK, QStringLiteral("BPU dictionary exported successfully"));
    trigger(*w, "mnu_expBPU");
    ASSERT_TRUE(QFileInfo::exists(units));
    EXPECT_EQ(run.ui.prompter.boxes().front().file.title, "Save As");

    run.ui.prompter.reset();
    run.ui.prompter.answerFile(units)
        .answerMsg(vbYes, QStringLiteral("A Population schema already existe for the study S1."))
        .answerMsg(vbOK, QStringLiteral("BPU data Imported successfully"));
    trigger(*w, "mnu_impbpu");
    EXPECT_EQ(run.ui.prompter.boxes().front().file.title, "Import Population Data from");
    EXPECT_TRUE(run.runArmedInitialiser()) << "an import that changed the units loads the study again";
    EXPECT_EQ(run.state.ctx.VctrBPULst.array().ubound(1), 1);

    // A groups file through its item: the format question, the overwrite question, the success message.
    ASSERT_TRUE(vorntest::writeTextFile(pf.file("groups.txt"), "1;Communicable\r\n2;Noncommunicable\r\n"));
    run.ui.prompter.reset();
    run.ui.prompter.answerFile(pf.file("groups.txt"))
        .answerMsg(vbYes, QStringLiteral("Are you sure the Data in the Text File is in the Format: \r\nGroupCode; "
                                         "Description "))
        .answerMsg(vbYes, QStringLiteral(" Deleting the Data in this table effects all the other dictionaries."))
        .answerMsg(vbOK, QStringLiteral("Data for Groups imported Successfully"));
    trigger(*w, "mnu_GrpDic");
    // The groups went with their children: the study context loads again, without causes.
    run.ui.prompter.answerMsg(vbOK, QStringLiteral("There are no Records in the BDM Dictionary"));
    EXPECT_TRUE(run.runArmedInitialiser());

    // The study-setup zap says that the inputs go too, then leaves no study in memory.
    run.ui.prompter.reset();
    run.ui.prompter
        .answerMsg(vbYes, QStringLiteral("Are you sure you want to purge the already existing Study Define tables ?\r"
                                         "This will remove the Study data also"))
        .answerMsg(vbOK, QStringLiteral("Purging of Study Defined tables and related data tables completed "
                                        "Successfully"));
    trigger(*w, "mnu_exStdSetup");
    run.ui.prompter.answerMsg(vbOK, QStringLiteral("No entry in the Dictionary of Studies"));
    ASSERT_TRUE(run.runArmedInitialiser());
    EXPECT_TRUE(run.state.ctx.sBDSId.isEmpty());
    EXPECT_FALSE(run.state.ctx.VctrBPULst.isArray());

    // Nothing left: the study-data export refuses before asking for a file.
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(vbOK, QStringLiteral("The Basic Population Units are not defined.\rExport of "
                                                   "(Population) is not possible"));
    trigger(*w, "mnu_exp_Pop");
    EXPECT_EQ(run.ui.prompter.boxes().size(), 1u);

    // The user life table from text; a bad file afterwards keeps it; the export writes the table held.
    QStringList ages, ex;
    for (int age = 0; age <= 100; ++age) {
        ages << QString::number(age);
        ex << QString::number(90 - 0.85 * age);
    }
    const QString good = pf.file("lts.txt"), bad = pf.file("bad.txt"), out = pf.file("out.txt");
    ASSERT_TRUE(vorntest::writeTextFile(
        good,
        ("[BAI]:" + ages.join('|') + "|\r\n[EXF]:" + ex.join('|') + "|\r\n[EXM]:" + ex.join('|') + "|\r\n").toUtf8()));
    ASSERT_TRUE(vorntest::writeTextFile(bad, ("[BAI]:" + ages.join('|') + "\r\n[EXF]:80|\r\n[EXM]:80|\r\n").toUtf8()));
    // A table that reads but fails the checks (a negative expectancy at 100) is refused naming the cell.
    const QString negative = pf.file("negative.txt");
    QStringList below = ex;
    below.last() = QStringLiteral("-1");
    ASSERT_TRUE(vorntest::writeTextFile(negative, ("[BAI]:" + ages.join('|') + "|\r\n[EXF]:" + below.join('|')
                                                   + "|\r\n[EXM]:" + ex.join('|') + "|\r\n")
                                                      .toUtf8()));
    run.ui.prompter.reset();
    run.ui.prompter.answerFile(good)
        .answerMsg(vbYes, QStringLiteral("Are you sure the Data in the Text File is in the Format: \r\n [User Defined "
                                         "Tables]\r\n[BAI] delimited by | "))
        .answerMsg(vbOK, QStringLiteral("The User defined life table Data is imported succesfully"))
        .answerFile(bad)
        .answerMsg(vbYes)
        .answerMsg(vbOK,
                   QStringLiteral("The data could not be imported sucessfully because line 2 of 'bad.txt' gives 1 "
                                  "life expectancies for 101 ages."))
        .answerFile(negative)
        .answerMsg(vbYes)
        .answerMsg(vbOK, QStringLiteral("Row 101: the life expectancy of females -1 is below 0."))
        .answerFile(out)
        .answerMsg(vbOK, QStringLiteral("The User Defined Standard Life Table exported successfully"));
    trigger(*w, "Mnu_SubMnu_UsrStdLftbl");
    trigger(*w, "Mnu_SubMnu_UsrStdLftbl");
    trigger(*w, "Mnu_SubMnu_UsrStdLftbl");
    ASSERT_TRUE(run.state.settings.DatLts.isArray());
    EXPECT_EQ(run.state.settings.DatLts.array().ubound(1), 100);
    EXPECT_EQ(run.state.settings.DatLts.array()(100, 1).toString(), "5");
    trigger(*w, "mnu_expUstrLTS");
    EXPECT_TRUE(QString::fromUtf8(vorntest::readFileBytes(out)).contains("[EXF]:" + ex.join('|') + "|\r\n"));
}

TEST(ExchangeWiring, AFileTheImportCannotReadGetsAMessageAndChangesNothing)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QString dbf = pf.file("_DctBDMGrps.dbf"), csv = pf.file("dictionaries.ods");
    ASSERT_TRUE(vorntest::writeTextFile(dbf, "not read"));
    ASSERT_TRUE(vorntest::writeTextFile(csv, "not read"));
    const QByteArray before = vorntest::readFileBytes(pf.dbPath());

    run.ui.prompter.reset();
    run.ui.prompter.answerFile(dbf)
        .answerMsg(vbOK, QStringLiteral("All dictionaries cannot be imported from a dBase file, which holds a single "
                                        "table"))
        .answerFile(csv)
        .answerMsg(vbOK, QStringLiteral("'dictionaries.ods' is not a kind of file VORN reads: choose a name ending in "
                                        ".wk1, .xls, .mdb, .accdb, .dbf, .txt or .csv."))
        .answerFile(csv)
        .answerMsg(vbOK,
                   QStringLiteral("The data could not be imported sucessfully because 'dictionaries.ods' is not"));
    trigger(*w, "mnu_All_Dic");
    trigger(*w, "mnu_All_Dic");
    trigger(*w, "Mnu_SubMnu_UsrStdLftbl");
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());
    EXPECT_EQ(run.ui.prompter.boxes().size(), 6u);
    EXPECT_EQ(run.ui.prompter.boxes()[1].title, "VORN");
    EXPECT_EQ(vorntest::readFileBytes(pf.dbPath()), before);
}
