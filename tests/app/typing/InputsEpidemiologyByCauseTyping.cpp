// The By Cause sheet typed through on the demo study: long stored numbers show whole; a new Age at Onset typed
// and undone with Esc keeps the stored one and the window up; figures typed with Enter, Backspace, Delete and the
// F2 box; Tab out of a rate box; Add Records. Then what the table holds.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include "platform/grid/GridFit.h"
#include "workbench/EpiPage.h"
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(InputsEpidemiologyByCauseTyping, ShowsNumbersWholeUndoesOneAndAddsTheRecords,
                  "Inputs: Epidemiology By Cause")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    QString cause, asg1, asg2, asg3, onset;
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        grid::FlexGrid &grid = *epi->flex1;
        const grid::FlexGridModel &g = grid.model();
        // On to the first cause with stored figures.
        for (int n = 0; n < 50 && g.textMatrix(1, 3).isEmpty() && epi->cmdNext->isEnabled(); ++n)
            typing::click(epi->cmdNext);
        cause = epi->shownCause();
        ASSERT_FALSE(cause.isEmpty());
        ASSERT_GT(g.rows(), 3);
        asg1 = g.textMatrix(1, 0);
        asg2 = g.textMatrix(2, 0);
        asg3 = g.textMatrix(3, 0);
        for (int r = 1; r < g.rows(); ++r)
            for (int c = 1; c < g.cols(); ++c) {
                const QString t = g.textMatrix(r, c);
                EXPECT_LE(grid::textWidthTwips(grid, t), g.colWidth(c)) << "cut: " << t.toStdString();
                EXPECT_FALSE(t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) << t.toStdString();
            }

        // Esc after typing over the Age at Onset: the stored figure back, no question, the window up.
        onset = g.textMatrix(1, 3);
        ASSERT_FALSE(onset.isEmpty());
        typing::clickCell(grid, 1, 3);
        typing::typeText(QStringLiteral("7"));
        EXPECT_EQ(g.textMatrix(1, 3), "7");
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible()) << "Esc in a cell being typed closed the window";
        EXPECT_EQ(g.textMatrix(1, 3), onset);

        // Enter goes down the column: the next figure of the row is clicked.
        typing::clickCell(grid, 2, 1);
        typing::typeText(QStringLiteral("0.5"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.row(), 3);
        EXPECT_EQ(g.col(), 1);
        typing::clickCell(grid, 2, 2);
        typing::typeText(QStringLiteral("0.0123"));
        typing::press(Qt::Key_Backspace);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(2, 2), "0.012");
        typing::clickCell(grid, 3, 4);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(3, 4), "");
        typing::press(Qt::Key_F2);
        ASSERT_NE(nullptr, QApplication::focusWidget());
        typing::typeText(QStringLiteral("3.5"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(3, 4), "3.5");

        typing::click(epi->txtIncRate);
        typing::press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), epi->txtIncRate);

        typing::click(epi->cmdAdd);
        typing::settle();
        grid.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    auto one = [&](const QString &field, const QString &asg) {
        const auto r = p.rows(QStringLiteral("SELECT %1 FROM DatADW WHERE BPUID = 'B01' AND YEAR = 2021 AND COBCd = "
                                             "'%2' AND ASG = '%3'")
                                  .arg(field, cause, asg));
        return r.empty() ? QStringLiteral("<none>") : r[0][0];
    };
    EXPECT_NEAR(one(QStringLiteral("ago"), asg1).toDouble(), onset.toDouble(), 1e-5);
    EXPECT_EQ(one(QStringLiteral("i"), asg2), "0.5");
    EXPECT_EQ(one(QStringLiteral("P"), asg2), "0.012");
    EXPECT_EQ(one(QStringLiteral("DURN"), asg3), "3.5");
}
