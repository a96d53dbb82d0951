// The calculator grids' editing rules on the grid model: starting ages, figures in the data grids, the custom DAP
// row and the choice of a set.
#include "CalcTestSupport.h"
#include "ScriptedUi.h"
#include "calculators/CalcAgeDefs.h"
#include "calculators/CalcDap.h"
#include "calculators/CalcDataGrid.h"
#include <QObject>
#include <gtest/gtest.h>

using namespace vorn;
using namespace calctest;

namespace {

void type(grid::FlexGridModel &g, const char *keys)
{
    for (const char *k = keys; *k; ++k)
        g.userKeyPress(*k);
}

// A grid wired to an editor as the windows wire theirs.
template <class Editor> void wire(grid::FlexGridModel &g, Editor &e)
{
    QObject::connect(&g, &grid::FlexGridModel::enterCell, [&e] { e.EnterCell(); });
    QObject::connect(&g, &grid::FlexGridModel::leaveCell, [&e] { e.LeaveCell(); });
    QObject::connect(&g, &grid::FlexGridModel::keyPress, [&e](int &k) { e.KeyPress(k); });
}

} // namespace

TEST(CalcGrids, StartingAgesRiseAndStayAtMost1000AndAWrongOneIsTold)
{
    vorntest::ScriptedUi ui;
    grid::FlexGridModel g;
    g.setCols(1);
    g.setRows(2);
    g.setFixedCols(0);
    g.setFixedRows(1); // the DALY window's grids: a header row
    ui::PrompterNotices shown;
    CalcAgeGridEditor e(g, 1, &shown);
    wire(g, e);
    g.setRow(1);
    g.setCol(0);
    type(g, "15\r");
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.rows(), 3) << "Enter on the last row appends one";
    ui.prompter.answerMsg(ui::vbOK, "greater than the one above");
    type(g, "5\r");
    EXPECT_EQ(g.textMatrix(2, 0), "");
    EXPECT_EQ(g.row(), 2) << "the cursor stays on the refused age";
    ui.prompter.answerMsg(ui::vbOK, "above 1000");
    type(g, "1001\r");
    EXPECT_EQ(g.textMatrix(2, 0), "");
    type(g, "1000.\r"); // the point is no part of an age
    EXPECT_EQ(g.textMatrix(2, 0), "1000");
    EXPECT_EQ(g.row(), 3);
    // Typing over a filled cell replaces it; Escape gives it back.
    g.setRow(1);
    type(g, "2");
    EXPECT_EQ(g.textMatrix(1, 0), "2");
    g.userKeyPress(ui::key::Escape);
    EXPECT_EQ(g.textMatrix(1, 0), "15");
    // Delete removes a later row, and only empties the first one.
    g.setRow(2);
    int del = ui::key::Delete;
    e.KeyDown(del);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(2, 0), "");
    g.setRow(1);
    e.KeyDown(del);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(1, 0), "");
    // A value left below an empty row goes, with a word why.
    g.setRow(2);
    type(g, "30");
    ui.prompter.answerMsg(ui::vbOK, "the row above is empty");
    g.setRow(1);
    EXPECT_EQ(g.textMatrix(2, 0), "");
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}

// Typing over a row never makes the list go down: the age it held comes back, with a word why. Build names the row
// of a list that would run backwards (groups such as F60-44) or has a hole.
TEST(CalcGrids, TypingOverAnAgeNeverMakesTheListGoDownAndBuildNamesTheRowThatWould)
{
    vorntest::ScriptedUi ui;
    grid::FlexGridModel g;
    g.setCols(1);
    g.setRows(4);
    g.setFixedCols(0);
    g.setFixedRows(1);
    for (int r = 1; r <= 3; ++r)
        g.setTextMatrix(r, 0, QString::number((r - 1) * 30)); // 0, 30, 60
    ui::PrompterNotices shown;
    CalcAgeGridEditor e(g, 1, &shown);
    wire(g, e);
    g.setCol(0);
    g.setRow(2);
    ui.prompter.answerMsg(ui::vbOK, "less than the one below it (60)");
    type(g, "70\r");
    EXPECT_EQ(g.textMatrix(2, 0), "30");
    EXPECT_EQ(g.row(), 2);
    EXPECT_TRUE(ui.prompter.unexpected().empty());

    const struct {
        QStringList ages;
        const char *problem; // the start of the message; "" when the list builds
    } cases[] = {
        {{"0", "30", "60", ""}, ""},
        {{"0", "70", "60", ""}, "the starting age in row 3 (60) is not greater than the one in row 2 (70)"},
        {{"0", "", "60", ""}, "row 2 is empty between starting ages"},
        {{"0", "30", "1001", ""}, "the starting age in row 3 (1001) is above 1000"},
    };
    g.setRows(5);
    for (const auto &c : cases) {
        for (int r = 0; r < c.ages.size(); ++r)
            g.setTextMatrix(r + 1, 0, c.ages[r]);
        EXPECT_EQ(ageListProblem(g, 1).left(int(strlen(c.problem))), QString::fromLatin1(c.problem))
            << c.ages.join(',').toStdString();
        EXPECT_EQ(ageListProblem(g, 1).isEmpty(), *c.problem == 0);
    }
    EXPECT_TRUE(ageListProblem(g, 1, "YLL").startsWith("YLL starting ages: "));
}

