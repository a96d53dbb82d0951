// The YLL calculator typed through: starting ages typed down the age grid with Enter (a stray digit taken back
// with Backspace, an overwrite undone with Esc, an overwrite that would make the list go down refused, a row
// removed with Delete), Build Age Intervals, Input Data, an age at death and deaths typed into the sheet (the
// deaths through the F2 editor), a DAP set chosen with a click, Compute; then the YLL row and the ages kept for
// the next opening of the window.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "calculators/frmYLLCal.h"
#include "platform/grid/FlexGrid.h"
#include "platform/value/Runtime.h"
#include <QPushButton>

using namespace vorn;

namespace {

QStringList ages(const grid::FlexGridModel &g)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r)
        if (!g.textMatrix(r, 0).isEmpty())
            out << g.textMatrix(r, 0);
    return out;
}

} // namespace

TYPED_WINDOW_TEST(YllCalculatorTyping, TypesAgesAndFiguresRefusesAListThatGoesDownAndComputes, "YLL/YLD Calculator")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("YLL Calculator")}));
    auto *f = typing::openWindow<frmYLLCal>(QStringLiteral("frmYLLCal"));
    ASSERT_NE(f, nullptr);
    grid::FlexGrid &ageGrid = *f->AgeDef;
    grid::FlexGridModel &a = ageGrid.model();

    typing::clickCell(ageGrid, 0, 0);
    typing::typeText(QStringLiteral("0"));
    typing::press(Qt::Key_Return);
    typing::typeText(QStringLiteral("16"));
    typing::press(Qt::Key_Backspace);
    typing::typeText(QStringLiteral("5"));
    typing::press(Qt::Key_Return);
    typing::typeText(QStringLiteral("60"));
    typing::press(Qt::Key_Return);
    typing::typeText(QStringLiteral("80"));
    typing::press(Qt::Key_Return);
    EXPECT_EQ(ages(a), (QStringList{"0", "15", "60", "80"}));

    // Typing over 15 and pressing Esc gives it back; 70 over it would put it above 60: Enter refuses it and stays
    // on the cell, Esc gives 15 back.
    typing::clickCell(ageGrid, 1, 0);
    typing::typeText(QStringLiteral("2"));
    typing::press(Qt::Key_Escape);
    EXPECT_EQ(a.textMatrix(1, 0), "15");
    EXPECT_TRUE(f->isVisible());
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("less than the one below it (60)"));
    typing::clickCell(ageGrid, 1, 0);
    typing::typeText(QStringLiteral("70"));
    typing::press(Qt::Key_Return);
    EXPECT_EQ(a.row(), 1);
    EXPECT_EQ(run.ui.prompter.texts().size(), 1);
    typing::press(Qt::Key_Escape);
    EXPECT_EQ(a.textMatrix(1, 0), "15");
    EXPECT_TRUE(f->isVisible()) << "Esc took the edit back and left the window open";
    run.ui.prompter.reset();
    // Delete removes the age 80.
    typing::clickCell(ageGrid, 3, 0);
    typing::press(Qt::Key_Delete);
    EXPECT_EQ(ages(a), (QStringList{"0", "15", "60"}));

    typing::click(f->ID_BUILD);
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    grid::FlexGrid &sheet = *f->flexData;
    grid::FlexGridModel &d = sheet.model();
    ASSERT_EQ(d.cols(), 7);
    EXPECT_EQ(d.textMatrix(0, 2), "F15-59");
    const int m1559 = typing::columnOf(d, QStringLiteral("M15-59"));
    ASSERT_GT(m1559, 0);
    typing::click(f->CmdInputData);

    // The age at death typed with Enter, the deaths through the F2 editor.
    typing::typeCell(sheet, 1, m1559, QStringLiteral("30.5"));
    EXPECT_EQ(d.textMatrix(1, m1559), "30.5");
    typing::clickCell(sheet, 2, m1559);
    typing::press(Qt::Key_F2);
    typing::typeText(QStringLiteral("4"));
    typing::press(Qt::Key_Return);
    typing::settle();
    EXPECT_EQ(d.textMatrix(2, m1559), "4");

    // The built-in set (0.03, 1) chosen with a click on its Select cell; Tab leaves the grid; Compute.
    grid::FlexGrid &dap = *f->flexBuiltInDAP;
    typing::clickCell(dap, 2, 5);
    EXPECT_EQ(dap.model().textMatrix(2, 5), "True");
    typing::press(Qt::Key_Tab);
    typing::click(f->ID_COMPUTE_YLL);
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    ASSERT_GE(d.rows(), 4);
    EXPECT_EQ(d.textMatrix(3, 0), "YLL[0.03,1]");
    // Four deaths at 30.5 lose some decades of discounted, age-weighted life; the other groups lose none.
    const double yll = vb::Val(d.textMatrix(3, m1559));
    EXPECT_GT(yll, 4 * 20.0);
    EXPECT_LT(yll, 4 * 50.0);
    EXPECT_EQ(d.textMatrix(3, typing::columnOf(d, QStringLiteral("F0-14"))), "0");

    // The ages built are those the window shows the next time it opens.
    run.ui.prompter.answerMsg(ui::vbYes);
    f->close();
    typing::settle();
    run.ui.prompter.reset();
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("YLL Calculator")}));
    auto *again = typing::openWindow<frmYLLCal>(QStringLiteral("frmYLLCal"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ages(again->AgeDef->model()), (QStringList{"0", "15", "60"}));
}
