// View > Population by age and sex typed through: custom intervals typed as a person types them, each start age
// closed with Return, which goes on to the end age of the same row, each end age closed with Return, which starts
// the next interval.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "demography/DemographyForms.h"
#include "demography/frmPopDthAS.h"
#include "platform/grid/FlexGrid.h"

using namespace vorn;

TYPED_WINDOW_TEST(PopulationByAgeSexTyping, ReturnGoesFromTheStartAgeToTheEndAgeOfItsRow, "frmPopDthAS")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("View"), QStringLiteral("Population by age and sex")}));
    auto *iv = typing::openWindow<frmPopDthAS>(QString::fromLatin1(demogform::frmPopDthAS));
    ASSERT_NE(iv, nullptr);
    grid::FlexGridModel &g = iv->msflgAGM();
    auto *grid = qobject_cast<grid::FlexGrid *>(g.parent());
    ASSERT_NE(grid, nullptr);
    typing::clickCell(*grid, 1, 0);
    typing::typeText(QStringLiteral("0"));
    typing::press(Qt::Key_Return);
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.col(), 1) << "Return after a start age goes on to its end age";
    typing::typeText(QStringLiteral("14"));
    typing::press(Qt::Key_Return);
    typing::typeText(QStringLiteral("49"));
    typing::press(Qt::Key_Return);
    EXPECT_EQ(g.textMatrix(1, 0), "0") << "the start age was typed over";
    EXPECT_EQ(g.textMatrix(1, 1), "14");
    EXPECT_EQ(g.textMatrix(2, 0), "15");
    EXPECT_EQ(g.textMatrix(2, 1), "49");
    EXPECT_EQ(g.textMatrix(3, 0), "50");
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
}
