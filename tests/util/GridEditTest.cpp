// The floating editor (its text checked by the grid's contract) and Delete on selections.
#include "UtilTestSupport.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "GTestServices.h"
#include "util/GridEdit.h"
#include "util/GridView.h"
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::grid::FlexGridModel;

namespace {

// Refused keys are shown through the installed prompter, as the windows show them.

// A grid of rows x cols with one fixed row and column, current cell (1, 1).
void shape(FlexGridModel &g, int rows, int cols, int fixedCols = 1)
{
    g.setRows(rows);
    g.setCols(cols);
    g.setFixedRows(1);
    g.setFixedCols(fixedCols);
    g.setRow(1);
    g.setCol(fixedCols);
}

QString cells(const FlexGridModel &g)
{
    QStringList rows;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        QStringList c;
        for (int k = g.fixedCols(); k < g.cols(); ++k)
            c << g.textMatrix(r, k);
        rows << c.join(",");
    }
    return rows.join("/");
}

} // namespace

TEST(FnClearGridSel, SelectionsOfCellsAndOfRows)
{
    ui::GTestServices ui;
    // Three data rows (a-d, e-h, i-l) in four data columns after the fixed ones; columns count from the grid's
    // first column, fixed ones included.
    struct Case {
        int fixedCols, row, col, rowSel, colSel;
        bool removeRows, result;
        QString expect;
    } cases[] = {
        // Three cells of one row are emptied.
        {1, 1, 1, 1, 3, true, false, ",,,d/e,f,g,h/i,j,k,l"},
        // A whole row, left to right, with the flag: removed.
        {1, 2, 1, 2, 4, true, false, "a,b,c,d/i,j,k,l"},
        // Whole rows right to left: every selected row removed, not only the current one.
        {1, 3, 4, 2, 1, true, false, "a,b,c,d"},
        // Without the flag whole rows are for the window to delete: True and nothing changes, either way.
        {1, 1, 1, 2, 4, false, true, "a,b,c,d/e,f,g,h/i,j,k,l"},
        {1, 2, 4, 1, 1, false, true, "a,b,c,d/e,f,g,h/i,j,k,l"},
        // Two fixed columns: a selection one column short of the width is cells, not a row.
        {2, 1, 2, 1, 4, true, false, ",,,d/e,f,g,h/i,j,k,l"},
        {2, 1, 2, 1, 5, true, false, "e,f,g,h/i,j,k,l"},
        // No fixed column: a whole-width selection is whole rows.
        {0, 1, 0, 1, 3, false, true, "a,b,c,d/e,f,g,h/i,j,k,l"},
    };
    for (const Case &c : cases) {
        FlexGridModel g;
        shape(g, 4, c.fixedCols + 4, c.fixedCols);
        char next = 'a';
        for (int r = 1; r < 4; ++r)
            for (int col = c.fixedCols; col < g.cols(); ++col)
                g.setTextMatrix(r, col, QString(QChar(next++)));
        g.setRow(c.row);
        g.setCol(c.col);
        g.setRowSel(c.rowSel);
        g.setColSel(c.colSel);
        EXPECT_EQ(FnClearGridSel(g, c.removeRows, nullptr), c.result);
        EXPECT_EQ(cells(g), c.expect) << c.fixedCols << ": " << c.row << "," << c.col << " - " << c.rowSel << ","
                                      << c.colSel;
    }
}

TEST(FnClearGridSel, TheOnlyDataRowIsEmptiedNotRemoved)
{
    FlexGridModel g;
    shape(g, 2, 3);
    g.setTextMatrix(1, 0, "1");
    g.setTextMatrix(1, 1, "a");
    g.setTextMatrix(1, 2, "b");
    g.setColSel(2);
    EXPECT_FALSE(FnClearGridSel(g, true, nullptr));
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(cells(g), ",");
    EXPECT_EQ(g.textMatrix(1, 0), "1"); // the fixed cell stays
}

TEST(FloatingEditor, EnterReplaysThroughTheGridAndEscapeCancels)
{
    ui::GTestServices ui;
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("\"a\" cannot"));
    QWidget form;
    form.resize(600, 400);
    auto *view = new vorn::grid::FlexGrid(&form);
    view->setGeometry(20, 30, 500, 300);
    auto *box = new QLineEdit(&form);
    box->hide();
    form.show();
    FlexGridModel &g = view->model();
    shape(g, 3, 3);
    g.setTextMatrix(1, 1, "12");
    view->declare(grid::GridContract::editable(grid::numberIn(0, 100)));

    FnPlaceEditBox(*view, *box, 0, 0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(box->cursorPosition(), 2);
    EXPECT_EQ(box->width(), view->cellRect(1, 1).width());
    EXPECT_GE(box->x(), view->x());

    // The box's text is checked as a typed value: refused whole, the box stays and the cell keeps its text.
    box->setText("3a.4.5");
    EXPECT_TRUE(FnEditBoxKey(*view, *box, 13));
    EXPECT_EQ(g.textMatrix(1, 1), "12");
    box->setText("3.45");
    EXPECT_TRUE(FnEditBoxKey(*view, *box, 13));
    EXPECT_EQ(g.textMatrix(1, 1), "3.45");
    EXPECT_EQ(g.col(), 1); // the cell does not move
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(box->text().isEmpty());

    FnPlaceEditBox(*view, *box, 0, 0);
    box->setText("999");
    EXPECT_TRUE(FnEditBoxKey(*view, *box, 27));
    EXPECT_EQ(g.textMatrix(1, 1), "3.45");
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(FnEditBoxKey(*view, *box, 'x'));
}