TEST(CalcGrids, DataGridsTakeOneDecimalPointAndNeverLoseARow)
{
    vorntest::ScriptedUi ui;
    struct Window {
        bool replace;
        const char *afterTyping3; // a cell holding 12, then "3"
        const char *invalid;
    };
    for (const Window w : {Window{true, "3", "Not a valid Entry"}, Window{false, "123", "Not a Valid Entry"}}) {
        grid::FlexGridModel g;
        layOut(g, labelsOf({"0", "5"}), {"Age at Death", "Deaths"});
        int pending = 0;
        bool entering = true;
        ui::PrompterNotices shown;
        CalcDataGridEditor e(g, pending, w.replace, QString::fromLatin1(w.invalid), &shown);
        e.checking = [&] { return entering; };
        wire(g, e);
        g.setTextMatrix(2, 1, "12");
        g.setRow(2);
        g.setCol(1);
        type(g, "3");
        EXPECT_EQ(g.textMatrix(2, 1), w.afterTyping3);
        g.setTextMatrix(2, 1, "1.2");
        type(g, ".3.");
        EXPECT_EQ(g.textMatrix(2, 1), "1.23") << "a second point is refused";
        ui.prompter.answerMsg(ui::vbOK, w.invalid);
        type(g, "x");
        EXPECT_EQ(g.textMatrix(2, 1), "1.23") << "a wrong key costs no typed figure";

        // Delete on a whole-row selection empties the cells; the input rows stay where the readers look.
        g.setRow(2);
        g.setCol(1);
        g.setColSel(g.cols() - 1);
        int del = ui::key::Delete;
        e.KeyDown(del);
        EXPECT_EQ(g.rows(), 3);
        EXPECT_EQ(g.textMatrix(2, 0), "Deaths");
        EXPECT_EQ(g.textMatrix(2, 1), "");

        // The age row while entering data: one rule, the group's last year included.
        const int m04 = columnOf(g, "M0-4");
        g.setRow(1);
        g.setCol(m04);
        type(g, "4.5");
        g.setCol(m04 == 1 ? 2 : 1);
        EXPECT_EQ(g.textMatrix(1, m04), "4.5");
        g.setCol(m04);
        g.setText(QString());
        type(g, "5");
        ui.prompter.answerMsg(ui::vbOK, "Not a valid entry");
        g.setCol(m04 == 1 ? 2 : 1);
        EXPECT_EQ(g.textMatrix(1, m04), "");
        EXPECT_EQ(g.col(), m04) << "the cursor comes back to the column";
        EXPECT_EQ(pending, 0);
    }
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}

TEST(CalcGrids, TheCustomDapRowIsTypedAndAChoiceNeedsRAndK)
{
    vorntest::ScriptedUi ui;
    grid::FlexGridModel g;
    fillCalcDapGrid(g, false);
    int pending = 0;
    ui::PrompterNotices shown;
    CalcDapEditor e(g, pending, false, &shown);
    int closeRequests = 0;
    e.requestClose = [&] { ++closeRequests; };
    wire(g, e);
    QObject::connect(&g, &grid::FlexGridModel::click, [&e] { e.Click(); });

    EXPECT_EQ(g.textMatrix(2, 0), "Built In 1");
    EXPECT_EQ(g.textMatrix(2, 4), "0.1658");
    // The built-in rows cannot be typed into.
    g.setRow(2);
    g.setCol(1);
    type(g, "9");
    EXPECT_EQ(g.textMatrix(2, 1), "0.03");
    // r typed over, extended, given back.
    g.setTextMatrix(5, 1, "0.05");
    g.setRow(5);
    g.setCol(1);
    type(g, "3");
    EXPECT_EQ(g.textMatrix(5, 1), "3");
    type(g, "3");
    EXPECT_EQ(g.textMatrix(5, 1), "33");
    g.userKeyPress(ui::key::Escape);
    EXPECT_EQ(g.textMatrix(5, 1), "0.05");
    // r of 1 is refused when the cell is left; the cursor comes back to it.
    g.setText("1");
    ui.prompter.answerMsg(ui::vbOK, "The value should be between 0 and 1");
    g.setCol(2);
    EXPECT_EQ(g.textMatrix(5, 1), "");
    EXPECT_EQ(g.col(), 1);
    // A set without K cannot be chosen; with r and K it toggles.
    g.setTextMatrix(5, 1, "0.05");
    g.setCol(5);
    e.Click();
    EXPECT_EQ(g.textMatrix(5, 5), "False");
    g.setTextMatrix(5, 2, "0.5");
    e.Click();
    EXPECT_EQ(g.textMatrix(5, 5), "True");
    EXPECT_TRUE(e.selectionMade);
    // A value cleared after the set was chosen is not used: the computation asks for it.
    g.setTextMatrix(5, 2, "");
    EXPECT_EQ(chosenDapSets(g).refusal, "Custom DAP set, K: enter the age-weight modulation");
    // Escape in the custom Select cell asks the window to close (it asks the user).
    g.userKeyPress(ui::key::Escape);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}
