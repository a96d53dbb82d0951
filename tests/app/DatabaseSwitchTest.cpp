// Results belong to the database they were computed from or loaded from: opening another database or closing
// the open one leaves none of them in memory or on show.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "app/ShellForms.h"
#include "platform/ui/FormRegistry.h"
#include "results/FrmShwCntMem.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

namespace {

// Every check is an EXPECT, so one leftover array does not hide the others, and the text in after
// tells which step left it.
void expectNothingOfTheFirstFile(const AppState &s, const char *after)
{
    EXPECT_FALSE(s.results.ArrDaly.isAllocated()) << after;
    EXPECT_FALSE(s.results.ArrYld.isAllocated()) << after;
    EXPECT_FALSE(s.results.ArrYll.isAllocated()) << after;
    EXPECT_FALSE(s.results.VctrDalyLbls.isAllocated()) << after;
    // The inputs must go as well as the results; the three share one check, so a failure does not
    // tell which was left.
    EXPECT_TRUE(s.inputs.ArrADWIP.isEmpty() && s.inputs.ArrDBC.isEmpty() && s.inputs.ArrAGD.isEmpty()) << after;
    EXPECT_FALSE(ui::forms().isLoaded(QString::fromLatin1(FrmShwCntMem::kFormName)))
        << after << ": the window showing the results is closed";
}

} // namespace

TEST(DatabaseSwitch, OpeningAnotherDatabaseOrClosingLeavesNoResultsOfTheFirst)
{
    // Each step gets its own folder and program, because the first switch leaves no results for a
    // second one to clear.
    for (const char *step : {"File > Open", "File > Close"}) {
        demotest::DemoFolder demo;
        const QString other = QDir(demo.path).filePath(QStringLiteral("other.mdb"));
        ASSERT_TRUE(QFile::copy(demo.database(), other));
        ShellRun run(demo.path);
        FRMMAINMENU *w = demotest::startWithDalys(run);
        ASSERT_NE(w, nullptr);
        // Without results in memory and their window open beforehand, the checks after the switch
        // would pass with nothing cleared.
        ASSERT_TRUE(run.state.results.ArrDaly.isAllocated()) << "the first file's results are in memory";
        QAction *memory = demotest::menuPath(*w, {QStringLiteral("Compute"), QStringLiteral("Show Content in Memory")});
        ASSERT_NE(memory, nullptr);
        memory->trigger();
        ASSERT_TRUE(ui::forms().isLoaded(QString::fromLatin1(FrmShwCntMem::kFormName)));

        if (QLatin1String(step) == QLatin1String("File > Open")) {
            // The answer is queued before the menu item is triggered, since the file is asked for
            // while the action runs.
            run.ui.prompter.answerFile(other);
            demotest::menuPath(*w, {QStringLiteral("File"), QStringLiteral("Open..")})->trigger();
            run.runArmedInitialiser();
            EXPECT_EQ(QFileInfo(run.state.db.dbMain.path()).fileName(), "other.mdb");
        } else {
            demotest::menuPath(*w, {QStringLiteral("File"), QStringLiteral("Close")})->trigger();
            EXPECT_FALSE(run.state.db.dbMain.isOpen());
        }
        expectNothingOfTheFirstFile(run.state, step);
        // Only the file choice is queued here, so a message box raised by the switch counts as
        // unexpected.
        EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << step;
    }
}
