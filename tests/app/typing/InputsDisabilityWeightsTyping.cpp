// The disability-weight sheet typed through on the demo study: weights typed with Enter, one undone with Esc
// while the window stays up, Backspace, Delete and the F2 box; Tab out of the grid; Update. Then the stored rows.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include "workbench/DwtPage.h"
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

using namespace vorn;

// Three cells of row 1 carry the test: column 2 ends at 0.4 after being typed, emptied and
// refilled, column 3 ends at 0.25 and column 4 must stay as it was. Columns 2 and 3 are looked up
// in the database afterwards, column 4 is checked on the grid alone.
TYPED_WINDOW_TEST(InputsDisabilityWeightsTyping, TypesWeightsUndoesOneAndStores, "Inputs: Disability Weights")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    // Declared outside the lambda because the queries after the window has closed still need the
    // code and the column headings.
    QString code, asg1, asg2, kept;
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        DwtPage *dwt = inputstyping::showWeights(in);
        ASSERT_NE(dwt, nullptr);
        grid::FlexGrid &grid = *dwt->MSFlgDWT;
        const grid::FlexGridModel &g = grid.model();
        ASSERT_GT(g.rows(), 1);
        ASSERT_GT(g.cols(), 3);
        code = g.textMatrix(1, 0);
        asg1 = g.textMatrix(0, 2);
        asg2 = g.textMatrix(0, 3);

        typing::clickCell(grid, 1, 2);
        typing::typeText(QStringLiteral("0.45"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.col(), 2) << "Enter moves down the same column";
        // With a single data row there is nothing below, so Enter is expected to leave the cursor
        // on row 1.
        EXPECT_EQ(g.row(), g.rows() > 2 ? 2 : 1);
        typing::clickCell(grid, 1, 3);
        typing::typeText(QStringLiteral("0.255"));
        // Backspace comes before Enter, so it takes one character off the text being typed: 0.255
        // becomes 0.25.
        typing::press(Qt::Key_Backspace);
        EXPECT_EQ(g.textMatrix(1, 3), "0.25");
        typing::press(Qt::Key_Return);
        // Read before any key is typed, so that Esc can be checked against the cell's own earlier
        // text, whatever the study holds.
        kept = g.textMatrix(1, 4);
        typing::clickCell(grid, 1, 4);
        typing::typeText(QStringLiteral("0.9"));
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible()) << "Esc in a cell being typed closed the window";
        EXPECT_EQ(g.textMatrix(1, 4), kept);
        typing::clickCell(grid, 1, 2);
        // Emptying the cell first means the F2 box has no old text to mix with the 0.4 typed into
        // it.
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(1, 2), "");
        typing::press(Qt::Key_F2);
        typing::typeText(QStringLiteral("0.4"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(1, 2), "0.4");
        typing::press(Qt::Key_Tab);

        // The answer has to be queued before the click that raises the box.
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("successfully updated in the datdwt"));
        typing::click(dwt->CmdUpdateDwt);
        typing::settle();
        grid.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    auto weight = [&](const QString &asg) {
        const auto r = p.rows(QStringLiteral("SELECT Dwt FROM DatDwt WHERE BDSId = 'DEMO' AND YEAR = 2021 AND COBCd = "
                                             "'%1' AND ASG = '%2'")
                                  .arg(code, asg));
        return r.empty() ? QStringLiteral("<none>") : r[0][0];
    };
    EXPECT_NEAR(weight(asg1).toDouble(), 0.4, 1e-6);
    EXPECT_NEAR(weight(asg2).toDouble(), 0.25, 1e-6);
}

// Weights typed and not stored, then the window closed: the question to store them has No as its default, so Esc
// then Enter drops them as Esc meant; nothing is stored.
TYPED_WINDOW_TEST(InputsDisabilityWeightsTyping, TheQuestionOnClosingDefaultsToKeepingNothing,
                  "Inputs: Disability Weights")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    QString code, asg;
    p.open([&](NewFrmInputs &in) {
        DwtPage *dwt = inputstyping::showWeights(in);
        ASSERT_NE(dwt, nullptr);
        grid::FlexGrid &grid = *dwt->MSFlgDWT;
        code = grid.model().textMatrix(1, 0);
        asg = grid.model().textMatrix(0, 2);
        typing::clickCell(grid, 1, 2);
        typing::typeText(QStringLiteral("0.45"));
        typing::press(Qt::Key_Return);
        // The script itself answers No, so the default button has to be checked separately from
        // the recorded box.
        p.prompts().answerMsg(ui::vbNo, QStringLiteral("Store them in the database now?"));
        grid.setFocus();
        // Enter has already ended the cell edit, so this Esc goes to closing the window and not to
        // undoing the weight.
        typing::press(Qt::Key_Escape);
        typing::settle();
    });
    const auto &boxes = p.prompts().boxes();
    const auto store = std::find_if(boxes.begin(), boxes.end(), [](const auto &b) {
        return b.text.contains(QStringLiteral("Store them in the database now?"));
    });
    ASSERT_NE(store, boxes.end()) << p.prompts().texts().join('\n').toStdString();
    EXPECT_EQ(store->defaultButton, ui::vbDefaultButton2) << "No is the default";
    // A row holding another weight may exist; only 0.45 in this cell fails the check.
    EXPECT_TRUE(p.rows(QStringLiteral("SELECT Dwt FROM DatDwt WHERE BDSId = 'DEMO' AND YEAR = 2021 AND COBCd = '%1' "
                                      "AND ASG = '%2' AND Dwt = 0.45")
                           .arg(code, asg))
                    .empty());
}
