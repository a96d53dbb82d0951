// Tab and the focus by the keyboard alone: Tab goes along a row of the Disability Weights and the Demographic
// Parameters grids as in Population Units, Population Units opens with the keys in its grid, and a result window's
// Alt keys press its own buttons before the main window's menus.
#include "DemoProgram.h"
#include "InputsTyping.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "platform/grid/FlexGrid.h"
#include "results/frmShowRslt.h"
#include "study/defpopunits.h"
#include "workbench/DemographicsPage.h"
#include "workbench/DwtPage.h"
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

using namespace vorn;

namespace {

// From the cell clicked, a value typed and Tab, for each cell after it along the row: the cells reached, and
// whether the grid kept the keys.
struct TabWalk {
    QStringList reached;
    bool stayed = true;
};

TabWalk typeAlongTheRow(grid::FlexGrid &g, int row, int from, const QStringList &values)
{
    TabWalk out;
    typing::clickCell(g, row, from);
    for (const QString &v : values) {
        out.reached << QString::number(g.model().col());
        typing::typeText(v);
        typing::press(Qt::Key_Tab);
        if (typing::focus() != &g) {
            out.stayed = false;
            break;
        }
    }
    return out;
}

} // namespace

TYPED_WINDOW_TEST(TabAndFocusTyping, TabGoesAlongTheRowOfTheWeights, "Inputs: Disability Weights")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        DwtPage *page = inputstyping::showWeights(in);
        ASSERT_NE(page, nullptr);
        grid::FlexGrid &g = *page->MSFlgDWT;
        const grid::FlexGridModel &m = g.model();
        ASSERT_GE(m.cols(), 4) << "two columns of names and at least two of weights";
        const TabWalk walk = typeAlongTheRow(g, 1, 2, {QStringLiteral("0.1"), QStringLiteral("0.2")});
        EXPECT_TRUE(walk.stayed) << "Tab left the grid after column " << walk.reached.join(",").toStdString();
        EXPECT_EQ(m.textMatrix(1, 2), "0.1");
        EXPECT_EQ(m.textMatrix(1, 3), "0.2") << "the second weight typed went nowhere";
        // Tab from the row's last cell leaves the grid for the next control.
        typing::clickCell(g, 1, m.cols() - 1);
        typing::press(Qt::Key_Tab);
        EXPECT_NE(typing::focus(), &g);
        p.prompts().answerMsg(ui::vbNo, QString()); // the unstored weights on closing
        p.prompts().setReportUnusedAnswers(false);
    });
}

TYPED_WINDOW_TEST(TabAndFocusTyping, TabGoesAlongTheDemographicParameters, "Inputs: Demographic Parameters")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        inputstyping::clickTab(in.demogPage->DemogphSubtab, 2);
        grid::FlexGrid &dp = *in.demogPage->msflgDP;
        typing::clickCell(dp, 1, 0);
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(typing::focus(), &dp) << "Tab jumped out of the grid";
        EXPECT_EQ(dp.model().col(), 1);
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(dp.model().col(), 2);
        typing::press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(dp.model().col(), 1);
        p.prompts().setReportUnusedAnswers(false);
    });
}

TYPED_WINDOW_TEST(TabAndFocusTyping, PopulationUnitsOpensWithTheKeysInItsGrid, "Population Units")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Population Units")}));
    auto *u = typing::openWindow<defpopunits>(QStringLiteral("defpopunits"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(typing::focus(), u->MSFGBPU);
    u->close();
}

TYPED_WINDOW_TEST(TabAndFocusTyping, AltKeysOfAResultWindowPressItsButtons, "Results: DALYs by unit")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    QAction *leaf = w->item(QStringLiteral("mnu_iDalyAgSxCa"));
    ASSERT_NE(leaf, nullptr);
    leaf->trigger();
    typing::settle();
    auto *win = qobject_cast<frmShowRslt *>(run.ui.forms.loaded(QString::fromLatin1(frmShowRslt::kFormName)));
    ASSERT_NE(win, nullptr);
    auto *grid = win->findChild<grid::FlexGrid *>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    typing::settle();
    run.ui.prompter.reset();
    run.ui.prompter.cancelFile();
    typing::press(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Alt+S opened a menu of the main window";
    ASSERT_FALSE(run.ui.prompter.boxes().empty()) << "Alt+S did not press Save As";
    EXPECT_EQ(run.ui.prompter.boxes().front().kind, ui::ScriptedPrompter::Kind::SaveFile);
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}
