// The cause-of-death sheet typed through on the demo study: on a BPU with nothing stored Confirm waits for a
// value; proportions typed with Enter, Esc undoing one (the window stays), Backspace, Delete and the F2 box;
// Confirm with totals not 1. Then a BPU whose cause was confirmed with blank cells opens with no mismatch.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(InputsCauseOfDeathTyping, WaitsForAValueTypesProportionsAndTakesAPartlyFilledCause,
                  "Inputs: Cause of Death")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.db().execute(QStringLiteral("DELETE FROM DatCSM WHERE BPUID = 'B02' AND YEAR = 2021"));
    // B01's first cause as if confirmed with its male cells left blank.
    const QString partCause = p.rows(QStringLiteral("SELECT MIN(COBCd) FROM DatCSM WHERE BPUID = 'B01'"))[0][0];
    p.db().execute(QStringLiteral("DELETE FROM DatCSM WHERE BPUID = 'B01' AND YEAR = 2021 AND COBCd = ? AND ASG LIKE "
                                  "'M%'"),
                   {vb::Variant(partCause)});
    QString cause, label0, label1;
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        typing::doubleClickCell(*in.msflgBPU, 2, 0);
        typing::settle();
        ASSERT_EQ(in.context().bpuId, "B02");
        inputstyping::clickTab(in.SSTabInputs, 2);
        grid::FlexGrid &cod = *in.codPage->msflgCOD;
        const grid::FlexGridModel &g = cod.model();
        cause = g.textMatrix(1, 0);
        label0 = g.textMatrix(0, 2);
        label1 = g.textMatrix(0, 3);
        EXPECT_FALSE(in.codPage->cmdConfmCOD->isEnabled()) << "nothing to store on an empty sheet";

        typing::clickCell(cod, 1, 2);
        typing::typeText(QStringLiteral("0.5"));
        typing::press(Qt::Key_Return);
        EXPECT_TRUE(in.codPage->cmdConfmCOD->isEnabled());
        EXPECT_EQ(g.row(), 2) << "Enter goes down the column";
        typing::clickCell(cod, 1, 3);
        typing::typeText(QStringLiteral("0.25"));
        typing::press(Qt::Key_Backspace);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(1, 3), "0.2");
        typing::clickCell(cod, 2, 2);
        typing::typeText(QStringLiteral("0.3"));
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible()) << "Esc in a cell being typed closed the window";
        EXPECT_EQ(g.textMatrix(2, 2), "");
        typing::clickCell(cod, 1, 2);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(1, 2), "");
        typing::press(Qt::Key_F2);
        ASSERT_TRUE(in.txtGrid->isVisible());
        typing::typeText(QStringLiteral("0.4"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(1, 2), "0.4");

        p.prompts().answerMsg(ui::vbYes, QStringLiteral("The sum total for a particular age-sex group"));
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("successfully stored in the DatCSM Table"));
        typing::click(in.codPage->cmdConfmCOD);
        typing::settle();

        // B01: its partly filled cause is shown as stored, with no age-group question.
        inputstyping::clickTab(in.SSTabInputs, 0);
        inputstyping::chooseFirstBpu(in);
        ASSERT_EQ(in.context().bpuId, "B01");
        inputstyping::clickTab(in.SSTabInputs, 2);
        ASSERT_TRUE(in.isVisible());
        int row = 0;
        for (int r = 1; r < g.rows(); ++r)
            if (g.textMatrix(r, 0) == partCause)
                row = r;
        ASSERT_GT(row, 0);
        for (int c = 2; c < g.cols() - 2; ++c)
            EXPECT_EQ(g.textMatrix(0, c).startsWith(QLatin1Char('M')), g.textMatrix(row, c).isEmpty())
                << g.textMatrix(0, c).toStdString();
        cod.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    EXPECT_EQ(p.rows(QStringLiteral("SELECT COBCd, ASG, CSMP FROM DatCSM WHERE BPUID = 'B02' AND YEAR = 2021 ORDER "
                                    "BY ASG")),
              (std::vector<QStringList>{{cause, label0, "0.4"}, {cause, label1, "0.2"}}));
}
