// The DALY computation window in sensitivity mode typed through: a DAP set of its own appended with Enter and
// its r, K, Beta and C typed into the new row; a C outside its range is refused as it is typed, with the cell and
// the range named and nothing computed; the C mended with Backspace and typing, the set marked with a
// double-click computes (the window closes then, so nothing of it is read after).
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "results/frmCompDALY.h"
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(DalyComputationTyping, ATypedDapSetOutsideItsRangesIsRefusedAndMendedItComputes, "DALY Computation")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Compute"), QStringLiteral("DALYs -  Sensitivity Analysis")}));
    auto *win = typing::openWindow<frmCompDALY>(QString::fromLatin1(frmCompDALY::kFormName));
    ASSERT_NE(win, nullptr);
    auto *grid = win->findChild<grid::FlexGrid *>();
    ASSERT_NE(grid, nullptr);
    grid::FlexGridModel &g = grid->model();
    const int select = typing::columnOf(g, QStringLiteral("Select"));
    const int cCol = typing::columnOf(g, QStringLiteral("C"));
    ASSERT_EQ(g.rows(), 5);

    // Enter appends a row for a set of its own; its cells are typed one by one.
    typing::clickCell(*grid, 4, 1);
    typing::press(Qt::Key_Return);
    ASSERT_EQ(g.rows(), 6);
    EXPECT_EQ(g.textMatrix(5, 0), "4");
    const char *typed[] = {"0.03", "1", "0.04"};
    for (int c = 1; c <= 3; ++c) {
        typing::clickCell(*grid, 5, c);
        typing::typeText(QString::fromLatin1(typed[c - 1]));
    }
    // A C outside its range is refused as it is typed, naming the cell and the range; the cell keeps its text.
    typing::clickCell(*grid, 5, cCol);
    const QString was = g.textMatrix(5, cCol);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The cell C, 4 takes a number from 0 to 2: 10 is outside."));
    typing::typeText(QStringLiteral("10"));
    EXPECT_EQ(g.textMatrix(5, cCol), was);
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());
    EXPECT_FALSE(run.state.results.ArrDaly.isAllocated());
    EXPECT_TRUE(win->isVisible());

    typing::press(Qt::Key_Backspace); // what is typed, "10", loses its refused key
    typing::press(Qt::Key_Backspace);
    typing::typeText(QStringLiteral("0.1658"));
    EXPECT_EQ(g.textMatrix(5, cCol), "0.1658");
    typing::doubleClickCell(*grid, 5, select);
    ASSERT_EQ(g.textMatrix(5, select), "True");
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    typing::click(typing::buttonNamed(win, QStringLiteral("Compute DALYs")));
    typing::settle();
    ASSERT_TRUE(run.state.results.ArrDaly.isAllocated());
    const vb::VArray &dap = run.state.ctx.MtxDAP.array();
    ASSERT_EQ(dap.ubound(1), 0);
    EXPECT_EQ(dap.at({0, 0}).toString(), "4");
    EXPECT_EQ(dap.at({0, 4}).toString(), "0.1658");
}
