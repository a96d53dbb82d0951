// Grids and arrays: filling with and without header cells, reading back, recordsets, column widths.
#include "UtilTestSupport.h"
#include "TestDirs.h"
#include "platform/db/Database.h"
#include "platform/ui/Twips.h"
#include "platform/grid/FlexGridModel.h"
#include "util/GridArray.h"
#include "util/GridView.h"
#include <QWidget>
#include <gtest/gtest.h>

using namespace vorn;
using namespace utiltest;
using vb::Variant;
using vorn::grid::FlexGridModel;

namespace {
// Joins the cells with commas and the rows with slashes, fixed cells included, so one string
// checks both the size and the contents of a grid.
QString gridTexts(const FlexGridModel &g)
{
    QStringList rows;
    for (int r = 0; r < g.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.cols(); ++c)
            cells << g.textMatrix(r, c);
        rows << cells.join(",");
    }
    return rows.join("/");
}
}

TEST(FnArrToGrid, WholeArrayWithHeaderCells)
{
    FlexGridModel g;
    FnArrToGrid(arr({{"h1", "h2"}, {1.5, Variant::null()}, {"x", 7}}), g, 1, 1);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.cols(), 2);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.fixedCols(), 1);
    EXPECT_EQ(gridTexts(g), "h1,h2/1.5,/x,7");
    // The fill has to return with redraw on.
    EXPECT_TRUE(g.redraw());
}

TEST(FnArrToGrid, FixedCountsAreCappedAndNonArraysIgnored)
{
    struct Case {
        Variant a;
        // The fixed column count comes before the fixed row count, as in the call to FnArrToGrid,
        // while the wanted values below are in the opposite order. The cap leaves one row and one
        // column unfixed: three rows with 5 asked give 2, and a single cell gives 0 and 0.
        int16_t fc, fr;
        int wantFr, wantFc;
    } cases[] = {
        {arr({{"a"}, {"b"}, {"c"}}), 0, 5, 2, 0},
        {arr({{"a"}}), 1, 1, 0, 0},
    };
    for (const Case &c : cases) {
        FlexGridModel g;
        FnArrToGrid(c.a, g, c.fc, c.fr);
        EXPECT_EQ(g.fixedRows(), c.wantFr);
        EXPECT_EQ(g.fixedCols(), c.wantFc);
    }
    FlexGridModel g;
    // Written without sizing the grid first, so this also relies on a new grid having a cell at
    // row 1, column 1.
    g.setTextMatrix(1, 1, "keep");
    FnArrToGrid(Variant(""), g, 1, 1);
    EXPECT_EQ(g.textMatrix(1, 1), "keep");
}

TEST(FnFillGrid, KeepsFixedCellsNumbersRowsAndWritesHeader)
{
    FlexGridModel g;
    g.setRows(4);
    g.setCols(3);
    g.setFixedRows(2);
    g.setFixedCols(1);
    // Both counts 0: FnArrToGrid hands over to FnFillGrid.
    FnArrToGrid(arr({{"a", "b"}, {"c", Variant::null()}}), g, 0, 0, vec({"H1", "H2"}));
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.cols(), 3);
    // Of the two fixed rows, row 0 stays blank and the header goes into row 1, the one next to the
    // data. The fixed column gets the grid's own row index, so numbering starts at 2 here, not 1.
    EXPECT_EQ(gridTexts(g), ",,/,H1,H2/2,a,b/3,c,");

    FlexGridModel plain;
    plain.setFixedRows(0);
    plain.setFixedCols(0);
    FnFillGrid(arr({{"a", "b"}}), plain, vec({"H1", "H2"})); // no fixed row: the header is overwritten
    EXPECT_EQ(gridTexts(plain), "a,b");
}

TEST(FnGridToArr, RoundTripsAsTexts)
{
    FlexGridModel g;
    Variant a = arr({{"x", 12.5}, {3, Variant::null()}});
    FnFillGrid(a, g);
    Variant back = FnGridToArr(g);
    EXPECT_EQ(texts(back), "x,12.5/3,");
    // Numbers come back as texts, since the grid holds only text: 12.5 went in as a number.
    EXPECT_TRUE(back.array()(0, 1).sameAs(Variant("12.5")));
    // A grid made of fixed rows only has nothing to read.
    FlexGridModel fixedOnly;
    fixedOnly.setRows(1);
    EXPECT_THROW(FnGridToArr(fixedOnly), vb::VbError);
}

