// In-cell editing: typing rules, Enter moving on, the floating editor and Delete on selections.
#include "UtilTestSupport.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/GTestServices.h"
#include "util/GridEdit.h"
#include "util/GridView.h"
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::grid::FlexGridModel;

namespace {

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

void type(FlexGridModel &g, const QString &keys, bool numeric)
{
    for (QChar ch : keys) {
        int k = ch.unicode();
        WriteKeyOnGrid(k, g, numeric);
    }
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

TEST(WriteKeyOnGrid, TypingRules)
{
    struct Case {
        QString keys;
        bool numeric;
        QString expect;
    } cases[] = {
        {"1.5.", true, "1.5"},     {"a-7", true, "7"},
        {"007\r", true, "7"}, // Enter gives the number's text (and moves on)
        {".\r", true, "0"},        {"Ab c-\b", false, "Ab c"},
        {"x\x1b\x03", false, "x"},                   // Escape and Ctrl+C do not reach the data
        {"\b", false, ""},         {"\r", true, ""}, // an empty cell stays empty
    };
    for (const Case &c : cases) {
        FlexGridModel g;
        shape(g, 3, 3);
        type(g, c.keys, c.numeric);
        EXPECT_EQ(g.textMatrix(1, 1), c.expect) << c.keys.toStdString();
    }
}

TEST(WriteKeyOnGrid, EnterMovesRightThenToTheNextRowAppendingOne)
{
    FlexGridModel g;
    shape(g, 2, 3);
    g.setClientSize(3000, 500); // two rows visible
    int enter = 13;
    WriteKeyOnGrid(enter, g, false);
    EXPECT_EQ(g.col(), 2);
    WriteKeyOnGrid(enter, g, false); // last column of the last row
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.col(), 1);
    for (int i = 0; i < 10; ++i) {
        WriteKeyOnGrid(enter, g, false);
        WriteKeyOnGrid(enter, g, false);
    }
    EXPECT_EQ(g.row(), 12);
    EXPECT_TRUE(g.rowIsVisible(12));
}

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
        EXPECT_EQ(FnClearGridSel(g, c.removeRows), c.result);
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
    EXPECT_FALSE(FnClearGridSel(g, true));
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(cells(g), ",");
    EXPECT_EQ(g.textMatrix(1, 0), "1"); // the fixed cell stays
}

TEST(FloatingEditor, EnterReplaysThroughTheGridAndEscapeCancels)
{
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
    // The window's wiring: the grid's KeyPress types through WriteKeyOnGrid, numeric.
    QObject::connect(&g, &FlexGridModel::keyPress, [&](int &k) { WriteKeyOnGrid(k, g, true); });

    FnPlaceEditBox(*view, *box, 0, 0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(box->cursorPosition(), 2);
    EXPECT_EQ(box->width(), view->cellRect(1, 1).width());
    EXPECT_GE(box->x(), view->x());

    box->setText("3a.4.5");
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
