// The driver itself, on a window every study has: the DAP grid's Select cell double-clicked with the mouse.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "results/frmCompDALY.h"

// Triggers a menu leaf by its captions, fetches the window from the form registry and
// double-clicks one grid cell, passing when the grid's model then reads "True".
TEST(TypingDriver, MenuLeafAndDoubleClickOnAGridCellReachTheWindow)
{
    // Declared before the shell run, so the folder is destroyed after the run that was given its
    // path.
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    vorn::FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Compute"), QStringLiteral("DALYs - Quick")}));
    auto *win = qobject_cast<vorn::frmCompDALY *>(
        vorn::ui::forms().loaded(QString::fromLatin1(vorn::frmCompDALY::kFormName)));
    ASSERT_NE(win, nullptr);
    auto *grid = win->findChild<vorn::grid::FlexGrid *>();
    ASSERT_NE(grid, nullptr);
    // Stays -1 when no heading in row 0 matches, which ends the test before the click; among
    // duplicate headings the last wins.
    int select = -1;
    for (int c = 0; c < grid->model().cols(); ++c)
        if (grid->model().textMatrix(0, c) == QLatin1String("Select"))
            select = c;
    ASSERT_GE(select, 0);
    typing::doubleClickCell(*grid, 1, select);
    EXPECT_EQ(grid->model().textMatrix(1, select), QStringLiteral("True"));
}
