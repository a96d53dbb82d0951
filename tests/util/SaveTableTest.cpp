// The Save As rule for grid texts: which texts are figures, and the table it makes of a grid's rows.
#include "ArrayText.h"
#include "util/SaveTable.h"
#include <gtest/gtest.h>

using namespace vorn;

TEST(SaveTable, FiguresAreTheNumbersAGridShowsAndCodesAreNone)
{
    struct Case {
        const char *text;
        bool figure;
        double value;
    };
    // A leading zero before another digit marks a code, so 007 and -01 are none, while 0 and 0.75
    // are figures. Commas must separate groups of three: 1,234.5 counts and 1,23 does not. Blanks
    // around a number are ignored. The value 0 in the cases that are no figures is only a filler.
    const Case cases[] = {{"120", true, 120}, {"-3.25", true, -3.25}, {"1,234.5", true, 1234.5}, {"1E-05", true, 1e-5},
                          {".5", true, 0.5},  {"0", true, 0},         {"0.75", true, 0.75},      {" 7 ", true, 7},
                          {"+2", true, 2},    {"007", false, 0},      {"-01", false, 0},         {"A01", false, 0},
                          {"0-4", false, 0},  {"80-w", false, 0},     {"NA", false, 0},          {"W", false, 0},
                          {"", false, 0},     {"E5", false, 0},       {"1,23", false, 0},        {"12abc", false, 0},
                          {"-", false, 0}};
    for (const Case &c : cases) {
        const std::optional<double> f = util::figureOf(QString::fromLatin1(c.text));
        EXPECT_EQ(f.has_value(), c.figure) << c.text;
        // The value is read only when there is one, so a wrongly refused text fails the check
        // above without an empty optional being dereferenced.
        if (c.figure && f) {
            EXPECT_DOUBLE_EQ(*f, c.value) << c.text;
        }
    }
}

TEST(SaveTable, LabelColumnsAndHeadingRowsKeepTheirTextsEveryFigureBecomesANumber)
{
    vb::VArray a = vb::VArray::make2D(4, 4);
    // The 1 in the first column would be a figure anywhere else; it shows that the label column is
    // kept by its position and not by its text.
    const char *cells[4][4] = {{"Code", "Age", "ax", "Figure"},
                               {"007", "0", "0.1", "12.5"},
                               {"1", "1-4", "NA", ""},
                               {"A01", "5", "0.5", "1,200"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a(r, c) = vb::Variant(QString::fromLatin1(cells[r][c]));
    // One label column and one heading row are to be kept as texts.
    const vb::Variant t = util::figuresAsNumbers(vb::Variant(a), 1, 1);
    ASSERT_TRUE(t.isArray());
    // This refers into t, which must outlive it.
    const vb::VArray &b = t.array();
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(b(0, c).isString()) << "the heading row, column " << c;
    for (int r = 1; r < 4; ++r)
        EXPECT_TRUE(b(r, 0).isString()) << "the code of row " << r << " stays a text";
    // A lone 0 becomes a number and is not taken for a code or an empty cell.
    EXPECT_EQ(b(1, 1).type(), vb::VarType::Double);
    EXPECT_TRUE(b(2, 1).isString()) << "an age group is no figure";
    EXPECT_EQ(b(1, 2).toDouble(), 0.1);
    EXPECT_EQ(b(2, 2).toString(), "NA");
    EXPECT_TRUE(b(2, 3).isEmpty()) << "an empty cell writes nothing";
    // The grouping comma is dropped: 1,200 becomes 1200.
    EXPECT_EQ(b(3, 3).toDouble(), 1200);
    EXPECT_TRUE(a(1, 3).isString()) << "the rows given are left as they were";
    // A value that is no array comes back unchanged.
    EXPECT_EQ(util::figuresAsNumbers(vb::Variant(QStringLiteral("x")), 0).toString(), "x");
}
