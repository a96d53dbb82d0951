// A refused key never leaves another figure behind: on the demo study's sheets, values typed with a comma (as on a
// German or French desktop) or past a bound are refused, the cell keeps its stored text whichever way it is left
// (a click on another cell, Tab, Enter, the Confirm button by its Alt key) and Confirm stores only what was typed.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

namespace {

const QString kPoint = QStringLiteral("The decimal is typed with a point");

} // namespace

TYPED_WINDOW_TEST(RefusedKeyTyping, ACommaTypedInARateStoresNothingButWhatWasTyped, "Inputs: Death Rates")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    QStringList was; // the stored males' rates of the rows typed over, as shown
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        inputstyping::clickTab(in.demogPage->DemogphSubtab, 1);
        grid::FlexGrid &asdr = *in.demogPage->msflgASDR;
        const grid::FlexGridModel &g = asdr.model();
        ASSERT_GT(g.rows(), 6);
        for (int r = 1; r <= 5; ++r)
            was << g.textMatrix(r, 2);

        // "0,0005" over a stored rate: the comma is refused once, saying what the cell keeps; nothing reads "0".
        typing::clickCell(asdr, 2, 2);
        p.prompts().answerMsg(ui::vbOK, kPoint);
        typing::typeText(QStringLiteral("0,0005"));
        EXPECT_EQ(g.textMatrix(2, 2), was[1]) << "a prefix of what was typed is in the cell";
        EXPECT_TRUE(asdr.hasOpenEdit()) << "the edit stays open after the refusal";
        EXPECT_TRUE(p.prompts().texts().last().contains(QStringLiteral("keeps ") + was[1].trimmed()))
            << p.prompts().texts().last().toStdString();
        typing::clickCell(asdr, 5, 3); // a click elsewhere keeps the stored rate
        EXPECT_EQ(g.textMatrix(2, 2), was[1]);

        // "0,298" left by Tab: the stored rate stays.
        typing::clickCell(asdr, 3, 2);
        p.prompts().answerMsg(ui::vbOK, kPoint);
        typing::typeText(QStringLiteral("0,298"));
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(g.textMatrix(3, 2), was[2]);

        // "0,05" then Enter: refused again, the edit stays open; mended with Backspace it is taken as typed.
        typing::clickCell(asdr, 4, 2);
        p.prompts().answerMsg(ui::vbOK, kPoint);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("Male: \"0,05\""));
        typing::typeText(QStringLiteral("0,05"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.row(), 4) << "Enter on a refused value moved on";
        EXPECT_EQ(g.textMatrix(4, 2), was[3]);
        for (int i = 0; i < 3; ++i)
            typing::press(Qt::Key_Backspace);
        typing::typeText(QStringLiteral(".05"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(4, 2), "0.05");

        // Confirm by its Alt key straight from a refused edit: it stores the rate from before the edit.
        typing::clickCell(asdr, 5, 2);
        p.prompts().answerMsg(ui::vbOK, kPoint);
        typing::typeText(QStringLiteral("0,1"));
        p.prompts().answerMsg(ui::vbYes, QStringLiteral("There is data present in the destination table"));
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("successfully stored in the DatASDR Table"));
        typing::press(Qt::Key_C, Qt::AltModifier);
        typing::settle();
        EXPECT_FALSE(asdr.hasOpenEdit());
        EXPECT_EQ(g.textMatrix(5, 2), was[4]);
        asdr.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();

    const std::vector<QStringList> stored = p.rows(QStringLiteral(
        "SELECT Bai, M FROM DatASDR WHERE BPUID = 'B01' AND YEAR = 2021 AND Bai IN (1, 5, 10, 15) ORDER BY Bai"));
    ASSERT_EQ(stored.size(), 4u);
    ASSERT_EQ(was.size(), 5);
    // As shown, to the digits shown: what was stored before, never 0.
    EXPECT_NEAR(stored[0][1].toDouble(), was[1].toDouble(), 1e-15) << "0,0005 stored as 0";
    EXPECT_NEAR(stored[1][1].toDouble(), was[2].toDouble(), 1e-15) << "0,298 stored as 0";
    EXPECT_EQ(stored[2][1], "0.05");
    EXPECT_NEAR(stored[3][1].toDouble(), was[4].toDouble(), 1e-15) << "0,1 stored as 0 by Alt+C";
}

// Counts in thousands: a count past what its age group holds once multiplied is refused at Enter, not first at
// Confirm, saying the multiplier; one past the column's end says it too; both leave the stored count.
TYPED_WINDOW_TEST(RefusedKeyTyping, ACountPastItsGroupOnceMultipliedIsRefusedAtEnter, "Inputs: Population")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    QString was1, was2;
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        grid::FlexGrid &pop = *in.demogPage->msflgPop;
        const grid::FlexGridModel &g = pop.model();
        ASSERT_GT(g.rows(), 3);
        ASSERT_EQ(g.textMatrix(1, 0).trimmed(), "0");
        was1 = g.textMatrix(1, 2);
        was2 = g.textMatrix(2, 2);
        typing::retype(in.demogPage->txtMul, QStringLiteral("1000"));
        typing::press(Qt::Key_Tab);

        // 20000 at age 0 stands for 20 million people of one sex in one year of age.
        typing::clickCell(pop, 1, 2);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("20000 times the multiplier 1000"));
        typing::typeText(QStringLiteral("20000"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.row(), 1) << "Enter took a count its group cannot hold";
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("keeps ") + was1.trimmed());
        typing::clickCell(pop, 3, 3);
        EXPECT_EQ(g.textMatrix(1, 2), was1);

        // Past the column's end: its words say the multiplier, not a bare fraction of a person.
        typing::clickCell(pop, 2, 2);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("The multiplier is 1000"));
        typing::typeText(QStringLiteral("2000000"));
        typing::clickCell(pop, 3, 3);
        EXPECT_EQ(g.textMatrix(2, 2), was2) << "200000 was never typed";
        pop.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
}
