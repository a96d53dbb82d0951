// Compute > Load Stored Results, as a person starts it, over stored results that lack a cause's rows as a whole
// and hold rows of a year outside the study.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "platform/value/Runtime.h"
#include "results/frmLoadStatus.h"
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using shelltest::ShellRun;

// Computes the demo study, alters its stored results through the program's own connection, and
// loads one DAP set back through the status window. The load must still finish, say that something
// was missing, and list each gap with its table, cause or year and number of rows.
TEST(LoadGaps, TheLoadStartedFromTheMenuNamesWhatTheTablesLackAndHoldOutsideTheStudy)
{
    demotest::DemoFolder folder;
    ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    db::Database &db = run.state.db.dbMain;
    db.execute(QStringLiteral("DELETE FROM RsltYLD WHERE COBCd = 'A0101'"));
    // The year is changed in a temporary copy, so RsltYLL keeps its own rows and gains the same
    // number again under 1999.
    db.execute(QStringLiteral("CREATE TEMP TABLE c AS SELECT * FROM RsltYLL"));
    db.execute(QStringLiteral("UPDATE c SET YEAR = 1999"));
    db.execute(QStringLiteral("INSERT INTO RsltYLL SELECT * FROM c"));
    // Counted before the copy is dropped; the number is needed for the expected message.
    const qint64 copied = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM c"), {}).value(0).toLong();
    db.execute(QStringLiteral("DROP TABLE c"));

    const QString dapId = vb::CStr(run.state.ctx.MtxDAP.array().at({0, 0}));
    frmLoadStatus *status = demotest::markDapSetToLoad(run, *w, dapId);
    ASSERT_NE(status, nullptr);
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral(" The Results have been loaded"));
    // Leaves only what the load itself reports.
    run.state.errors.clear();
    typing::click(status->cmdOK());
    // Waits up to 60 seconds while events are processed, since the first box marks the end of the
    // load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.ui.prompter.texts().isEmpty(); }, 60000)) << "the loading ends";
    EXPECT_TRUE(run.ui.prompter.texts().first().contains(QStringLiteral("could not be loaded or were missing")))
        << run.ui.prompter.texts().first().toStdString();

    QStringList said;
    const vb::VArray list = run.state.errors.ArrErrStore();
    // Testing isAllocated first keeps ubound from being asked of an empty list.
    for (int r = 0; list.isAllocated() && r <= list.ubound(1); ++r)
        said << vb::CStr(list.value({r, 1}));
    EXPECT_TRUE(said.contains(
        QStringLiteral("The table RsltYLD has no rows for the cause A0101 of the study: its cells are left empty")))
        << said.join('\n').toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The table RsltYLL holds %1 rows of the year 1999, which the study does "
                                             "not have: they are not loaded")
                                  .arg(copied)))
        << said.join('\n').toStdString();
}
