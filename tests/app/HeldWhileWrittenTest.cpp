// Two copies of the program on one study while one of them writes a table into it (an export, a Save As adding
// or replacing a table): the study is held by the writer from its copy to its rename, so the other copy, opening
// it in between, opens it read-only naming the writer and stores nothing the rename would lose.
#include "DemoProgram.h"
#include "GTestServices.h"
#include "QtPrint.h"
#include "SaveRows.h"
#include "ShellFixture.h"
#include "StudyHolder.h"
#include "TestDirs.h"
#include "exchange/DataExport.h"
#include "lifetable/TableSaveAs.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/files/SafeSave.h"
#include "platform/ui/Notice.h"
#include "reports/ReportSaveAs.h"
#include "util/ExportArr.h"
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;
using vorntest::names2;
using vorntest::rows2D;

namespace {

struct Road {
    const char *name;
    std::function<void(ui::GTestServices &, const QString &study)> write; // writes table "Extra" into the study
};

const Road kRoads[] = {
    {"ExportArr adding a table",
     [](ui::GTestServices &, const QString &t) {
         ui::PrompterNotices shown;
         EXPECT_TRUE(ExportArr(rows2D(), t, "Extra", true, &shown, names2()));
     }},
    {"File Export into a database",
     [](ui::GTestServices &, const QString &t) {
         ui::PrompterNotices shown;
         EXPECT_EQ(writeExportTables(t, {{"Extra", rows2D(), names2()}}, &shown), QStringList{"Extra"});
     }},
    {"File Export replacing a table",
     [](ui::GTestServices &, const QString &t) {
         ui::PrompterNotices shown;
         EXPECT_EQ(replaceDatabaseTables(t, {{"Extra", rows2D(), names2()}}, {"DatPOP"}, &shown), QStringList{"Extra"});
     }},
    {"life table Save As adding a table",
     [](ui::GTestServices &ui, const QString &t) {
         ui::CommonDialog dlg;
         ui.prompter.answerFile(t)
             .answerMsg(ui::vbNo, "already exists")
             .answerInput("Extra")
             .answerMsg(ui::vbOK, "Data exported successfully");
         EXPECT_TRUE(saveTableAs(TableSave{rows2D(), names2(), QFileInfo(t).absolutePath(), {}}, dlg));
     }},
    {"report Save As adding a table",
     [](ui::GTestServices &ui, const QString &t) {
         ui.prompter.answerMsg(ui::vbNo, "already exists")
             .answerInput("Extra")
             .answerMsg(ui::vbOK, "Data exported successfully");
         EXPECT_TRUE(reports::writeReportFile(reports::ReportWindow::Detail, {rows2D(), names2()}, t));
     }},
};

class HeldWhileWritten : public ::testing::TestWithParam<Road>
{
};

// The comments the holder wrote, as the study file holds them now.
int holderRows(const QString &study)
{
    db::Database d;
    d.open(study, db::Database::Access::ReadOnly);
    db::Recordset rs = d.openRecordset("SELECT COUNT(*) FROM UserComments WHERE FldName = 'holder'");
    return rs.value(0).toInt();
}

} // namespace

TEST_P(HeldWhileWritten, AnotherProgramOpeningTheStudyMeanwhileOpensItReadOnly)
{
    ui::GTestServices ui;
    const auto dir = vorntest::makeTempDir();
    const QString study = QDir(dir->path()).filePath("study.mdb");
    shelltest::ProgramFolder::buildStudy(study);
    const QString writer = QStringLiteral("(process %1 ").arg(QCoreApplication::applicationPid());
    int renames = 0;
    vb::detail::watchReplaces([&](const QString &target) {
        if (QFileInfo(target) != QFileInfo(study))
            return;
        ++renames;
        vorntest::StudyHolder other(study);
        EXPECT_EQ(other.opened, "read-only");
        const QString stored = other.ask("write");
        EXPECT_TRUE(stored.startsWith("error") && stored.contains(writer)) << stored.toStdString();
    });
    GetParam().write(ui, study);
    vb::detail::watchReplaces({});
    EXPECT_GE(renames, 1);
    db::Database d;
    d.open(study, db::Database::Access::ReadOnly);
    EXPECT_TRUE(d.tables().contains("Extra", Qt::CaseInsensitive));
    d.close();
    EXPECT_EQ(holderRows(study), 0);

    // Written, the study is anybody's.
    vorntest::StudyHolder after(study);
    EXPECT_EQ(after.opened, "held");
    EXPECT_EQ(after.ask("write"), "written");
    EXPECT_EQ(after.quit(), 0);
    EXPECT_EQ(holderRows(study), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, HeldWhileWritten, ::testing::ValuesIn(kRoads), [](const auto &info) {
    std::string n = info.param.name;
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// The user's road: File > Export of the causes from the demonstration program into another study, replacing its
// causes. A second copy of the program opening that study as the export puts its new version in place opens it
// read-only, naming this program; afterwards the study is anybody's.
TEST(HeldWhileWritten, FileExportIntoAStudyHoldsItUntilItIsInPlace)
{
    demotest::DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QString other = QDir(demo.path).filePath("other.mdb");
    shelltest::ProgramFolder::buildStudy(other);
    QStringList seen;
    vb::detail::watchReplaces([&](const QString &target) {
        if (QFileInfo(target) != QFileInfo(other))
            return;
        vorntest::StudyHolder second(other);
        seen << second.opened << second.ask("write");
    });
    run.ui.prompter.reset();
    run.ui.prompter.answerFile(other)
        .answerMsg(ui::vbYes, "already holds the table(s) _DctBDM")
        .answerMsg(ui::vbOK, "exported successfully");
    QAction *causes = w->item(QStringLiteral("mnu_ExpCOBDict"));
    ASSERT_NE(causes, nullptr);
    causes->trigger();
    vb::detail::watchReplaces({});
    ASSERT_EQ(seen.size(), 2) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(seen[0], "read-only");
    EXPECT_TRUE(seen[1].startsWith("error") && seen[1].contains(QCoreApplication::applicationName()))
        << seen[1].toStdString();
    EXPECT_EQ(holderRows(other), 0);
    EXPECT_EQ(vorntest::StudyHolder(other).opened, "held");
}
