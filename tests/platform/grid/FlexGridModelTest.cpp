// Tests of FlexGridModel without a display: sizes, selection, events, keys, mouse, rows, Clip and geometry.
#include "TestErrors.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/VbError.h"
#include <QStringList>
#include <gtest/gtest.h>

using namespace vorn::grid;
using vorntest::errorOf;

namespace {

// Records every event with the current cell and selection as the handler would see them.
struct Recorder {
    explicit Recorder(FlexGridModel &m) : m(m)
    {
        auto at = [&m](const char *name) {
            return QStringLiteral("%1(%2,%3)").arg(QLatin1String(name)).arg(m.row()).arg(m.col());
        };
        QObject::connect(&m, &FlexGridModel::leaveCell, [=, this] { log << at("Leave"); });
        QObject::connect(&m, &FlexGridModel::enterCell, [=, this] { log << at("Enter"); });
        QObject::connect(&m, &FlexGridModel::rowColChange, [=, this] { log << at("RowCol"); });
        QObject::connect(&m, &FlexGridModel::selChange, [&m, this] {
            log << QStringLiteral("Sel(%1,%2-%3,%4)")
                       .arg(m.selTop())
                       .arg(m.selLeft())
                       .arg(m.selBottom())
                       .arg(m.selRight());
        });
        QObject::connect(&m, &FlexGridModel::scroll, [this] { log << QStringLiteral("Scroll"); });
        QObject::connect(&m, &FlexGridModel::keyDown,
                         [this](int &k, int s) { log << QStringLiteral("KeyDown(%1,%2)").arg(k).arg(s); });
        QObject::connect(&m, &FlexGridModel::keyPress,
                         [this](int &k) { log << QStringLiteral("KeyPress(%1)").arg(k); });
        QObject::connect(&m, &FlexGridModel::keyUp, [this](int &k, int) { log << QStringLiteral("KeyUp(%1)").arg(k); });
        QObject::connect(&m, &FlexGridModel::mouseDown, [&m, this](int b, int, float, float) {
            log << QStringLiteral("MouseDown(%1 at %2,%3)").arg(b).arg(m.mouseRow()).arg(m.mouseCol());
        });
        QObject::connect(&m, &FlexGridModel::mouseUp,
                         [this](int b, int, float, float) { log << QStringLiteral("MouseUp(%1)").arg(b); });
        QObject::connect(&m, &FlexGridModel::click, [this] { log << QStringLiteral("Click"); });
        QObject::connect(&m, &FlexGridModel::dblClick, [this] { log << QStringLiteral("DblClick"); });
    }
    QStringList take()
    {
        QStringList l = log;
        log.clear();
        return l;
    }
    FlexGridModel &m;
    QStringList log;
};

// A grid of rows x cols whose cell (r, c) holds "r.c".
void fill(FlexGridModel &m, int rows, int cols)
{
    m.setRows(rows);
    m.setCols(cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
}

} // namespace

TEST(FlexGridModel, StartsAsTheControlDoes)
{
    FlexGridModel m;
    EXPECT_EQ(m.rows(), 2);
    EXPECT_EQ(m.cols(), 2);
    EXPECT_EQ(m.fixedRows(), 1);
    EXPECT_EQ(m.fixedCols(), 1);
    EXPECT_EQ(m.row(), 1);
    EXPECT_EQ(m.col(), 1);
    EXPECT_EQ(m.topRow(), 1);
    EXPECT_EQ(m.colAlignment(0), flex::AlignGeneral);
    EXPECT_TRUE(m.redraw());
    // Fixed cells are ordinary cells.
    m.setTextMatrix(0, 0, QStringLiteral("corner"));
    EXPECT_EQ(m.textMatrix(0, 0), QStringLiteral("corner"));
}

TEST(FlexGridModel, ResizingKeepsSurvivingCellsAndBlanksNewOnes)
{
    struct Case {
        int rows, cols;
    } cases[] = {{6, 4}, {2, 2}, {4, 6}, {1, 1}, {0, 3}, {3, 0}, {5, 2}};
    for (const Case &k : cases) {
        FlexGridModel m;
        fill(m, 4, 4);
        m.setRows(k.rows);
        m.setCols(k.cols);
        ASSERT_EQ(m.rows(), k.rows);
        ASSERT_EQ(m.cols(), k.cols);
        for (int r = 0; r < k.rows; ++r)
            for (int c = 0; c < k.cols; ++c)
                EXPECT_EQ(m.textMatrix(r, c), r < 4 && c < 4 ? QStringLiteral("%1.%2").arg(r).arg(c) : QString())
                    << "resize to " << k.rows << "x" << k.cols << " cell " << r << "," << c;
        EXPECT_LE(m.fixedRows(), k.rows);
        EXPECT_LE(m.fixedCols(), k.cols);
    }
    // Growing back after a shrink does not bring old texts back.
    FlexGridModel m;
    fill(m, 4, 4);
    m.setRows(2);
    m.setRows(4);
    EXPECT_EQ(m.textMatrix(3, 3), QString());
}

TEST(FlexGridModel, IndexesOutsideTheGridRaiseTheControlsErrors)
{
    FlexGridModel m;
    fill(m, 3, 3);
    EXPECT_EQ(errorOf([&] { m.textMatrix(3, 0); }), flex::ErrSubscript);
    EXPECT_EQ(errorOf([&] { m.setTextMatrix(0, -1, "x"); }), flex::ErrSubscript);
    EXPECT_EQ(errorOf([&] { m.setRow(3); }), flex::ErrInvalidRow);
    EXPECT_EQ(errorOf([&] { m.setCol(-1); }), flex::ErrInvalidCol);
    EXPECT_EQ(errorOf([&] { m.setRowSel(9); }), flex::ErrInvalidRow);
    EXPECT_EQ(errorOf([&] { m.setFixedRows(4); }), flex::ErrInvalidRow);
    EXPECT_EQ(errorOf([&] { m.colWidth(3); }), flex::ErrSubscript);
    EXPECT_EQ(errorOf([&] { m.setColAlignment(0, 10); }), flex::ErrInvalidPropertyValue);
    // A refused write changes nothing.
    EXPECT_EQ(m.row(), 1);
    EXPECT_EQ(m.fixedRows(), 1);
}

TEST(FlexGridModel, SelectionKeepsTheAnchorAndSettingRowOrColCollapsesIt)
{
    FlexGridModel m;
    fill(m, 6, 5);
    m.setRow(4);
    m.setCol(3);
    m.setRowSel(1);
    m.setColSel(1);
    // Anchor (Row, Col) stays where it was; the range is normalised.
    EXPECT_EQ(m.row(), 4);
    EXPECT_EQ(m.col(), 3);
    EXPECT_EQ(m.selTop(), 1);
    EXPECT_EQ(m.selBottom(), 4);
    EXPECT_EQ(m.selLeft(), 1);
    EXPECT_EQ(m.selRight(), 3);
    EXPECT_TRUE(m.isSelected(2, 2));
    EXPECT_FALSE(m.isSelected(5, 2));
    // Setting Col (even to the same value) collapses the selection to the current cell.
    m.setCol(3);
    EXPECT_EQ(m.rowSel(), 4);
    EXPECT_EQ(m.colSel(), 3);
    m.setRowSel(5);
    m.setRow(2);
    EXPECT_EQ(m.rowSel(), 2);
    EXPECT_EQ(m.colSel(), 3);
    // The program may put the current cell on a fixed cell, as windows do to write headers through Text.
    m.setRow(0);
    m.setCol(0);
    m.setText(QStringLiteral("head"));
    EXPECT_EQ(m.textMatrix(0, 0), QStringLiteral("head"));
}

TEST(FlexGridModel, EventsFireInTheControlsOrderWhenTheProgramMovesTheCell)
{
    FlexGridModel m;
    fill(m, 5, 4);
    Recorder rec(m);
    struct Case {
        const char *what;
        std::function<void()> act;
        QStringList expected;
    } cases[] = {
        {"Row moves", [&] { m.setRow(3); }, {"Leave(1,1)", "Enter(3,1)", "RowCol(3,1)", "Sel(3,1-3,1)"}},
        {"same Row: nothing", [&] { m.setRow(3); }, {}},
        {"Col moves", [&] { m.setCol(2); }, {"Leave(3,1)", "Enter(3,2)", "RowCol(3,2)", "Sel(3,2-3,2)"}},
        {"RowSel: selection only", [&] { m.setRowSel(1); }, {"Sel(1,2-3,2)"}},
        {"ColSel: selection only", [&] { m.setColSel(3); }, {"Sel(1,2-3,3)"}},
        {"same Row collapses a range", [&] { m.setRow(3); }, {"Sel(3,2-3,2)"}},
        {"texts, sizes, colours: no event",
         [&] {
             m.setTextMatrix(1, 1, "x");
             m.setText("y");
             m.setColWidth(1, 500);
             m.setCellBackColor(flex::SysButtonFace);
         },
         {}},
        {"TopRow", [&] { m.setTopRow(2); }, {"Scroll"}},
    };
    for (const Case &k : cases) {
        k.act();
        EXPECT_EQ(rec.take(), k.expected) << k.what;
    }
}

TEST(FlexGridModel, PasteCellByCellFiresTheCellEventsForEveryCell)
{
    // A paste writes each cell by making it current, so that a window's per-cell checks run.
    FlexGridModel m;
    fill(m, 4, 4);
    QStringList seen;
    QObject::connect(&m, &FlexGridModel::leaveCell, [&] { seen << "L" + m.text(); });
    QObject::connect(&m, &FlexGridModel::enterCell, [&] { seen << "E" + m.text(); });
    const QString block[2][2] = {{"a", "b"}, {"c", "d"}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            m.setRow(1 + i);
            m.setCol(2 + j);
            m.setText(block[i][j]);
        }
    EXPECT_EQ(seen, (QStringList{"L1.1", "E1.2", "La", "E1.3", "Lb", "E2.3", "L2.3", "E2.2", "Lc", "E2.3"}));
    EXPECT_EQ(m.textMatrix(2, 3), QStringLiteral("d"));
    EXPECT_EQ(m.row(), 2);
    EXPECT_EQ(m.col(), 3);
}

TEST(FlexGridModel, KeyPressHandlersCanChangeOrCancelTheKey)
{
    FlexGridModel m;
    EXPECT_EQ(m.userKeyPress('a'), 'a');
    auto upper = QObject::connect(&m, &FlexGridModel::keyPress, [](int &k) {
        if (k >= 'a' && k <= 'z')
            k -= 32;
    });
    EXPECT_EQ(m.userKeyPress('a'), 'A');
    EXPECT_EQ(m.userKeyPress('5'), '5');
    QObject::disconnect(upper);
    QObject::connect(&m, &FlexGridModel::keyPress, [](int &k) {
        if (k == '-')
            k = 0;
    });
    EXPECT_EQ(m.userKeyPress('-'), 0);
    // The grid itself never edits: typing leaves the cell as it was.
    EXPECT_EQ(m.text(), QString());
}

TEST(FlexGridModel, ArrowKeysMoveTheCellAfterKeyDownUnlessTheHandlerCancels)
{
    FlexGridModel m;
    fill(m, 5, 4);
    Recorder rec(m);
    m.userKeyDown(flex::key::Down, 0);
    EXPECT_EQ(rec.take(), (QStringList{"KeyDown(40,0)", "Leave(1,1)", "Enter(2,1)", "RowCol(2,1)", "Sel(2,1-2,1)"}));

    struct Case {
        int key, shift;
        int row, col, rowSel, colSel;
    } cases[] = {
        {flex::key::Right, 0, 2, 2, 2, 2},
        {flex::key::Down, flex::ShiftMask, 2, 2, 3, 2}, // Shift extends from the anchor
        {flex::key::Right, flex::ShiftMask, 2, 2, 3, 3},
        {flex::key::Up, 0, 1, 2, 1, 2}, // a plain move collapses the range
        {flex::key::Up, 0, 1, 2, 1, 2}, // never into the fixed rows
        {flex::key::Left, 0, 1, 1, 1, 1},
        {flex::key::Left, 0, 1, 1, 1, 1}, // nor into the fixed columns
        {flex::key::End, flex::CtrlMask, 4, 3, 4, 3},
        {flex::key::Home, 0, 4, 1, 4, 1},
        {flex::key::Return, 0, 4, 1, 4, 1}, // Enter is the windows' business
    };
    for (const Case &k : cases) {
        m.userKeyDown(k.key, k.shift);
        EXPECT_EQ(m.row(), k.row) << k.key << "/" << k.shift;
        EXPECT_EQ(m.col(), k.col) << k.key << "/" << k.shift;
        EXPECT_EQ(m.rowSel(), k.rowSel) << k.key << "/" << k.shift;
        EXPECT_EQ(m.colSel(), k.colSel) << k.key << "/" << k.shift;
    }
    rec.take();
    QObject::connect(&m, &FlexGridModel::keyDown, [](int &k, int) {
        if (k == flex::key::Up)
            k = 0;
    });
    m.userKeyDown(flex::key::Up, 0);
    EXPECT_EQ(m.row(), 4);
    EXPECT_EQ(rec.take(), QStringList{"KeyDown(38,0)"});
}

TEST(FlexGridModel, RemoveItemRefusesTheLastNonFixedRow)
{
    FlexGridModel m;
    fill(m, 4, 3);
    m.removeItem(1);
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.textMatrix(1, 0), QStringLiteral("2.0"));
    EXPECT_EQ(m.textMatrix(2, 0), QStringLiteral("3.0"));
    m.removeItem(2);
    ASSERT_EQ(m.rows(), 2);
    try {
        m.removeItem(1);
        FAIL() << "the last non-fixed row was removed";
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.number(), 30015);
        EXPECT_EQ(e.description(), QStringLiteral("Cannot remove last non-fixed row"));
    }
    EXPECT_EQ(m.rows(), 2);
    EXPECT_EQ(m.textMatrix(1, 0), QStringLiteral("2.0"));
    EXPECT_EQ(errorOf([&] { m.removeItem(2); }), flex::ErrInvalidRow);
    // Without fixed rows the last row is refused too.
    FlexGridModel n;
    n.setFixedRows(0);
    n.setRows(1);
    EXPECT_EQ(errorOf([&] { n.removeItem(0); }), flex::ErrLastRow);
}

