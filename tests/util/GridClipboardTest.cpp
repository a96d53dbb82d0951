// Copy, Cut, Remove and Paste of grid blocks, the local buffer and the clipboard text.
#include "UtilTestSupport.h"
#include "platform/grid/FlexGridModel.h"
#include "GTestServices.h"
#include "util/ArrayManager.h"
#include "util/GridClipboard.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace utiltest;
using vb::Variant;
using vorn::grid::FlexGridModel;

namespace {

// One fixed row and column over data rows "a1 b1 c1", "a2 b2 c2", ...
void fill(FlexGridModel &g, int dataRows, int dataCols = 3)
{
    g.setRows(dataRows + 1);
    g.setCols(dataCols + 1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    for (int r = 1; r <= dataRows; ++r) {
        g.setTextMatrix(r, 0, QString::number(r));
        for (int c = 1; c <= dataCols; ++c)
            g.setTextMatrix(r, c, QString(QChar('a' + c - 1)) + QString::number(r));
    }
}

void select(FlexGridModel &g, int row, int col, int rowSel, int colSel)
{
    g.setRow(row);
    g.setCol(col);
    g.setRowSel(rowSel);
    g.setColSel(colSel);
}

QString data(const FlexGridModel &g)
{
    QStringList rows;
    for (int r = 1; r < g.rows(); ++r) {
        QStringList c;
        for (int k = 1; k < g.cols(); ++k)
            c << g.textMatrix(r, k);
        rows << c.join(",");
    }
    return rows.join("/");
}

} // namespace

TEST(FnGridSelToArr, CopyInEitherDirection)
{
    FlexGridModel g;
    fill(g, 3);
    GridClipState st;
    select(g, 1, 1, 2, 2);
    Variant down = FnGridSelToArr(g, 0, st);
    select(g, 2, 2, 1, 1);
    Variant up = FnGridSelToArr(g, 0, st);
    EXPECT_EQ(texts(down), "a1,b1/a2,b2");
    EXPECT_TRUE(down.sameAs(up));
    EXPECT_TRUE(st.ArrLocalClip.sameAs(up));
    EXPECT_EQ(data(g), "a1,b1,c1/a2,b2,c2/a3,b3,c3");
}

TEST(FnGridSelToArr, CutAndRemoveOfSomeColumnsKeepTheOthers)
{
    struct Case {
        int16_t mode;
        int row, col, rowSel, colSel;
        QString expect;
    } cases[] = {
        // Two of three columns over three rows: only those cells go.
        {1, 1, 1, 3, 2, ",,c1/,,c2/,,c3"},
        {2, 3, 3, 2, 2, "a1,b1,c1/a2,,/a3,,"},
        // The whole width: the rows go.
        {1, 1, 1, 2, 3, "a3,b3,c3"},
        {2, 3, 3, 2, 1, "a1,b1,c1"},
        // Every data row: one empty row is left.
        {1, 1, 1, 3, 3, ",,"},
    };
    for (const Case &c : cases) {
        FlexGridModel g;
        fill(g, 3);
        GridClipState st;
        select(g, c.row, c.col, c.rowSel, c.colSel);
        Variant r = FnGridSelToArr(g, c.mode, st);
        EXPECT_EQ(data(g), c.expect) << c.mode << ": " << c.row << "," << c.col << " - " << c.rowSel << "," << c.colSel;
        EXPECT_EQ(r.isArray(), c.mode == 1);
    }
}

TEST(FnGridSelToArr, RemoveLeavesTheLocalBufferAlone)
{
    FlexGridModel g;
    fill(g, 3);
    GridClipState st;
    select(g, 1, 1, 1, 1);
    FnGridSelToArr(g, 0, st);
    select(g, 2, 1, 2, 3);
    EXPECT_TRUE(FnGridSelToArr(g, 2, st).isEmpty());
    EXPECT_EQ(texts(st.ArrLocalClip), "a1");
    // The only data row: cut empties it.
    FlexGridModel one;
    fill(one, 1);
    select(one, 1, 1, 1, 3);
    EXPECT_EQ(texts(FnGridSelToArr(one, 1, st)), "a1,b1,c1");
    EXPECT_EQ(one.rows(), 2);
    EXPECT_EQ(data(one), ",,");
}

TEST(CopyArrToClipboard, EveryCellAndRowTerminated)
{
    ui::GTestServices ui;
    CopyArrToClipboard(arr({{"a", "b"}, {"c", Variant::null()}}));
    EXPECT_EQ(ui.clipboard.text(), "a\tb\r\nc\t\r\n");
    CopyArrToClipboard(Variant("not an array"));
    EXPECT_EQ(ui.clipboard.textsSet().size(), 1);
}
