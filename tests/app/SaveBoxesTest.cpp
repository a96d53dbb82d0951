// The boxes the Save As roads share: a new table's name asked in one place (an empty one says nothing was saved),
// and a failed Save As whose text ends its sentence before "Operation Terminated:".
#include "GTestServices.h"
#include "QtPrint.h"
#include "SaveRows.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "lifetable/TableSaveAs.h"
#include "platform/files/SafeSave.h"
#include "platform/grid/FlexGridModel.h"
#include "reports/ReportSaveAs.h"
#include "results/RsltGridExport.h"
#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

void resultGrid(grid::FlexGridModel &g)
{
    g.setRows(2);
    g.setCols(3);
    const QStringList rows[] = {{"Causes", "Description", "M0-4"}, {"A01", "Cholera", "1.5"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            g.setTextMatrix(r, c, rows[r][c]);
}

// The answers after No to "The specified Database already exists": no name, and OK to what that says.
void noName(ui::GTestServices &ui)
{
    ui.prompter.answerInput("  ", "Enter a destination table name")
        .answerMsg(ui::vbOK, "No table name was entered: nothing was saved.");
}

// The Save As roads that add a table to an existing database, each given the file, typing no table name.
const std::pair<const char *, std::function<void(ui::GTestServices &, const QString &)>> kAddingRoads[] = {
    {"life table",
     [](ui::GTestServices &ui, const QString &t) {
         ui::CommonDialog dlg;
         ui.prompter.answerFile(t).answerMsg(ui::vbNo, "already exists");
         noName(ui);
         EXPECT_FALSE(saveTableAs(TableSave{vorntest::rows2D(), vorntest::names2(), QFileInfo(t).absolutePath(), {}},
                                  dlg));
     }},
    {"report",
     [](ui::GTestServices &ui, const QString &t) {
         ui.prompter.answerMsg(ui::vbNo, "already exists");
         noName(ui);
         EXPECT_FALSE(reports::writeReportFile(reports::ReportWindow::Detail, {vorntest::rows2D(), {}}, t));
     }},
    {"result grid",
     [](ui::GTestServices &ui, const QString &t) {
         grid::FlexGridModel g;
         resultGrid(g);
         RsltExportState st;
         ui.prompter.answerFile(t).answerMsg(ui::vbNo, "already exists");
         noName(ui);
         rsltSaveAs(g, st, QFileInfo(t).absolutePath());
     }},
};

} // namespace

// No name typed for the new table: every road says nothing was saved, and the file stays as it was. Before, the
// life table's Save As ended without a word (and the result grid's tried a table without a name).
TEST(SaveBoxes, AnEmptyTableNameSaysNothingWasSaved)
{
    for (const auto &[name, road] : kAddingRoads) {
        SCOPED_TRACE(name);
        ui::GTestServices ui;
        const auto dir = vorntest::makeTempDir();
        const QString target = QDir(dir->path()).filePath("kept.mdb");
        shelltest::ProgramFolder::buildStudy(target);
        const QByteArray before = vorntest::readFileBytes(target);
        road(ui, target);
        EXPECT_EQ(vorntest::readFileBytes(target), before);
    }
    // The name is asked in one place: tests/common/SourceRules.h holds it.
}

// A failed Save As shows the error's text and "Operation Terminated:" on a line of its own, on every road that
// says it (found in the code). Before, "...Choose another file." and "Operation Terminated:" were joined by a
// bare carriage return, which a log or a terminal shows as one run of text or not at all.
TEST(SaveBoxes, OperationTerminatedStandsOnALineOfItsOwn)
{
    ui::GTestServices ui;
    const auto dir = vorntest::makeTempDir();
    const QString target = QDir(dir->path()).filePath("open.mdb");
    shelltest::ProgramFolder::buildStudy(target);
    const vb::ProtectedFile open(target, QStringLiteral("the open study database"));
    const QString said = QStringLiteral("'%1' is the open study database: it cannot be replaced or written. Choose "
                                        "another file.\nOperation Terminated:")
                             .arg(QDir::toNativeSeparators(target));
    ui.prompter.answerMsg(ui::vbOK);
    EXPECT_FALSE(reports::writeReportFile(reports::ReportWindow::Detail, {vorntest::rows2D(), {}}, target));
    grid::FlexGridModel g;
    resultGrid(g);
    RsltExportState st;
    ui.prompter.answerFile(target).answerMsg(ui::vbOK);
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(ui.prompter.texts().filter("Operation Terminated"), (QStringList{said, said}));
    // Every road words it in one place: tests/common/SourceRules.h holds it.
}