TEST(FlexGridModel, RemovingRowsBelowTheCurrentCellPullsItBack)
{
    FlexGridModel m;
    fill(m, 5, 2);
    m.setRow(4);
    m.removeItem(4);
    EXPECT_EQ(m.row(), 3);
    EXPECT_EQ(m.rowSel(), 3);
    EXPECT_EQ(m.text(), QStringLiteral("3.1"));
    m.setRows(2);
    EXPECT_EQ(m.row(), 1);
}

TEST(FlexGridModel, AddItemSplitsAtTabsAndInsertsAtTheIndex)
{
    FlexGridModel m;
    fill(m, 3, 3);
    m.addItem(QStringLiteral("a\tb\tc\tdropped"));
    ASSERT_EQ(m.rows(), 4);
    EXPECT_EQ(m.textMatrix(3, 0), QStringLiteral("a"));
    EXPECT_EQ(m.textMatrix(3, 2), QStringLiteral("c"));
    m.addItem(QString(), 2); // an empty row below row 1
    ASSERT_EQ(m.rows(), 5);
    EXPECT_EQ(m.textMatrix(1, 1), QStringLiteral("1.1"));
    EXPECT_EQ(m.textMatrix(2, 1), QString());
    EXPECT_EQ(m.textMatrix(3, 1), QStringLiteral("2.1"));
    m.addItem(QStringLiteral("x"), 0);
    EXPECT_EQ(m.textMatrix(0, 0), QStringLiteral("x"));
    EXPECT_EQ(m.textMatrix(0, 1), QString());
    EXPECT_EQ(errorOf([&] { m.addItem("y", 8); }), flex::ErrInvalidRow);
}

