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

namespace {

// Opens the calculator from its menu leaf and types family W, the growth rate, deaths 1000 and 700, and the start
// age 45.
void openAndType(shelltest::ShellRun &run, const QString &growthRate, frmoiagd *&f, grid::FlexGrid *&grid)
{
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w,
                                {QStringLiteral("Tools"), QStringLiteral("Find Age at Death in an Open Interval")}));
    f = typing::openWindow<frmoiagd>(QStringLiteral("frmoiagd"));
    ASSERT_NE(f, nullptr);
    grid = f->findChild<grid::FlexGrid *>();
    ASSERT_NE(grid, nullptr);
    typing::click(f->cb_cdml());
    typing::typeText(QStringLiteral("W"));
    typing::click(f->tb_pgr());
    typing::typeText(growthRate);
    typing::click(f->tbsum10());
    typing::typeText(QStringLiteral("1000"));
    typing::click(f->tbsum45());
    typing::typeText(QStringLiteral("700"));
    typing::typeCell(*grid, 1, 0, QStringLiteral("45"));
    typing::settle();
    ASSERT_EQ(grid->model().textMatrix(1, 0), "45");
}

// The program on the demonstration folder, and the calculator once openAndType opened it.
struct Calculator {
    demotest::DemoFolder folder;
    shelltest::ShellRun run{folder.path};
    frmoiagd *f = nullptr;
    grid::FlexGrid *grid = nullptr;
    void open(const QString &growthRate) { openAndType(run, growthRate, f, grid); }
};

} // namespace

TYPED_WINDOW_TEST(OpenIntervalTyping, AGrowthRateBeyondTheFittedRangeIsNamedAndOneWithinItComputes,
                  "Calculator for the Open Age Intervals (OIAGD)")
{
    Calculator c;
    // A rate no population has is refused as it is typed, naming the box; the "0." it took is not kept when the
    // box is left (it was never typed alone): the box is empty again, and says so.
    c.run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box Population Growth Rate (PGR) takes a number from "
                                                         "-0.1 to 0.1: 0.5 is outside"));
    c.run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box Population Growth Rate (PGR) is empty again"));
    c.run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Enter numeric value")); // the window's own, on empty
    ASSERT_NO_FATAL_FAILURE(c.open(QStringLiteral("0.5")));
    EXPECT_EQ(c.f->tb_pgr()->text(), "");

    typing::click(c.f->tb_pgr());
    typing::press(Qt::Key_A, Qt::ControlModifier);
    typing::typeText(QStringLiteral("0.02"));
    typing::click(typing::buttonNamed(c.f, QStringLiteral("Calculate")));
    typing::settle();
    ASSERT_EQ(c.grid->model().cols(), 2);
    const double age = c.grid->model().textMatrix(1, 1).toDouble();
    EXPECT_GT(age, 20);
    EXPECT_LT(age, 40); // years beyond 45
}

// The family typed as its word computes as its letter does; a word that is no family is named, and nothing is
// computed. Before, "West" gave an empty result without a word.
TYPED_WINDOW_TEST(OpenIntervalTyping, AFamilyTypedAsItsWordComputesAndAnUnknownOneIsNamed,
                  "Calculator for the Open Age Intervals (OIAGD)")
{
    Calculator c;
    ASSERT_NO_FATAL_FAILURE(c.open(QStringLiteral("0.02")));

    auto calculate = [&](const QString &family) {
        typing::click(c.f->cb_cdml());
        typing::press(Qt::Key_A, Qt::ControlModifier);
        typing::typeText(family);
        typing::click(typing::buttonNamed(c.f, QStringLiteral("Calculate")));
        typing::settle();
        return c.grid->model().cols() == 2 ? c.grid->model().textMatrix(1, 1) : QString();
    };
    const QString byLetter = calculate(QStringLiteral("W"));
    ASSERT_FALSE(byLetter.isEmpty());
    EXPECT_EQ(calculate(QStringLiteral("West")), byLetter);

    c.run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("\"Nowhere\" is unknown: it is North, South, East or West"));
    calculate(QStringLiteral("Nowhere"));
    EXPECT_TRUE(c.f->cb_cdml()->hasFocus());
}
