// Files from other programs and other countries, each taken through its File menu item in the program as main
// starts it: a range name a copied sheet repeats, text in a code page, references of the population units.
#include "MenuDriving.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "platform/db/Database.h"
#include "platform/value/Runtime.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using ui::vbOK;
using ui::vbYes;

namespace {

struct ForeignRun : MenuDriving {
    ForeignRun()
    {
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        w = run.start();
    }
};

const QStringList kImport = {"File", "Import", "Dictionaries and Maps"};
const QStringList kExport = {"File", "Export", "Dictionaries and Maps"};

} // namespace

// A workbook of VORN's whose sheet was copied in Calc holds each range name twice, once per sheet, neither the
// workbook's own: the import names the sheets and changes nothing, where it took the copy before. The same
// workbook saved by Gnumeric, whose names hold an area without a sheet, is read.
TEST(ForeignFilesMenu, ARangeNameOnSeveralSheetsIsRefusedAndGnumericNamesAreRead)
{
    ForeignRun m;
    ASSERT_NE(m.w, nullptr);
    const QString copied = m.pf.file("copied.xls"), gnumeric = m.pf.file("gnumeric.xls");
    ASSERT_TRUE(QFile::copy(EXCHANGE_TEST_DATA "/dictionaries-sheet-copied-in-calc.xls", copied));
    ASSERT_TRUE(QFile::copy(EXCHANGE_TEST_DATA "/dictionaries-saved-by-gnumeric.xls", gnumeric));
    m.run.state.db.dbMain.execute("UPDATE _DctBDM SET Disease = 'Before'");

    m.run.ui.prompter.answerFile(copied)
        .answerMsg(vbYes, "The Data exists for these tables.")
        .answerMsg(vbOK, "is given on 2 sheets ('Draft', 'Sheet1')")
        .answerMsg(vbOK, "The dictionaries of the study database have not been changed.");
    m.menu(kImport + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT DISTINCT Disease FROM _DctBDM"), QStringList{"Before"}) << m.said().toStdString();

    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(copied)
        .answerMsg(vbYes, "Are you sure the Worksheet contains a Named range called _DctBDM")
        .answerMsg(vbOK, "is given on 2 sheets ('Draft', 'Sheet1')")
        .answerMsg(vbOK, "The dictionaries have not been changed.");
    m.menu(kImport + QStringList{"Cause of Burden codes"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT DISTINCT Disease FROM _DctBDM"), QStringList{"Before"}) << m.said().toStdString();

    m.run.ui.prompter.reset();
    m.run.ui.prompter.answerFile(gnumeric)
        .answerMsg(vbYes, "The Data exists for these tables.")
        .answerMsg(vbOK, "Updated all the Tables sucessfully");
    m.menu(kImport + QStringList{"All Dictionaries"});
    EXPECT_TRUE(m.run.ui.prompter.unexpected().empty()) << m.said().toStdString();
    EXPECT_EQ(m.rows("SELECT DISTINCT Disease FROM _DctBDM"), QStringList{"Disease"}) << m.said().toStdString();
}