TEST(FlexGridModel, ClipReadsAndFillsTheSelectionWhicheverWayItWasMade)
{
    FlexGridModel m;
    fill(m, 4, 4);
    m.setRow(3);
    m.setCol(3);
    m.setRowSel(2);
    m.setColSel(1);
    const QString expected = QStringLiteral("2.1\t2.2\t2.3\r3.1\t3.2\t3.3");
    EXPECT_EQ(m.clip(), expected);
    m.setRow(2);
    m.setCol(1);
    m.setRowSel(3);
    m.setColSel(3);
    EXPECT_EQ(m.clip(), expected);

    // Setting: from the selection's top-left; what lies outside is dropped; unreached cells keep their text.
    m.setClip(QStringLiteral("a\tb\tc\td\re"));
    EXPECT_EQ(m.textMatrix(2, 1), QStringLiteral("a"));
    EXPECT_EQ(m.textMatrix(2, 3), QStringLiteral("c"));
    EXPECT_EQ(m.textMatrix(3, 1), QStringLiteral("e"));
    EXPECT_EQ(m.textMatrix(3, 2), QStringLiteral("3.2"));
    EXPECT_EQ(m.textMatrix(2, 0), QStringLiteral("2.0"));
    m.setClip(QStringLiteral("p\r\nq\r\nr")); // text from other programs ends rows with CR LF
    EXPECT_EQ(m.textMatrix(2, 1), QStringLiteral("p"));
    EXPECT_EQ(m.textMatrix(3, 1), QStringLiteral("q"));
}

