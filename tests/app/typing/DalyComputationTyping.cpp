// The DALY computation window in sensitivity mode typed through: a DAP set of its own appended with Enter and
// its r, K, Beta and C typed into the new row, the set marked with a double-click and Compute clicked; a C far
// outside its range is refused with the set, the cell and the range named and the cursor put back on it, nothing
// computed; the C mended with Backspace and typing, the same set computes.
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
    const char *typed[] = {"0.03", "1", "0.04", "1000000"};
    for (int c = 1; c <= 4; ++c) {
        typing::clickCell(*grid, 5, c);
        typing::typeText(QString::fromLatin1(typed[c - 1]));
    }
    EXPECT_EQ(g.textMatrix(5, cCol), "1000000");
    typing::doubleClickCell(*grid, 5, select);
    ASSERT_EQ(g.textMatrix(5, select), "True");

    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("DAP set 4, C: C must be above 0 and at most 2"));
    typing::click(typing::buttonNamed(win, QStringLiteral("Compute DALYs")));
    typing::settle();
    ASSERT_NE(run.ui.prompter.last(), nullptr);
    EXPECT_EQ(run.ui.prompter.last()->title, "Select DAP");
    EXPECT_EQ(run.ui.prompter.last()->icon, ui::vbExclamation);
    // Nothing ran: the window is still choosing, with the cursor on the refused cell.
    EXPECT_TRUE(win->isVisible());
    EXPECT_FALSE(run.state.results.ArrDaly.isAllocated());
    EXPECT_EQ(g.row(), 5);
    EXPECT_EQ(g.col(), cCol);

    for (int i = 0; i < 7; ++i)
        typing::press(Qt::Key_Backspace);
    typing::typeText(QStringLiteral("0.1658"));
    EXPECT_EQ(g.textMatrix(5, cCol), "0.1658");
    // Any key resets the last row's mark: it is marked again.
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
