// Offscreen test of the FlexGrid widget: clicks and keys reach the model, widths follow twips.
#include "platform/grid/FlexGrid.h"
#include <QApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn::grid;

TEST(FlexGridView, ClickAndTypingReachTheModelAndMoveTheCell)
{
    FlexGrid grid;
    grid.resize(600, 300);
    FlexGridModel &m = grid.model();
    m.setRows(6);
    m.setCols(4);
    m.setColWidth(-1, 1440); // one logical inch
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            m.setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QApplication::processEvents();

    const QRect cell = grid.cellRect(3, 2);
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_EQ(cell.width(), grid.logicalDpiX()); // ColWidth in twips, 1440 per inch

    QStringList events;
    QObject::connect(&m, &FlexGridModel::mouseDown, [&](int b, int, float, float) {
        events << QStringLiteral("MouseDown %1 col %2").arg(b).arg(m.mouseCol());
    });
    QObject::connect(&m, &FlexGridModel::click, [&] { events << QStringLiteral("Click"); });
    QObject::connect(&m, &FlexGridModel::dblClick, [&] { events << QStringLiteral("DblClick"); });
    QObject::connect(&m, &FlexGridModel::enterCell,
                     [&] { events << QStringLiteral("Enter %1,%2").arg(m.row()).arg(m.col()); });
    // Typing is the grid's, by what the window declared (a refused key would show a box, so none is typed here).
    grid.declare(vorn::grid::GridContract::editable(vorn::grid::numberIn(0, 100)));

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(m.row(), 3);
    EXPECT_EQ(m.col(), 2);
    EXPECT_TRUE(grid.hasFocus());

    QTest::keyClicks(&grid, QStringLiteral("42"));
    EXPECT_EQ(m.textMatrix(3, 2), QStringLiteral("42")); // typing replaces the cell's text
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(m.row(), 4);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(m.col(), 2);
    EXPECT_EQ(m.colSel(), 3);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(m.row(), 5); // Enter goes down the column

    // A double click comes as press, release, double click, release, as the window system sends it.
    const QPoint first = grid.cellRect(1, 1).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    EXPECT_EQ(events.join(QStringLiteral(" | ")).toStdString(),
              "Enter 3,2 | MouseDown 1 col 2 | Click | Enter 4,2 | Enter 5,2 | Enter 1,1 | MouseDown 1 col 1 | "
              "Click | DblClick");

    // The right button makes its cell the current one, for the pop-up menu to act on.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, grid.cellRect(2, 3).center());
    EXPECT_EQ(m.row(), 2);
    EXPECT_EQ(m.mouseCol(), 3);
}

TEST(FlexGridView, ScrollBarFollowsTopRowAndKeepsTheFixedRow)
{
    FlexGrid grid;
    grid.resize(400, 200);
    FlexGridModel &m = grid.model();
    m.setRows(100);
    m.setTextMatrix(0, 1, QStringLiteral("Head"));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QApplication::processEvents();
    int scrolls = 0;
    QObject::connect(&m, &FlexGridModel::scroll, [&] { ++scrolls; });
    m.setTopRow(40);
    QApplication::processEvents();
    EXPECT_EQ(grid.verticalScrollBar()->value(), 40);
    grid.verticalScrollBar()->setValue(50); // the user drags the bar
    EXPECT_EQ(m.topRow(), 50);
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(grid.cellRect(0, 1).top(), 0); // the fixed row stays on top
    EXPECT_EQ(grid.cellRect(50, 1).top(), grid.cellRect(0, 1).bottom() + 1);
    EXPECT_TRUE(grid.cellRect(10, 1).isEmpty());
}

// Whatever a window does on a double-click a key does: Space on a cell that takes no typed space, Return where it
// would only move (a grid of figures). Elsewhere the keys keep their meaning, and a grid without a double-click
// action keeps its Return.
TEST(FlexGridView, SpaceAndReturnDoWhatTheDoubleClickDoes)
{
    struct Case {
        const char *what;
        GridContract contract;
        bool acts; // the window acts on a double-click
        Qt::Key key;
        bool chooses;  // the double-click's action ran, on the current cell
        int rowAfter;  // where the cell is then
        QString after; // the cell's text then
    };
    const GridContract texts = GridContract::editable(textCells());
    const GridContract numbers = GridContract::editable(numberIn(0, 100));
    const Case cases[] = {
        {"figures, Space", GridContract::figures(), true, Qt::Key_Space, true, 2, "2.1"},
        {"figures, Return", GridContract::figures(), true, Qt::Key_Return, true, 2, "2.1"},
        {"figures, Enter of the keypad", GridContract::figures(), true, Qt::Key_Enter, true, 2, "2.1"},
        {"numbers, Space", numbers, true, Qt::Key_Space, true, 2, "2.1"},
        {"numbers, Return moves", numbers, true, Qt::Key_Return, false, 3, "2.1"},
        {"texts, Space is typed", texts, true, Qt::Key_Space, false, 2, " "},
        {"no action, figures, Return moves", GridContract::figures(), false, Qt::Key_Return, false, 3, "2.1"},
    };
    for (const Case &k : cases) {
        FlexGrid grid;
        grid.resize(600, 300);
        FlexGridModel &m = grid.model();
        m.setRows(6);
        m.setCols(4);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                m.setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
        grid.declare(k.contract);
        QStringList chosen;
        if (k.acts)
            QObject::connect(&m, &FlexGridModel::dblClick,
                             [&] { chosen << QStringLiteral("%1,%2").arg(m.mouseRow()).arg(m.mouseCol()); });
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        m.setRow(2);
        m.setCol(1);
        QTest::keyClick(&grid, k.key, k.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(chosen, k.chooses ? QStringList{QStringLiteral("2,1")} : QStringList{}) << k.what;
        EXPECT_EQ(m.row(), k.rowAfter) << k.what;
        EXPECT_EQ(m.textMatrix(2, 1), k.after) << k.what;
    }
}