TEST(FlexGridModel, CellFormatsFollowFillStyleAndClearRemovesThem)
{
    FlexGridModel m;
    fill(m, 4, 4);
    m.setRow(1);
    m.setCol(1);
    m.setRowSel(2);
    m.setColSel(2);
    m.setCellBackColor(flex::SysButtonFace); // single: only the current cell
    EXPECT_EQ(m.backColorAt(1, 1), flex::SysButtonFace);
    EXPECT_EQ(m.backColorAt(2, 2), flex::DefaultColor);
    m.setFillStyle(flex::FillRepeat);
    m.setCellForeColor(0x0000FF);
    m.setCellFontBold(true);
    m.setCellAlignment(flex::AlignRightCenter);
    m.setText(QStringLiteral("z"));
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) {
            EXPECT_EQ(m.foreColorAt(r, c), 0x0000FFu);
            EXPECT_TRUE(m.boldAt(r, c));
            EXPECT_EQ(m.alignmentAt(r, c), flex::AlignRightCenter);
            EXPECT_EQ(m.textMatrix(r, c), QStringLiteral("z"));
        }
    EXPECT_EQ(m.alignmentAt(3, 3), flex::AlignGeneral);
    m.setColAlignment(-1, flex::AlignCenterCenter);
    EXPECT_EQ(m.alignmentAt(3, 3), flex::AlignCenterCenter);
    EXPECT_EQ(m.alignmentAt(1, 1), flex::AlignRightCenter); // the cell's own wins

    m.setColWidth(2, 1500);
    m.clear();
    EXPECT_EQ(m.rows(), 4);
    EXPECT_EQ(m.textMatrix(1, 1), QString());
    EXPECT_EQ(m.textMatrix(0, 0), QString());
    EXPECT_EQ(m.backColorAt(1, 1), flex::DefaultColor);
    EXPECT_FALSE(m.boldAt(2, 2));
    EXPECT_EQ(m.colWidth(2), 1500);
    EXPECT_EQ(m.alignmentAt(1, 1), flex::AlignCenterCenter);
}

