// The sequelae sheet typed through on the demo study: the first cause with sequelae reached with Next, its first
// sequela's figures typed with Enter, one undone with Esc while the window stays up, Backspace, Delete and the F2
// box; Tab out of a rate box; Add Records. Then what DatADWSqla holds.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include "workbench/EpiPage.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(InputsEpidemiologyBySequelaTyping, TypesASequelaUndoesOneAndAddsTheRecords,
                  "Inputs: Epidemiology By Sequela")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    QString cause, sequela, asg1, asg2, kept;
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        for (int n = 0; n < 50 && !epi->ChkSqleOvrd->isEnabled() && epi->cmdNext->isEnabled(); ++n)
            typing::click(epi->cmdNext);
        ASSERT_TRUE(epi->ChkSqleOvrd->isEnabled()) << "a cause of the demo study has sequelae";
        cause = epi->shownCause();
        inputstyping::clickTab(epi->EpiTab, 1);
        sequela = epi->shownSequela();
        ASSERT_FALSE(sequela.isEmpty());
        grid::FlexGrid &grid = *epi->grdSqle;
        const grid::FlexGridModel &g = grid.model();
        ASSERT_GT(g.rows(), 2);
        asg1 = g.textMatrix(1, 0);
        asg2 = g.textMatrix(2, 0);

        // Enter goes down the column: the next figure of the row is clicked.
        typing::clickCell(grid, 1, 1);
        typing::typeText(QStringLiteral("0.02"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.row(), 2);
        typing::clickCell(grid, 1, 2);
        typing::typeText(QStringLiteral("0.0055"));
        typing::press(Qt::Key_Backspace);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(1, 2), "0.005");
        kept = g.textMatrix(1, 3);
        typing::clickCell(grid, 1, 3);
        typing::typeText(QStringLiteral("44"));
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible()) << "Esc in a cell being typed closed the window";
        EXPECT_EQ(g.textMatrix(1, 3), kept);
        typing::clickCell(grid, 2, 4);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(2, 4), "");
        typing::press(Qt::Key_F2);
        typing::typeText(QStringLiteral("1.5"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(2, 4), "1.5");
        typing::click(epi->txtSQIncRate);
        typing::press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), epi->txtSQIncRate);

        typing::click(epi->cmdSqAdd);
        typing::settle();
        grid.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    auto one = [&](const QString &field, const QString &asg) {
        const auto r = p.rows(QStringLiteral("SELECT %1 FROM DatADWSqla WHERE BPUID = 'B01' AND YEAR = 2021 AND COBCd "
                                             "= '%2' AND SqlaCd = '%3' AND ASG = '%4'")
                                  .arg(field, cause, sequela, asg));
        return r.empty() ? QStringLiteral("<none>") : r[0][0];
    };
    EXPECT_EQ(one(QStringLiteral("i"), asg1), "0.02");
    EXPECT_EQ(one(QStringLiteral("P"), asg1), "0.005");
    EXPECT_EQ(one(QStringLiteral("DURN"), asg2), "1.5");
}
