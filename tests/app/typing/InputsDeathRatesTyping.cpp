// The death-rate sheet typed through on the demo study: a small stored rate shows in plain decimals and one
// Backspace on it is undone by Esc (the window stays); rates typed with Enter, Backspace, Delete and the F2 box;
// Tab out of the denominator; Confirm over the stored rows; Esc then closes the window.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(InputsDeathRatesTyping, ShowsSmallRatesPlainTypesRatesAndConfirms, "Inputs: Death Rates")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.db().execute(QStringLiteral("UPDATE DatASDR SET M = 3.31906859256667E-05 WHERE BPUID = 'B01' AND YEAR = 2021 "
                                  "AND Bai = 0"));
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        inputstyping::clickTab(in.demogPage->DemogphSubtab, 1);
        grid::FlexGrid &asdr = *in.demogPage->msflgASDR;
        const grid::FlexGridModel &g = asdr.model();
        ASSERT_GT(g.rows(), 5);
        EXPECT_EQ(g.textMatrix(g.rows() - 1, 1), "w");
        EXPECT_EQ(g.textMatrix(1, 2), "0.0000331906859256667");
        for (int r = 1; r < g.rows(); ++r)
            for (int c = 2; c <= 4; ++c)
                EXPECT_FALSE(g.textMatrix(r, c).contains(QLatin1Char('E'))) << r << "," << c;

        // One Backspace on the stored rate, then Esc: the rate as stored, the window still up.
        typing::clickCell(asdr, 1, 2);
        typing::press(Qt::Key_Backspace);
        EXPECT_EQ(g.textMatrix(1, 2), "0.000033190685925666");
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible()) << "Esc in a cell being typed closed the window";
        EXPECT_EQ(g.textMatrix(1, 2), "0.0000331906859256667");

        // Rates typed over the stored ones, Enter moving from Male to Female.
        typing::clickCell(asdr, 2, 2);
        typing::typeText(QStringLiteral("0.05"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.row(), 3) << "Enter goes down the column";
        EXPECT_EQ(g.col(), 2);
        typing::clickCell(asdr, 2, 3);
        typing::typeText(QStringLiteral("0.025"));
        typing::press(Qt::Key_Return);
        typing::clickCell(asdr, 3, 2);
        typing::typeText(QStringLiteral("0.0123"));
        typing::press(Qt::Key_Backspace);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(3, 2), "0.012");
        typing::clickCell(asdr, 4, 3);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(4, 3), "");
        typing::press(Qt::Key_F2);
        ASSERT_TRUE(in.txtGrid->isVisible());
        typing::typeText(QStringLiteral("0.04"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(4, 3), "0.04");

        typing::click(in.demogPage->txtDmntr);
        typing::press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), in.demogPage->txtDmntr);

        p.prompts().answerMsg(ui::vbYes, QStringLiteral("There is data present in the destination table"));
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("successfully stored in the DatASDR Table"));
        typing::click(in.demogPage->cmdASDRConfm);
        typing::settle();
        asdr.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();

    const std::vector<QStringList> stored = p.rows(
        QStringLiteral("SELECT Bai, M, F FROM DatASDR WHERE BPUID = 'B01' AND YEAR = 2021 AND Bai IN (0, 1, 5, 10) "
                       "ORDER BY Bai"));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), 3.31906859256667E-05);
    EXPECT_EQ(stored[1][1], "0.05");
    EXPECT_EQ(stored[1][2], "0.025");
    EXPECT_EQ(stored[2][1], "0.012");
    EXPECT_EQ(stored[3][2], "0.04");
}
