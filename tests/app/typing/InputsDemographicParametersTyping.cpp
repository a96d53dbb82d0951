// The demographic-parameter sheet typed through on the demo study: a growth rate out of range refused, then one
// typed with Enter moving on to the infant mortality; Esc undoing a rate being typed with the window up; Backspace
// and the F2 box; Confirm's update question; Esc then closes. Then the stored row.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(InputsDemographicParametersTyping, TypesTheRatesUndoesOneAndConfirms,
                  "Inputs: Demographic Parameters")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        inputstyping::clickTab(in.demogPage->DemogphSubtab, 2);
        grid::FlexGrid &dp = *in.demogPage->msflgDP;
        const grid::FlexGridModel &g = dp.model();
        EXPECT_EQ(g.textMatrix(1, 0), "West");

        // A growth rate no population has is refused as it is typed, naming the cell and the growth-rate bound.
        typing::clickCell(dp, 1, 1);
        const QString pgr = g.textMatrix(1, 1);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("The cell PGR, row 1 takes a number from -0.1 to 0.1: 0.5 is "
                                                       "outside"));
        typing::typeText(QStringLiteral("0.5"));
        EXPECT_EQ(g.textMatrix(1, 1), pgr) << "the cell keeps its rate while 0.5 is shown";
        typing::press(Qt::Key_Escape); // the edit taken back; the window stays
        ASSERT_TRUE(in.isVisible());
        EXPECT_EQ(g.textMatrix(1, 1), pgr);
        typing::typeText(QStringLiteral("-0.005"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.col(), 1) << "Enter stays in the column";
        typing::clickCell(dp, 1, 2);
        typing::typeText(QStringLiteral("31.55"));
        typing::press(Qt::Key_Backspace);
        EXPECT_EQ(g.textMatrix(1, 2), "31.5");
        typing::clickCell(dp, 1, 1);
        typing::typeText(QStringLiteral("0.09"));
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible()) << "Esc in a cell being typed closed the window";
        EXPECT_EQ(g.textMatrix(1, 1), "-0.005");
        typing::clickCell(dp, 1, 2);
        typing::press(Qt::Key_F2);
        ASSERT_TRUE(in.txtGrid->isVisible());
        EXPECT_EQ(in.txtGrid->text(), "31.5") << "the box opens on the cell's text";
        typing::press(Qt::Key_A, Qt::ControlModifier);
        typing::typeText(QStringLiteral("30.25"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(1, 2), "30.25");

        p.prompts().answerMsg(ui::vbYes, QStringLiteral("Do you want to update the data"));
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("updated successfully"));
        typing::click(in.demogPage->cmdDPConfm);
        typing::settle();
        dp.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    EXPECT_EQ(p.rows(QStringLiteral("SELECT Cdmdl, PGR, IMR FROM DatDmgphyPrmtrs WHERE BPUID = 'B01' AND YEAR = 2021")),
              (std::vector<QStringList>{{"West", "-0.005", "30.25"}}));
}
