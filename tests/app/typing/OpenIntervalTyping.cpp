// The open-interval calculator typed through: family, growth rate, deaths and a start age typed into their boxes
// and grid, Calculate clicked; a growth rate beyond those the coefficients were fitted on is refused and named,
// the figure stays empty, and a rate within them gives the mean age at death beyond the start.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "demography/frmoiagd.h"
#include "platform/grid/FlexGrid.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(OpenIntervalTyping, AGrowthRateBeyondTheFittedRangeIsNamedAndOneWithinItComputes,
                  "Calculator for the Open Age Intervals (OIAGD)")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w,
                                {QStringLiteral("Tools"), QStringLiteral("Find Age at Death in an Open Interval")}));
    auto *f = typing::openWindow<frmoiagd>(QStringLiteral("frmoiagd"));
    ASSERT_NE(f, nullptr);
    auto *grid = f->findChild<grid::FlexGrid *>();
    ASSERT_NE(grid, nullptr);

    typing::click(f->cb_cdml());
    typing::typeText(QStringLiteral("W"));
    // A rate no population has is refused as it is typed, naming the box.
    typing::click(f->tb_pgr());
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box Population Growth Rate (PGR) takes a number from -0.1 "
                                                       "to 0.1: 0.5 is outside"));
    typing::typeText(QStringLiteral("0.5"));
    EXPECT_EQ(f->tb_pgr()->text(), "0.");
    typing::click(f->tbsum10());
    typing::typeText(QStringLiteral("1000"));
    typing::click(f->tbsum45());
    typing::typeText(QStringLiteral("700"));
    typing::typeCell(*grid, 1, 0, QStringLiteral("45"));
    typing::settle();
    ASSERT_EQ(grid->model().textMatrix(1, 0), "45");

    typing::click(f->tb_pgr());
    typing::press(Qt::Key_A, Qt::ControlModifier);
    typing::typeText(QStringLiteral("0.02"));
    typing::click(typing::buttonNamed(f, QStringLiteral("Calculate")));
    typing::settle();
    ASSERT_EQ(grid->model().cols(), 2);
    const double age = grid->model().textMatrix(1, 1).toDouble();
    EXPECT_GT(age, 20);
    EXPECT_LT(age, 40); // years beyond 45
}