// A window's grids inside a frame, each with the window's typing rule on its KeyPress, and the window's editor.
struct EditorWindow {
    QWidget form;
    QWidget *frame = nullptr;
    vorn::grid::FlexGrid *sheet = nullptr; // F2 opens only on its second column
    vorn::grid::FlexGrid *list = nullptr;  // keeps the box when the focus leaves it
    GridEditor *editor = nullptr;
    int guarded = 0;

    EditorWindow()
    {
        form.resize(700, 500);
        frame = new QWidget(&form);
        frame->setGeometry(40, 50, 640, 420);
        sheet = new vorn::grid::FlexGrid(frame);
        sheet->setGeometry(10, 20, 300, 200);
        list = new vorn::grid::FlexGrid(frame);
        list->setGeometry(320, 20, 300, 200);
        for (vorn::grid::FlexGrid *v : {sheet, list}) {
            FlexGridModel &g = v->model();
            shape(g, 3, 3);
            v->declare(grid::GridContract::editable(grid::numberIn(0, 100)));
        }
        editor = new GridEditor(&form);
        GridEditor::Rules values;
        values.canOpen = [this] { return sheet->model().col() == 1; };
        editor->attach(*sheet, values);
        GridEditor::Rules keep;
        keep.keepOnFocusOut = true;
        editor->attach(*list, keep);
        editor->setGuard([this](const std::function<void()> &f) {
            ++guarded;
            f();
        });
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

TEST(GridEditor, F2EditsTheCellEnterTypesThroughTheRuleEscapeLeavesIt)
{
    ui::GTestServices ui;
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("\"a\" cannot be typed into it"));
    EditorWindow w;
    FlexGridModel &g = w.sheet->model();
    g.setTextMatrix(1, 1, "12");
    w.sheet->setFocus();
    QTest::keyClick(w.sheet, Qt::Key_F2);
    QLineEdit *box = w.editor->box();
    ASSERT_TRUE(w.editor->isOpen());
    EXPECT_EQ(box->objectName(), "txtGrid");
    EXPECT_EQ(w.editor->grid(), w.sheet);
    EXPECT_EQ(box->text(), "12");
    EXPECT_TRUE(box->hasFocus());
    // Over the cell, in the window's coordinates although the grid lies in a frame.
    const QRect cell = w.sheet->cellRect(1, 1);
    EXPECT_EQ(box->geometry().topLeft(), w.sheet->viewport()->mapTo(&w.form, cell.topLeft()));
    EXPECT_EQ(box->size(), cell.size());

    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, "a.5");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(g.textMatrix(1, 1), "12"); // the letter refused by the grid's contract, the cell as it was
    w.sheet->setFocus();
    QTest::keyClick(w.sheet, Qt::Key_F2);
    ASSERT_TRUE(w.editor->isOpen());
    box->setText("1.5");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(g.textMatrix(1, 1), "1.5");
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.col(), 1);
    EXPECT_FALSE(w.editor->isOpen());
    EXPECT_TRUE(w.sheet->hasFocus());
    EXPECT_EQ(w.guarded, 2);

    QTest::keyClick(w.sheet, Qt::Key_F2);
    ASSERT_TRUE(w.editor->isOpen());
    QTest::keyClicks(box, "999");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(g.textMatrix(1, 1), "1.5");
    EXPECT_FALSE(w.editor->isOpen());
    EXPECT_EQ(w.guarded, 3);

    g.setCol(2); // not a cell the window lets F2 edit
    QTest::keyClick(w.sheet, Qt::Key_F2);
    EXPECT_FALSE(w.editor->isOpen());
}

TEST(GridEditor, FocusLossHidesTheBoxUnlessTheGridKeepsIt)
{
    EditorWindow w;
    w.sheet->setFocus();
    QTest::keyClick(w.sheet, Qt::Key_F2);
    ASSERT_TRUE(w.editor->isOpen());
    w.list->setFocus();
    EXPECT_FALSE(w.editor->isOpen());

    w.list->model().setTextMatrix(1, 1, "7");
    QTest::keyClick(w.list, Qt::Key_F2);
    ASSERT_TRUE(w.editor->isOpen());
    EXPECT_EQ(w.editor->grid(), w.list);
    EXPECT_EQ(w.editor->box()->text(), "7");
    w.sheet->setFocus();
    EXPECT_TRUE(w.editor->isOpen());
}
