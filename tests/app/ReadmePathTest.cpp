// The README's "To try it" as a user follows it, on the demonstration study: Compute > DALYs - Quick, one DAP set
// marked in the Select column, Compute DALYs, then Results > District (the BPU level) > IDALY > Detail Tables; the grid the user
// sees is read against the rows the run stored, then saved, printed and opened at a cause's sequela rows.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/value/Runtime.h"
#include "results/frmShowRslt.h"
#include "TestDirs.h"
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace vorn;
using namespace demotest;

namespace {

// The stored IDALY of one BPU, year and DAP set, by cause and age-sex group.
std::map<std::pair<QString, QString>, double> storedIdaly(const QString &path, const QString &bpu, int year,
                                                          const QString &dap)
{
    db::Database db;
    db.open(path);
    std::map<std::pair<QString, QString>, double> rows;
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT COBCd, ASG, IDALY FROM RsltDALY WHERE BPUID = ? AND YEAR = ? AND DAPID = ?"),
        {vb::Variant(bpu), vb::Variant(int16_t(year)), vb::Variant(int16_t(dap.toInt()))});
    for (; !rs.eof(); rs.moveNext())
        rows[{rs.value(0).toString(), rs.value(1).toString()}] = rs.value(2).toDouble();
    return rows;
}

} // namespace

TEST(ReadmePath, TheResultGridShowsTheStoredIdalyOfTheFirstDistrict)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    // The study's population age starts (0, 1, 5, ...) let the single years come from the Sprague panels.
    EXPECT_EQ(run.state.settings.vFiveYrChoice.toInt(), 1);
    ASSERT_TRUE(run.state.ctx.ArrPop4D.isArray()) << "the initialiser built the population by single year";

    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    const QString dap = computeDalysThroughTheWindow(*w);
    ASSERT_FALSE(dap.isEmpty());
    ASSERT_EQ(run.ui.prompter.boxes().size(), 1u) << run.ui.prompter.texts().join(" | ").toStdString();
    run.ui.prompter.reset();

    // The README names the menu items as the menus show them, the BPU level by the study's name for it.
    QAction *idaly = menuPath(*w, {"Results", "District", "IDALY", "Detail Tables", "IDALY by Age,Sex and Cause"});
    ASSERT_NE(idaly, nullptr) << captionPath(*w, "mnu_iDalyAgSxCa").join(" > ").toStdString();
    idaly->trigger();
    auto *grid = qobject_cast<frmShowRslt *>(run.ui.forms.loaded(QString::fromLatin1(frmShowRslt::kFormName)));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_TRUE(grid->windowTitle().endsWith(" : IDALYs by Age,Sex and Cause")) << grid->windowTitle().toStdString();

    const grid::FlexGridModel &g = grid->msflgADW();
    const QString bpu = grid->lblBPU()->text();
    ASSERT_FALSE(bpu.isEmpty());
    const auto stored = storedIdaly(demo.database(), bpu, run.state.ctx.iBDSYear, dap);
    ASSERT_FALSE(stored.empty());
    ASSERT_GT(g.rows(), 2);
    ASSERT_GT(g.cols(), 3);
    EXPECT_EQ(g.textMatrix(0, 0), "Causes");
    const int decimals = run.state.settings.RsltDecPlcs.toInt();
    int cells = 0;
    for (int r = 1; r < g.rows(); ++r) {
        for (int c = 2; c < g.cols(); ++c) {
            const auto it = stored.find({g.textMatrix(r, 0), g.textMatrix(0, c)});
            ASSERT_NE(it, stored.end()) << "no stored row for " << g.textMatrix(r, 0).toStdString() << " "
                                        << g.textMatrix(0, c).toStdString();
            EXPECT_EQ(g.textMatrix(r, c), vb::CStr(vb::Variant(vb::Round(it->second, decimals))))
                << g.textMatrix(r, 0).toStdString() << " " << g.textMatrix(0, c).toStdString();
            ++cells;
        }
    }
    EXPECT_EQ(size_t(cells), stored.size()) << "every stored row of the district is on the grid";

    // The grid's Save As and Print buttons, as the window shows them.
    const QString saved = QDir(demo.path).filePath("idaly.txt");
    run.ui.prompter.answerFile(saved).answerMsg(ui::vbOK,
                                                QStringLiteral("The data is successfully stored in the file"));
    QTest::mouseClick(grid->cmdSavAs(), Qt::LeftButton);
    EXPECT_EQ(run.ui.prompter.boxes().front().file.title, "Save Results As");
    const QString text = QString::fromUtf8(vorntest::readFileBytes(saved));
    EXPECT_TRUE(text.contains(g.textMatrix(1, 1))) << "the first cause's row is in the file";
    EXPECT_TRUE(text.contains(g.textMatrix(1, 2)));
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Printed successfully"));
    QTest::mouseClick(grid->print(), Qt::LeftButton);
    ASSERT_EQ(run.ui.printer.endedDocuments().size(), 1u);
    const QString printed = run.ui.printer.endedDocuments()[0].pages[0].text();
    EXPECT_TRUE(printed.contains(g.textMatrix(1, 0)) && printed.contains(g.textMatrix(0, 2)));

    // The IYLD table of the same menu: a double-click on a cause with sequelae opens their rows below it.
    menuPath(*w, {"Results", "District", "IDALY", "Detail Tables", "IYLD by Age,Sex and Cause"})->trigger();
    const int before = g.rows();
    int ihd = -1;
    for (int r = 1; r < g.rows(); ++r)
        if (g.textMatrix(r, 0) == "B0101")
            ihd = r;
    ASSERT_GT(ihd, 0) << "the demo's ischaemic heart disease has sequelae";
    const QPoint code = grid->gridView()->cellRect(ihd, 0).center();
    QTest::mouseClick(grid->gridView()->viewport(), Qt::LeftButton, {}, code);
    QTest::mouseDClick(grid->gridView()->viewport(), Qt::LeftButton, {}, code);
    EXPECT_GT(g.rows(), before);
    EXPECT_TRUE(g.textMatrix(ihd + 1, 1).startsWith("B0101S1(")) << g.textMatrix(ihd + 1, 1).toStdString();
}