TEST(FlexGridModel, RedrawFalseHoldsBackRepaintingUntilSwitchedOn)
{
    FlexGridModel m;
    int repaints = 0;
    QObject::connect(&m, &FlexGridModel::changed, [&] { ++repaints; });
    m.setRedraw(false);
    m.setRows(50);
    for (int r = 0; r < 50; ++r)
        m.setTextMatrix(r, 0, "x");
    EXPECT_EQ(repaints, 0);
    m.setRedraw(true);
    EXPECT_EQ(repaints, 1);
}

TEST(FlexGridModel, ClicksSelectCellsRowsAndColumnsAndFireMouseEvents)
{
    FlexGridModel m;
    fill(m, 6, 4);
    m.setColWidth(-1, 1000);
    m.setRowHeight(-1, 200);
    Recorder rec(m);
    // A data cell: the cell moves first, then MouseDown; release gives MouseUp and Click.
    m.userMouseDown(flex::LeftButton, 0, 2500, 650);
    m.userMouseUp(flex::LeftButton, 0, 2500, 650);
    EXPECT_EQ(rec.take(), (QStringList{"Leave(1,1)", "Enter(3,2)", "RowCol(3,2)", "Sel(3,2-3,2)", "MouseDown(1 at 3,2)",
                                       "MouseUp(1)", "Click"}));

    // A row header selects the whole row left to right (Col = FixedCols, ColSel = Cols - 1).
    m.userMouseDown(flex::LeftButton, 0, 500, 450);
    m.userMouseUp(flex::LeftButton, 0, 500, 450);
    EXPECT_EQ(m.row(), 2);
    EXPECT_EQ(m.col(), 1);
    EXPECT_EQ(m.rowSel(), 2);
    EXPECT_EQ(m.colSel(), 3);
    // A column header selects the column; the corner selects everything.
    m.userMouseDown(flex::LeftButton, 0, 2500, 100);
    EXPECT_EQ(m.selTop(), 1);
    EXPECT_EQ(m.selBottom(), 5);
    EXPECT_EQ(m.selLeft(), 2);
    EXPECT_EQ(m.selRight(), 2);
    m.userMouseUp(flex::LeftButton, 0, 2500, 100);
    m.userMouseDown(flex::LeftButton, 0, 100, 100);
    EXPECT_EQ(m.clip().count('\r'), 4);
    m.userMouseUp(flex::LeftButton, 0, 100, 100);
    rec.take();

    // The right button moves nothing but tells the column under the mouse.
    m.setRow(1);
    m.setCol(1);
    rec.take();
    m.userMouseDown(flex::RightButton, 0, 3500, 900);
    EXPECT_EQ(m.row(), 1);
    EXPECT_EQ(m.col(), 1);
    EXPECT_EQ(m.mouseCol(), 3);
    EXPECT_EQ(rec.take(), QStringList{"MouseDown(2 at 4,3)"});
    m.userMouseUp(flex::RightButton, 0, 3500, 900);
    EXPECT_EQ(rec.take(), QStringList{"MouseUp(2)"});

    // Beyond the last column there is no cell.
    m.userMouseDown(flex::LeftButton, 0, 9000, 300);
    EXPECT_EQ(m.mouseCol(), -1);
    EXPECT_EQ(m.col(), 1);
    m.userMouseUp(flex::LeftButton, 0, 9000, 300);
}