TEST(FnRsToArr, ReadsDataAndNames)
{
    auto dir = vorntest::makeTempDir();
    vorn::db::Database db;
    db.create(dir->filePath("t.mdb"));
    db.execute("CREATE TABLE T (Code TEXT(5), Age SMALLINT)");
    vorn::db::Recordset empty = db.openRecordset("T");
    // A recordset without records gives the Boolean False instead of an array, so a caller must
    // test for an array before indexing the result.
    EXPECT_TRUE(FnRsToArr(empty).sameAs(Variant(false)));
    db.execute("INSERT INTO T VALUES (?, 1)", {Variant("a")});
    db.execute("INSERT INTO T VALUES (NULL, 2)");
    vorn::db::Recordset rs = db.openRecordset("T");
    Variant r = FnRsToArr(rs);
    ASSERT_TRUE(r.isArray());
    // The result nests two arrays: element 0 holds the records, element 1 the field names. The #
    // stands for the Null code of the second record.
    EXPECT_EQ(texts(r.array()(0)), "a,1/#,2");
    EXPECT_EQ(show(r.array()(1)), show(vec({"Code", "Age"})));
    // Reading moves the recordset to its end, so a caller who needs the records again must
    // reposition it.
    EXPECT_TRUE(rs.eof());
}

TEST(FnAutoColWidth, WidthsFromHeaderAndValues)
{
    FlexGridModel g;
    g.setRows(2);
    g.setCols(4);
    const char *header[] = {"abc", "abcdefghij", "", "ab"};
    const char *value[] = {"1234", "12345", "1", "abcdef"};
    for (int c = 0; c < 4; ++c) {
        g.setTextMatrix(0, c, header[c]);
        g.setTextMatrix(1, c, value[c]);
    }
    FnAutoColWidth(g, false);
    EXPECT_EQ(g.colWidth(0), 500);  // 10 * 10 * 4 + 100
    EXPECT_EQ(g.colWidth(1), 2275); // 10 * 20 * 11 + 75
    EXPECT_EQ(g.colWidth(2), 575);  // empty header counts 3: 10 * 10 * 5 + 75
    // The value is longer than the header, 6 characters against 2, and sets the width as in column
    // 0: 10 * 10 * 6 + 100.
    EXPECT_EQ(g.colWidth(3), 700);
    EXPECT_EQ(g.fontSize(), 10);
}

TEST(FnAutoColWidth, FitsTheViewOnlyWhenItsContainerIsWideEnough)
{
    QWidget wide, narrow;
    wide.resize(2000, 300);
    narrow.resize(50, 300);
    // Declared after their parents so that they are destroyed first; a parent destroyed earlier
    // would delete these stack objects itself.
    QWidget inWide(&wide), inNarrow(&narrow);
    inWide.resize(100, 100);
    inNarrow.resize(40, 100);
    FlexGridModel g;
    g.setRows(1);
    g.setCols(2);
    g.setTextMatrix(0, 0, "abc");
    g.setTextMatrix(0, 1, "abc");
    FnAutoColWidth(g, true, &inWide);
    // The extra 300 twips are added before the conversion, so the sum is turned into pixels once.
    EXPECT_EQ(inWide.width(), vorn::ui::twipsToPixelsX(g.colWidth(0) + g.colWidth(1) + 300));
    FnAutoColWidth(g, true, &inNarrow);
    // The columns need more than the 50 pixels of the container, so the view keeps its width.
    EXPECT_EQ(inNarrow.width(), 40);
}

TEST(SetGridColAlign, EveryColumnFixedOnesIncluded)
{
    FlexGridModel g;
    g.setCols(3);
    SetGridColAlign(g, 7);
    // Starts at column 0, not at the first unfixed one, to cover fixed columns too.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g.colAlignment(c), 7);
}
