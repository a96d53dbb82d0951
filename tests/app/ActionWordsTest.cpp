// A person who finishes an action is told what it did: the loading of stored results names what came into memory,
// and each Apply (or Append) button says what it stored, or why it stored nothing.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "app/ShellForms.h"
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/value/Runtime.h"
#include "results/frmLoadStatus.h"
#include "setup/frmVORNSetup.h"
#include "study/DEFINESTUDY1.h"
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

namespace {

void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    typing::settle();
}

// The texts of the boxes shown since the last reset, then the record emptied.
QStringList takeBoxes(ShellRun &run)
{
    const QStringList shown = run.ui.prompter.texts();
    run.ui.prompter.reset();
    return shown;
}

} // namespace

// Compute > Load Stored Results, a DAP set marked with the mouse, OK: when the loading is done the user is told,
// in words naming the DAP set, the years and the number of units loaded.
TEST(ActionWords, LoadingStoredResultsSaysWhatItLoaded)
{
    demotest::DemoFolder folder;
    ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const QString dapId = vb::CStr(run.state.ctx.MtxDAP.array().at({0, 0}));
    const vb::VArray &years = run.state.ctx.VctrYrLst.array();
    ASSERT_EQ(years.ubound(1) - years.lbound(1), 0) << "the demo study has one year";
    const QString year = vb::CStr(years.at({years.lbound(1)}));
    const vb::VArray &units = run.state.ctx.VctrBPULst.array();
    const int unitCount = units.ubound(1) - units.lbound(1) + 1;

    frmLoadStatus *status = demotest::markDapSetToLoad(run, *w, dapId);
    ASSERT_NE(status, nullptr);
    takeBoxes(run);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral(" The Results have been loaded"));
    typing::click(status->cmdOK());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.ui.prompter.texts().isEmpty(); }, 60000)) << "the loading ends";
    const QStringList shown = takeBoxes(run);
    ASSERT_EQ(shown.size(), 1);
    const QString expected = QStringLiteral(
                                 " The Results have been loaded\r\n\r\nYLD, YLL and DALY results of DAP set %1 "
                                 "for the year %2 and %3 BPUs are now in memory.")
                                 .arg(dapId, year)
                                 .arg(unitCount);
    EXPECT_EQ(shown.first().toStdString(), expected.toStdString());
}

// Preferences' Apply, clicked: the settings are applied and the box says where they are kept.
TEST(ActionWords, PreferencesApplySaysTheSettingsAreKept)
{
    demotest::DemoFolder folder;
    ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    bool reached = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::frmVORNSetup), [&](QWidget *form) {
        auto *prefs = qobject_cast<frmVORNSetup *>(form);
        ASSERT_NE(prefs, nullptr);
        reached = true;
        typing::settle();
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The preferences are applied"));
        typing::click(prefs->cmdApply);
        const QStringList shown = takeBoxes(run);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains(QStringLiteral("Vorn.stp"))) << shown.first().toStdString();
        prefs->reject();
    });
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_setup"))));
    EXPECT_TRUE(reached);
    run.runArmedInitialiser();
}

// Study Setup's Apply on each tab a person applies: the box names what was stored, or why nothing was.
TEST(ActionWords, StudySetupApplySaysWhatEachTabStored)
{
    demotest::DemoFolder folder;
    ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    bool reached = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *form) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(form);
        ASSERT_NE(s, nullptr);
        reached = true;
        typing::settle();
        const QString study = s->env().ctx.sBDSId;

        // The study tab with "Pick an existing Study": nothing is added, and the box says why.
        clickTab(s->SSTabDstudy, 0);
        if (!s->OPTEXSTD->isChecked())
            typing::click(s->OPTEXSTD);
        takeBoxes(run);
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Nothing is added"));
        typing::click(s->cmdApply);
        EXPECT_EQ(takeBoxes(run).join(QStringLiteral(" | ")).toStdString(),
                  "Nothing is added: \"Pick an existing Study\" is chosen. Choose \"Define new Study\" to add a "
                  "study.");

        // The scheme tab: a level name typed over, Apply.
        clickTab(s->SSTabDstudy, 2);
        typing::retype(s->txtbpu, QStringLiteral("Ward"));
        takeBoxes(run);
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("is stored with the level names"));
        typing::click(s->cmdApply);
        EXPECT_EQ(takeBoxes(run).join(QStringLiteral(" | ")).toStdString(),
                  QStringLiteral("The aggregation scheme %1 is stored with the level names Ward, %2 and %3.")
                      .arg(s->Txtpagsch->text().trimmed(), s->tXTPAG1->text().trimmed(), s->TXTPAG2->text().trimmed())
                      .toStdString());

        // The causes tab: the selection applied, the causes counted.
        clickTab(s->SSTabDstudy, 3);
        takeBoxes(run);
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The cause selection of study"));
        typing::click(s->cmdApply);
        const vb::VArray &causes = s->env().ctx.MtxCobCd.array();
        EXPECT_EQ(takeBoxes(run).join(QStringLiteral(" | ")).toStdString(),
                  QStringLiteral("The cause selection of study %1 is applied: %2 causes are ticked.")
                      .arg(study)
                      .arg(causes.ubound(1) - causes.lbound(1) + 1)
                      .toStdString());
        s->close();
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    EXPECT_TRUE(reached);
}

// The dictionary editor's Append, after a group description is typed and taken into memory: the box says the
// changes are in the database.
TEST(ActionWords, DictionaryAppendSaysTheChangesAreAppended)
{
    demotest::DemoFolder folder;
    ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    bool reached = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::FRMBULDMAINCLDIC), [&](QWidget *form) {
        auto *ed = qobject_cast<FRMBULDMAINCLDIC *>(form);
        ASSERT_NE(ed, nullptr);
        reached = true;
        typing::settle();
        grid::FlexGrid &groups = *ed->MsbdmGrps;
        typing::clickCell(groups, 1, 2);
        typing::typeText(QStringLiteral(" and more"));
        typing::press(Qt::Key_Return);
        typing::click(ed->cmd_Commit);
        ASSERT_TRUE(ed->cmdApply->isEnabled());
        takeBoxes(run);
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("appended"));
        typing::click(ed->cmdApply);
        EXPECT_EQ(takeBoxes(run).join(QStringLiteral(" | ")).toStdString(),
                  "The dictionary changes are appended to the database.");
        ed->close();
    });
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_cgroups"))));
    EXPECT_TRUE(reached);
}