TEST(FlexGridModel, DragExtendsTheSelectionAndDoubleClickFiresOnce)
{
    FlexGridModel m;
    fill(m, 6, 4);
    m.setColWidth(-1, 1000);
    m.setRowHeight(-1, 200);
    m.userMouseDown(flex::LeftButton, 0, 1500, 250); // cell (1, 1)
    Recorder rec(m);
    m.userMouseMove(flex::LeftButton, 0, 2500, 650); // over (3, 2)
    m.userMouseUp(flex::LeftButton, 0, 2500, 650);
    EXPECT_EQ(m.row(), 1);
    EXPECT_EQ(m.col(), 1);
    EXPECT_EQ(m.rowSel(), 3);
    EXPECT_EQ(m.colSel(), 2);
    EXPECT_EQ(rec.take(), (QStringList{"Sel(1,1-3,2)", "MouseUp(1)", "Click"}));
    // Moving without the button changes nothing but the mouse cell.
    m.userMouseMove(0, 0, 3500, 1050);
    EXPECT_EQ(m.rowSel(), 3);
    EXPECT_EQ(m.mouseRow(), 5);

    // The second press of a double click is the DblClick; no second Click follows.
    m.userMouseDown(flex::LeftButton, 0, 1500, 250);
    m.userMouseUp(flex::LeftButton, 0, 1500, 250);
    m.userDblClick(flex::LeftButton, 0, 1500, 250);
    m.userMouseUp(flex::LeftButton, 0, 1500, 250);
    EXPECT_EQ(rec.take(),
              (QStringList{"Sel(1,1-1,1)", "MouseDown(1 at 1,1)", "MouseUp(1)", "Click", "DblClick", "MouseUp(1)"}));
    EXPECT_EQ(m.mouseCol(), 1);
}

