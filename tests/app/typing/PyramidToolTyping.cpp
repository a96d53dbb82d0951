// The pyramid tool typed through: the upper age asked by its button, males and females typed across the grid with
// Enter (a stray digit taken back with Backspace, an F2 edit abandoned with Esc, a cell emptied with Delete and
// typed again), Tab to the buttons, Show Chart; then the bars of the pyramid drawn from the typed figures.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "demography/frmPopPrymd.h"
#include "demography/frmToolsPP.h"
#include "platform/grid/FlexGrid.h"
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(PyramidToolTyping, TypesMalesAndFemalesAndDrawsTheirBars, "Pyramid Tool")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("Population Pyramid")}));
    auto *tool = typing::openWindow<frmToolsPP>(QStringLiteral("frmToolsPP"));
    ASSERT_NE(tool, nullptr);
    run.ui.prompter.answerInput(QStringLiteral("30"));
    typing::click(typing::buttonNamed(tool, QStringLiteral("Enter upper Age Limit")));
    grid::FlexGridModel &g = tool->flexSource();
    ASSERT_EQ(g.rows(), 8);
    run.ui.prompter.reset();

    const int males[] = {900, 850, 800, 700, 600, 450, 300};
    const int females[] = {880, 840, 810, 720, 640, 500, 360};
    // Enter goes down the column: the males down theirs, then the females down theirs (no Enter after the last
    // row, which would add one).
    typing::clickCell(tool->flexSourceGrid(), 1, 1);
    for (int r = 0; r < 7; ++r) {
        if (r > 0)
            typing::press(Qt::Key_Return);
        typing::typeText(QString::number(males[r]) + (r == 2 ? QStringLiteral("7") : QString()));
        if (r == 2)
            typing::press(Qt::Key_Backspace);
    }
    typing::clickCell(tool->flexSourceGrid(), 1, 2);
    for (int r = 0; r < 7; ++r) {
        if (r > 0)
            typing::press(Qt::Key_Return);
        typing::typeText(QString::number(females[r]));
    }
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(g.textMatrix(r + 1, 1), QString::number(males[r])) << "row " << r + 1;
        EXPECT_EQ(g.textMatrix(r + 1, 2), QString::number(females[r])) << "row " << r + 1;
    }

    // An F2 edit abandoned with Esc leaves the figure; Delete empties a cell, typed again.
    typing::clickCell(tool->flexSourceGrid(), 2, 1);
    typing::press(Qt::Key_F2);
    typing::typeText(QStringLiteral("1"));
    typing::press(Qt::Key_Escape);
    EXPECT_EQ(g.textMatrix(2, 1), QString::number(males[1]));
    typing::clickCell(tool->flexSourceGrid(), 4, 2);
    typing::press(Qt::Key_Delete);
    EXPECT_EQ(g.textMatrix(4, 2), "");
    typing::typeText(QString::number(females[3]));
    typing::press(Qt::Key_Return);
    EXPECT_EQ(g.textMatrix(4, 2), QString::number(females[3]));

    typing::click(typing::buttonNamed(tool, QStringLiteral("&Show Chart")));
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    auto *p = typing::openWindow<frmPopPrymd>(QStringLiteral("frmPopPrymd"));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->scene().maleBars.size(), 7u);
    ASSERT_EQ(p->scene().femaleBars.size(), 7u);
    // The bars are as long as the figures, on one scale.
    for (int r = 1; r < 7; ++r) {
        EXPECT_NEAR(p->scene().maleBars[size_t(r)].rect.width() / p->scene().maleBars[0].rect.width(),
                    double(males[r]) / males[0], 1e-3)
            << r;
        EXPECT_NEAR(p->scene().femaleBars[size_t(r)].rect.width() / p->scene().femaleBars[0].rect.width(),
                    double(females[r]) / females[0], 1e-3)
            << r;
    }
    EXPECT_EQ(p->scene().ageLabels.back().text, "30");
}
