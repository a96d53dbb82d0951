// Offscreen test of fitting grid columns and views to their text.
#include "GridTextCheck.h"
#include "platform/grid/GridFit.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn::grid;

TEST(GridFit, WidensOnlyTheColumnsThatCutTheirTextAndShowsThemAll)
{
    FlexGrid grid;
    FlexGridModel &m = grid.model();
    m.setRows(12);
    m.setCols(4);
    m.setFixedRows(1);
    m.setFixedCols(1);
    for (int c = 0; c < 4; ++c)
        m.setColWidth(c, 500);
    m.setTextMatrix(0, 0, QStringLiteral("Column No"));
    m.setTextMatrix(0, 1, QStringLiteral("Error Number"));
    m.setTextMatrix(5, 2, QStringLiteral("a description well longer than the room the column is given"));
    m.setTextMatrix(3, 3, QStringLiteral("x"));
    m.setColWidth(3, 900);
    m.setRow(2);
    m.setCol(1);
    m.setCellFontBold(true);
    m.setText(QStringLiteral("Bold 1234567")); // measured in the bold font it is drawn in

    const int cap = 3000;
    widenColsToText(grid, cap);
    EXPECT_GT(m.colWidth(0), 500);
    EXPECT_GT(m.colWidth(1), 500);
    EXPECT_EQ(m.colWidth(2), cap); // no wider than allowed
    EXPECT_EQ(m.colWidth(3), 900); // wide enough already: kept
    EXPECT_GE(m.colWidth(1), textWidthTwips(grid, QStringLiteral("Bold 1234567"), true));
    EXPECT_EQ(textWidthTwips(grid, QString()), 0);
    EXPECT_EQ(textWidthTwips(grid, QStringLiteral("ab\nabcdef")), textWidthTwips(grid, QStringLiteral("abcdef")));

    // At the width for all columns (room for the vertical bar) and the height of 6 rows: only the capped cell cuts.
    grid.resize(widthToShowAllCols(grid, true), heightToShowRows(grid, 6));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
    EXPECT_EQ(vorntest::cutTexts(grid), "cell 5,2 cuts 'a description well longer than the room the column is given'");
    EXPECT_EQ(m.pageRows(), 5); // the header and five whole rows
}