TEST(FlexGridModel, GeometryScrollsByWholeRowsAndKeepsFixedRowsInPlace)
{
    FlexGridModel m;
    fill(m, 20, 6);
    m.setRowHeight(-1, 200);
    m.setColWidth(-1, 1000);
    m.setColWidth(2, -1); // back to the default
    EXPECT_EQ(m.colWidth(2), m.defaultColWidth());
    m.setClientSize(4000, 1000); // a fixed row and four data rows
    EXPECT_EQ(m.maxTopRow(), 16);
    EXPECT_EQ(m.pageRows(), 4);
    EXPECT_TRUE(m.rowIsVisible(4));
    EXPECT_FALSE(m.rowIsVisible(5));
    m.setTopRow(19); // beyond the last page: clamped
    EXPECT_EQ(m.topRow(), 16);
    m.setTopRow(0); // into the fixed rows: clamped
    EXPECT_EQ(m.topRow(), 1);
    m.setTopRow(3);
    EXPECT_EQ(m.rowPos(0), 0);
    EXPECT_EQ(m.rowPos(3), 200);
    EXPECT_EQ(m.rowPos(1), -200);
    EXPECT_EQ(m.hitRow(250), 3);
    EXPECT_EQ(m.hitRow(100), 0);
    EXPECT_FALSE(m.rowIsVisible(2));
    // Columns scroll the same way behind the fixed column.
    m.setLeftCol(3);
    EXPECT_EQ(m.colPos(0), 0);
    EXPECT_EQ(m.colPos(3), 1000);
    EXPECT_EQ(m.colPos(2), 1000 - m.defaultColWidth());
    EXPECT_EQ(m.hitCol(500), 0);
    EXPECT_EQ(m.hitCol(1500), 3);
    EXPECT_FALSE(m.colIsVisible(2));
    m.setLeftCol(1);

    // Reading CellTop brings the current cell into view, as an editor laid over it needs.
    m.setRow(12);
    EXPECT_EQ(m.topRow(), 3); // setting Row does not scroll
    EXPECT_EQ(m.cellTop(), 800);
    EXPECT_EQ(m.topRow(), 9);
    EXPECT_EQ(m.cellHeight(), 200);
    // Arrow keys scroll the moved-to cell into view.
    m.userKeyDown(flex::key::Down, 0);
    EXPECT_EQ(m.topRow(), 10);
    EXPECT_TRUE(m.rowIsVisible(13));
    // A bigger window lowers the last top row and pulls TopRow back.
    m.setClientSize(4000, 3000);
    EXPECT_EQ(m.maxTopRow(), 6);
    EXPECT_EQ(m.topRow(), 6);
}
