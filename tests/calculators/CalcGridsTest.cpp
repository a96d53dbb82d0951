// The calculator grids' editing rules on the grid model: starting ages, figures in the data grids, the custom DAP
// row and the choice of a set.
#include "CalcTestSupport.h"
#include "ScriptedUi.h"
#include "calculators/CalcAgeDefs.h"
#include "calculators/CalcDap.h"
#include "calculators/CalcDataGrid.h"
#include "platform/grid/FlexGrid.h"
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace calctest;

namespace {

// A grid as the windows show it: typed through the widget, by what the editor declares.
struct TypedGrid {
    grid::FlexGrid view;
    grid::FlexGridModel &g = view.model();
};

void type(TypedGrid &t, const char *keys)
{
    for (const char *k = keys; *k; ++k) {
        if (*k == '\r')
            QTest::keyClick(&t.view, Qt::Key_Return);
        else if (*k == 27)
            QTest::keyClick(&t.view, Qt::Key_Escape);
        else if (*k == '\b')
            QTest::keyClick(&t.view, Qt::Key_Backspace);
        else
            QTest::keyClicks(&t.view, QString(QChar::fromLatin1(*k)));
    }
}

// A grid wired to an editor as the windows wire theirs.
template <class Editor> void wire(TypedGrid &t, Editor &e, const grid::GridContract &contract)
{
    t.view.declare(contract);
    QObject::connect(&t.g, &grid::FlexGridModel::enterCell, [&e] { e.EnterCell(); });
    QObject::connect(&t.g, &grid::FlexGridModel::leaveCell, [&e] { e.LeaveCell(); });
}

} // namespace

TEST(CalcGrids, StartingAgesRiseAndStayWithinTheOldestAgeAndAWrongOneIsTold)
{
    vorntest::ScriptedUi ui;
    TypedGrid t;
    grid::FlexGridModel &g = t.g;
    g.setCols(1);
    g.setRows(2);
    g.setFixedCols(0);
    g.setFixedRows(1); // the DALY window's grids: a header row
    ui::PrompterNotices shown;
    CalcAgeGridEditor e(g, 1, &shown);
    wire(t, e, e.contract());
    g.setRow(1);
    g.setCol(0);
    type(t, "15\r");
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.rows(), 3) << "Enter on the last row appends one";
    // An age not above the one before is refused at Enter, which stays; Esc takes it back.
    ui.prompter.answerMsg(ui::vbOK, "greater than the one above");
    type(t, "5\r");
    EXPECT_EQ(g.row(), 2) << "the cursor stays on the refused age";
    type(t, "\x1b");
    EXPECT_EQ(g.textMatrix(2, 0), "");
    // Past the bounds table's oldest age is refused as it is typed; the point is no part of an age.
    ui.prompter.answerMsg(ui::vbOK, "from 0 to 130: 131 is outside");
    type(t, "131");
    EXPECT_EQ(g.textMatrix(2, 0), "") << "the cell keeps its text while what is typed holds a refused key";
    type(t, "\x1b");
    ui.prompter.answerMsg(ui::vbOK, "\".\"");
    type(t, "130.\b\r");
    EXPECT_EQ(g.textMatrix(2, 0), "130");
    EXPECT_EQ(g.row(), 3);
    // Typing over a filled cell replaces it; Escape gives it back.
    g.setRow(1);
    type(t, "2");
    EXPECT_EQ(g.textMatrix(1, 0), "2");
    type(t, "\x1b");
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
    type(t, "3");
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
    TypedGrid t;
    grid::FlexGridModel &g = t.g;
    g.setCols(1);
    g.setRows(4);
    g.setFixedCols(0);
    g.setFixedRows(1);
    for (int r = 1; r <= 3; ++r)
        g.setTextMatrix(r, 0, QString::number((r - 1) * 30)); // 0, 30, 60
    ui::PrompterNotices shown;
    CalcAgeGridEditor e(g, 1, &shown);
    wire(t, e, e.contract());
    g.setCol(0);
    g.setRow(2);
    ui.prompter.answerMsg(ui::vbOK, "less than the one below it (60)");
    type(t, "70\r");
    EXPECT_EQ(g.row(), 2);
    type(t, "\x1b");
    EXPECT_EQ(g.textMatrix(2, 0), "30");
    EXPECT_TRUE(ui.prompter.unexpected().empty());

    const struct {
        QStringList ages;
        const char *problem; // the start of the message; "" when the list builds
    } cases[] = {
        {{"0", "30", "60", ""}, ""},
        {{"0", "70", "60", ""}, "the starting age in row 3 (60) is not greater than the one in row 2 (70)"},
        {{"0", "", "60", ""}, "row 2 is empty between starting ages"},
        {{"0", "30", "131", ""}, "the starting age in row 3 (131) is above 130"},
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
    // Both windows' data grids: typing replaces a filled cell's text, by the one contract.
    for (const bool replace : {true, false}) {
        TypedGrid t;
        grid::FlexGridModel &g = t.g;
        layOut(g, labelsOf({"0", "5"}), {"Age at Death", "Deaths"});
        int pending = 0;
        bool entering = true;
        ui::PrompterNotices shown;
        CalcDataGridEditor e(g, pending, replace, QStringLiteral("Not a valid Entry"), &shown);
        e.checking = [&] { return entering; };
        wire(t, e, e.contract());
        g.setTextMatrix(2, 1, "12");
        g.setRow(2);
        g.setCol(1);
        type(t, "3");
        EXPECT_EQ(g.textMatrix(2, 1), "3");
        type(t, "\x1b");
        EXPECT_EQ(g.textMatrix(2, 1), "12");
        g.setTextMatrix(2, 1, "1.2");
        g.setRow(1);
        g.setRow(2);
        ui.prompter.answerMsg(ui::vbOK, "\".\"");
        type(t, "1.2.3");
        EXPECT_EQ(g.textMatrix(2, 1), "1.2") << "a second point is refused: 1.23 was never typed";
        type(t, "\b\b");
        EXPECT_EQ(g.textMatrix(2, 1), "1.2");
        type(t, "3");
        EXPECT_EQ(g.textMatrix(2, 1), "1.23");
        ui.prompter.answerMsg(ui::vbOK, "Not a valid Entry\nInvalid Data. The cell");
        type(t, "x");
        EXPECT_EQ(g.textMatrix(2, 1), "1.2") << "a wrong key: the cell keeps its text from before the edit";
        type(t, "\b");
        EXPECT_EQ(g.textMatrix(2, 1), "1.23") << "a wrong key costs no typed figure";
        type(t, "\r");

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
        type(t, "4.5");
        g.setCol(m04 == 1 ? 2 : 1);
        EXPECT_EQ(g.textMatrix(1, m04), "4.5");
        g.setCol(m04);
        g.setText(QString());
        type(t, "5");
        ui.prompter.answerMsg(ui::vbOK, "Not a valid entry");
        g.setCol(m04 == 1 ? 2 : 1);
        EXPECT_EQ(g.textMatrix(1, m04), "");
        EXPECT_EQ(g.col(), m04) << "the cursor comes back to the column";
        EXPECT_EQ(pending, 0);
    }
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}

