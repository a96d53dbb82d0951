// Compute and Load Stored Results through the menus on a study whose YLD age groups are finer than its YLL
// groups: the DALY grids show the same age-group headings and figures either way.
#include "DemoProgram.h"
#include "GridRows.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "StudyGenerator.h"
#include "platform/value/Runtime.h"
#include "results/frmLoadStatus.h"
#include "results/frmShowRslt.h"
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using shelltest::ShellRun;
using vorntest::gridRows;

namespace {

// The IDALY and PDALY detail grids of the first district as the menus open them.
QStringList dalyGrids(ShellRun &run, FRMMAINMENU &w)
{
    QStringList shown;
    for (const char *leaf : {"mnu_iDalyAgSxCa", "mnu_BpPDalyAgSxCa"}) {
        if (!typing::trigger(w, demotest::captionPath(w, QString::fromLatin1(leaf)))) {
            ADD_FAILURE() << "no menu leaf " << leaf;
            return {};
        }
        typing::settle();
        auto *rslt = qobject_cast<frmShowRslt *>(run.ui.forms.loaded(QString::fromLatin1(frmShowRslt::kFormName)));
        if (!rslt) {
            ADD_FAILURE() << "no result grid for " << leaf;
            return {};
        }
        shown << rslt->windowTitle() << gridRows(rslt->msflgADW());
        run.ui.forms.unload(QString::fromLatin1(frmShowRslt::kFormName));
    }
    return shown;
}

} // namespace

TEST(MixedGroupsLoad, TheLoadedDalyGridsAreTheComputedOnes)
{
    demotest::DemoFolder folder;
    demo::StudyShape shape = demo::demoShape();
    shape.yllStarts = {0, 15, 45, 70};
    ASSERT_TRUE(QFile::remove(folder.database()));
    demo::generateStudy(folder.database(), shape);
    ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const QStringList computed = dalyGrids(run, *w);
    ASSERT_FALSE(computed.isEmpty());

    const QString dapId = vb::CStr(run.state.ctx.MtxDAP.array().at({0, 0}));
    frmLoadStatus *status = demotest::markDapSetToLoad(run, *w, dapId);
    ASSERT_NE(status, nullptr);
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral(" The Results have been loaded"));
    typing::click(status->cmdOK());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.ui.prompter.texts().isEmpty(); }, 60000)) << "the loading ends";
    EXPECT_TRUE(run.ui.prompter.texts().first().startsWith(QStringLiteral(" The Results have been loaded\r\n")))
        << run.ui.prompter.texts().first().toStdString();

    EXPECT_EQ(dalyGrids(run, *w), computed);
}
