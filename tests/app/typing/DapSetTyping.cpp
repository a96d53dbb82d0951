// The DAP set a person chooses stays chosen: chosen in Study Setup as a study is made, it is marked when Setup opens
// again and in DALY Computation; every Select cell reads True or False; the results name the set by its values.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "results/frmCompDALY.h"
#include "results/frmShowRslt.h"
#include "study/DEFINESTUDY1.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace vorn;

namespace {

// The Select column of a DAP grid, as a person reads it: one text per set.
QStringList selectColumn(const grid::FlexGridModel &g)
{
    const int c = typing::columnOf(g, QStringLiteral("Select"));
    QStringList out;
    for (int r = 1; r < g.rows(); ++r)
        out << g.textMatrix(r, c);
    return out;
}

// Study > Setup shown modally, steps run in it, then closed by Esc (and hidden should a question keep it).
void inStudySetup(shelltest::ShellRun &run, FRMMAINMENU &w, const std::function<void(DEFINESTUDY1 &)> &steps)
{
    bool ran = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *win) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(s, nullptr);
        ran = true;
        typing::settle();
        steps(*s);
        run.ui.prompter.answerMsg(ui::vbYes);
        // Esc may close and delete the window: look at it only while it is still there.
        QPointer<DEFINESTUDY1> still(s);
        typing::press(Qt::Key_Escape);
        typing::settle();
        if (still && still->isVisible())
            still->hide();
        run.ui.prompter.reset();
    });
    ASSERT_TRUE(typing::trigger(w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    EXPECT_TRUE(ran);
}

} // namespace

// A new study typed in Study Setup, marked current, with built-in DAP set 0 clicked before Apply: Setup opened again
// shows set 0 chosen (True, the others False, nothing else in the column).
TYPED_WINDOW_TEST(DapSetTyping, TheSetChosenAsAStudyIsMadeIsChosenWhenSetupOpensAgain, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    run.ui.prompter.setReportUnusedAnswers(false);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);

    inStudySetup(run, *w, [&](DEFINESTUDY1 &s) {
        typing::click(s.OPTDEFNSTD);
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("NEWD"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("2022"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("Made with DAP 0"));
        typing::press(Qt::Key_Tab);
        typing::press(Qt::Key_Space);
        ASSERT_TRUE(s.chkcurstud->isChecked());
        grid::FlexGridModel &dap = s.flexBuiltInDAP->model();
        typing::clickCell(*s.flexBuiltInDAP, 1, typing::columnOf(dap, QStringLiteral("Select")));
        EXPECT_EQ(selectColumn(dap), (QStringList{"True", "False", "False", "False"}));
        run.ui.prompter.answerMsg(ui::vbOK).answerMsg(ui::vbOK).answerMsg(ui::vbOK);
        typing::click(s.cmdApply);
        typing::settle();
    });
    ASSERT_TRUE(run.state.ctx.MtxDAP.isArray()) << "the study's Apply kept the DAP set chosen";
    EXPECT_EQ(run.state.ctx.MtxDAP.array().at({0, 0}).toString(), "0");

    inStudySetup(run, *w, [&](DEFINESTUDY1 &s) {
        EXPECT_EQ(selectColumn(s.flexBuiltInDAP->model()), (QStringList{"True", "False", "False", "False"}));
    });
}

// DAP set 2 clicked in Study Setup on the demo study: DALY Computation opens with set 2 chosen; computed, the result
// window names the set by its values, never as "(0,1,0.04,0.1658)".
TYPED_WINDOW_TEST(DapSetTyping, TheSetChosenInSetupIsChosenInDalyComputationAndNamedInTheResults, "DALY Computation")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    inStudySetup(run, *w, [&](DEFINESTUDY1 &s) {
        typing::clickCell(*s.flexBuiltInDAP, 3, typing::columnOf(s.flexBuiltInDAP->model(), QStringLiteral("Select")));
    });
    ASSERT_TRUE(run.state.ctx.MtxDAP.isArray());

    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_Daly"))));
    auto *win = typing::openWindow<frmCompDALY>(QString::fromLatin1(frmCompDALY::kFormName));
    ASSERT_NE(win, nullptr);
    auto *grid = win->findChild<grid::FlexGrid *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(selectColumn(grid->model()), (QStringList{"False", "False", "True", "False"}));

    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    typing::click(typing::buttonNamed(win, QStringLiteral("Compute DALYs")));
    typing::settle();
    ASSERT_TRUE(run.state.results.ArrDaly.isAllocated());
    EXPECT_EQ(run.state.ctx.MtxDAP.array().at({0, 0}).toString(), "2");
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_iDalyAgSxCa"))));
    auto *shown = typing::openWindow<frmShowRslt>(QString::fromLatin1(frmShowRslt::kFormName));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->cmvorn()->count(), 1);
    EXPECT_EQ(shown->cmvorn()->itemText(0), "DAP 2: discount rate 0, K 1, Beta 0.04, C 0.1658");
}