// The rows are the quantities: a finished figure is refused outside its row's range, naming the cell.
TEST(CalcGrids, EachDataRowTakesTheRangeOfItsQuantity)
{
    vorntest::ScriptedUi ui;
    TypedGrid t;
    grid::FlexGridModel &g = t.g;
    layOut(g, labelsOf({"0", "5"}), {"Age at onset", "Duration", "Disability Weight", "Incident Cases"});
    int pending = 0;
    ui::PrompterNotices shown;
    CalcDataGridEditor e(g, pending, true, QStringLiteral("Not a valid Entry"), &shown);
    e.checking = [] { return false; };
    wire(t, e, e.contract());
    const struct {
        int row;
        const char *typed;
        const char *refusal; // "" when taken
    } cases[] = {
        {3, "5\r", "Disability Weight takes a number from 0 to 1: 5 is outside"},
        {3, "0.5\r", ""},
        {1, "131\r", "Age at onset takes a number from 0 to 130: 131 is outside"},
        {2, "140\r", "Duration takes a number from 0 to 130: 140 is outside"},
        {4, "5000\r", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        g.setRow(c.row);
        g.setCol(1);
        if (*c.refusal)
            ui.prompter.answerMsg(ui::vbOK, QString::fromLatin1(c.refusal));
        type(t, c.typed);
        if (*c.refusal)
            type(t, "\x1b");
        else
            EXPECT_EQ(g.textMatrix(c.row, 1), QString::fromLatin1(c.typed).chopped(1));
    }
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}

TEST(CalcGrids, TheCustomDapRowIsTypedAndAChoiceNeedsRAndK)
{
    vorntest::ScriptedUi ui;
    TypedGrid t;
    grid::FlexGridModel &g = t.g;
    fillCalcDapGrid(g, false);
    int pending = 0;
    ui::PrompterNotices shown;
    CalcDapEditor e(g, pending, false, &shown);
    wire(t, e, CalcDapEditor::contract());
    QObject::connect(&g, &grid::FlexGridModel::click, [&e] { e.Click(); });

    EXPECT_EQ(g.textMatrix(2, 0), "Built In 1");
    EXPECT_EQ(g.textMatrix(2, 4), "0.1658");
    // The built-in rows cannot be typed into: the key is refused, saying so.
    g.setRow(2);
    g.setCol(1);
    ui.prompter.answerMsg(ui::vbOK, "read-only");
    type(t, "9");
    EXPECT_EQ(g.textMatrix(2, 1), "0.03");
    // r typed over, extended, given back.
    g.setTextMatrix(5, 1, "0.05");
    g.setRow(5);
    g.setCol(1);
    type(t, "0");
    EXPECT_EQ(g.textMatrix(5, 1), "0");
    type(t, ".03");
    EXPECT_EQ(g.textMatrix(5, 1), "0.03");
    type(t, "\x1b");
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
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}
