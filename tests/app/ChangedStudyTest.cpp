// A study a person changed with a database tool, met as they meet it: the program started on it, File > Open and
// File > New through the menu.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "app/ShellForms.h"
#include "platform/db/Database.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

void run(const QString &path, const QStringList &statements)
{
    db::Database d;
    d.open(path);
    for (const QString &sql : statements)
        d.execute(sql);
}

qint64 rowsOf(const QString &path, const char *table)
{
    db::Database d;
    d.open(path, db::Database::Access::ReadOnly);
    return d.openRecordset(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).value(0).toLong();
}

// A copy of the demo study beside it, to be changed and opened.
QString copyOfTheStudy(const demotest::DemoFolder &folder, const char *name)
{
    const QString copy = QDir(folder.path).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(QFile::copy(folder.database(), copy));
    return copy;
}

bool menuOn(FRMMAINMENU &w, const QStringList &captions)
{
    QAction *a = demotest::menuPath(w, captions);
    return a && a->isEnabled();
}

} // namespace

// An index of the user's own on a result table, a view for a report and a trigger on a table of their own: the
// program starts on the study with its menus on, names them once with how to remove them, and File > Open of a
// copy does the same. Before, the study was refused at start and File > Open sent the person to File > New.
TEST(ChangedStudy, TheUsersIndexViewAndTriggerOpenTheStudyAndAreNamedOnce)
{
    demotest::DemoFolder folder;
    const QString study = folder.database();
    run(study, {"CREATE INDEX MyYears ON RsltDALY (YEAR, COBCd)", "CREATE VIEW ForReport AS SELECT * FROM RsltDALY",
                "CREATE TABLE MyNotes (Note TEXT)",
                "CREATE TRIGGER Stamp AFTER INSERT ON MyNotes BEGIN UPDATE MyNotes SET Note = 'x'; END"});
    // A copy to open by File > Open: named once too, though the start that follows checks it again.
    const QString copy = copyOfTheStudy(folder, "copy.mdb");
    const QString named = QStringLiteral("holds objects of its own that VORN leaves alone: index MyYears on table "
                                         "RsltDALY, trigger Stamp on table MyNotes, view ForReport.");
    shelltest::ShellRun program{folder.path};
    program.ui.prompter.answerMsg(ui::vbOK, named);
    FRMMAINMENU *w = program.start();
    ASSERT_NE(w, nullptr);
    const QStringList atStart = program.ui.prompter.texts();
    ASSERT_EQ(atStart.size(), 1) << atStart.join(" | ").toStdString();
    EXPECT_TRUE(atStart[0].contains(
        "To remove them, run in a database tool: DROP INDEX \"MyYears\"; DROP TRIGGER \"Stamp\"; DROP VIEW \"ForReport\";"))
        << atStart[0].toStdString();
    EXPECT_TRUE(program.state.menu.bChkDB);
    EXPECT_TRUE(program.state.db.dbMain.isOpen());
    EXPECT_TRUE(menuOn(*w, {"Compute"})) << "the study's menus are on";

    program.ui.prompter.reset();
    program.ui.prompter.answerFile(copy).answerMsg(ui::vbOK, named);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Open..")}));
    typing::settle();
    EXPECT_EQ(program.ui.prompter.texts().size(), 2) << program.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(program.ui.prompter.texts().join(" ").contains("File->New"));
    EXPECT_TRUE(menuOn(*w, {"Study"}));
    EXPECT_EQ(program.state.settings.txtVORNObj, "copy.mdb");
    program.ui.prompter.expectNoUnexpected();
}

// What can change what is stored is refused, and the boxes say what to do with the study, never File > New: a
// unique index of the user's, and a CHECK added to a result table.
TEST(ChangedStudy, AnIndexOrCheckThatCanRefuseAStoreIsRefusedSayingWhatToDo)
{
    demotest::DemoFolder folder;
    const QString study = folder.database();
    const QString other = copyOfTheStudy(folder, "other.mdb");
    QString text;
    {
        db::Database d;
        d.open(other);
        text = d.tableText(QStringLiteral("RsltYLL"));
    }
    run(other, {"CREATE UNIQUE INDEX OneCause ON RsltDALY (COBCd)", "ALTER TABLE RsltYLL RENAME TO Old",
                text.replace(QStringLiteral("CONSTRAINT \"PrimaryKey\""),
                             QStringLiteral("CHECK (IYLL > 0), CONSTRAINT \"PrimaryKey\"")),
                "DROP TABLE Old"});
    shelltest::ShellRun program{folder.path};
    FRMMAINMENU *w = program.start();
    ASSERT_NE(w, nullptr);
    program.ui.prompter.reset();
    const QByteArray before = vorntest::readFileBytes(other);
    program.ui.prompter.answerFile(other)
        .answerMsg(ui::vbOK, "Table RsltYLL has CHECK (IYLL > 0), which the built-in definition does not have")
        .answerMsg(ui::vbOK, "Index OneCause on table RsltDALY is unique, so it can refuse rows VORN stores. Remove "
                             "it with a database tool (DROP INDEX \"OneCause\";)")
        .answerMsg(ui::vbOK, "was not opened, and nothing in it was changed");
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Open..")}));
    typing::settle();
    program.ui.prompter.expectNoUnexpected();
    EXPECT_FALSE(program.ui.prompter.texts().join(" ").contains("File->New"));
    EXPECT_EQ(vorntest::readFileBytes(other), before);
    // The study the program had open stays open.
    EXPECT_EQ(QFileInfo(program.state.db.dbMain.path()).fileName(), QFileInfo(study).fileName());
}

// File > New on a file that is a study asks naming it and what it holds, No the default; No leaves it whole.
TEST(ChangedStudy, FileNewOverAStudyNamesWhatItHoldsAndNoKeepsIt)
{
    demotest::DemoFolder folder;
    const QString other = copyOfTheStudy(folder, "kept.mdb");
    QStringList rowsStored;
    for (int i = 0; i < 40; ++i)
        rowsStored << QStringLiteral("INSERT INTO RsltDALY (BPUID, YEAR, DAPID, COBCd, ASG, IDALY, PDALY) VALUES "
                                     "('B01', %1, 1, 'A00', 'M%2', 1.5, 2)")
                          .arg(2000 + i % 2)
                          .arg(i);
    run(other, rowsStored);
    const qint64 rows = rowsOf(other, "RsltDALY");
    ASSERT_GT(rows, 0);
    shelltest::ShellRun program{folder.path};
    FRMMAINMENU *w = program.start();
    ASSERT_NE(w, nullptr);
    program.ui.prompter.reset();
    const QByteArray before = vorntest::readFileBytes(other);
    program.ui.prompter.answerFile(other).answerMsg(
        ui::vbNo, QStringLiteral("The file %1 is a VORN study database holding ").arg(QDir::toNativeSeparators(other)));
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("New")}));
    typing::settle();
    program.ui.prompter.expectNoUnexpected();
    const auto *asked = program.ui.prompter.last();
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->text.contains(QStringLiteral("and %1 result row(s). File > New replaces it").arg(rows)))
        << asked->text.toStdString();
    EXPECT_TRUE(asked->text.contains(QStringLiteral("studies ("))) << asked->text.toStdString();
    EXPECT_EQ(asked->defaultButton, ui::vbDefaultButton2);
    EXPECT_EQ(vorntest::readFileBytes(other), before);
    EXPECT_FALSE(program.state.db.bNewDB);
}
