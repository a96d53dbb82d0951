/*
 * Checks the ordering of cells of any type, the two sorts, and the helpers that pick or append a
 * table row. The sorts work in place; their key is a column counted from 0, or -1 for a
 * one-dimensional array, and the last number selects ascending (1) or descending (0) order.
 * SortArray orders cells by type and character code, while SortArrayNum reads each key as a number
 * first. They also fail differently: SortArray and AppendArrayRows throw, whereas SortArrayNum and
 * FnSelectRows can report through a recorder.
 */
#include "compinputs/ArraySort.h"
#include "TestErrors.h"
#include "CellHelpers.h"
#include <gtest/gtest.h>

using namespace vorn;
using vb::Variant;
using vb::VArray;
using vorntest::table;
using vorntest::textList;
using vorntest::textsOf;

namespace {

using Recorder = vorntest::RecordingNotices;

VArray cells(std::initializer_list<Variant> items)
{
    VArray a = VArray::make1D(int(items.size()));
    int i = 0;
    for (const Variant &v : items)
        a.at({i++}) = v;
    return a;
}

// Joins the debug texts of the cells, so that arrays of mixed types can be compared in one
// expectation.
QString dump(const VArray &a)
{
    QStringList out;
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        out << a.at({i}).debugText();
    return out.join(' ');
}

} // namespace

TEST(CompareCells, AnyTypeOrderingRules)
{
    // Empty takes the kind of the cell it meets: 0 against a number, an empty text against a text.
    // It therefore equals both 0 and "", although a number sorts below any text, so equality does
    // not carry over from one pair to the next.
    struct Case {
        Variant a, b;
        CellOrder expected;
    } cases[] = {
        {Variant(3), Variant(2.5), CellOrder::Greater},
        {Variant("B"), Variant("a"), CellOrder::Less},    // by character code: capitals first
        {Variant("10"), Variant("9"), CellOrder::Less},   // digits compare as characters
        {Variant("M1"), Variant("M10"), CellOrder::Less}, // a beginning is the smaller
        {Variant(1000), Variant("A"), CellOrder::Less},   // a number is below any text
        {Variant(5), Variant("5"), CellOrder::Less},      // and never equal to one
        {Variant(), Variant(0), CellOrder::Equal},
        {Variant(), Variant(""), CellOrder::Equal},
        {Variant(), Variant(-1), CellOrder::Greater},
        {Variant(), Variant(), CellOrder::Equal},
        {Variant::null(), Variant::null(), CellOrder::Unordered},
        {Variant(1), Variant::null(), CellOrder::Unordered},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareCells(c.a, c.b), c.expected)
            << c.a.debugText().toStdString() << " vs " << c.b.debugText().toStdString();
}

TEST(SortArray, OneDimensionalByTextAndMixedKinds)
{
    VArray labels = textList({"M5-9", "M10-14", "F0-4"});
    SortArray(labels, -1, 1);
    EXPECT_EQ(textsOf(Variant(labels)), QStringList({"F0-4", "M10-14", "M5-9"}));

    // Ascending order puts the numbers before the text; descending order is the exact reverse.
    VArray mixed = cells({Variant(3), Variant("A"), Variant(1)});
    SortArray(mixed, -1, 1);
    EXPECT_EQ(dump(mixed), dump(cells({Variant(1), Variant(3), Variant("A")})));
    SortArray(mixed, -1, 0);
    EXPECT_EQ(dump(mixed), dump(cells({Variant("A"), Variant(3), Variant(1)})));

    // The 2 and the 1 still change places across the Null, which stays in the middle.
    VArray withNull = cells({Variant(2), Variant::null(), Variant(1)});
    SortArray(withNull, -1, 1); // Null never compares, so it never moves through a comparison with itself
    EXPECT_EQ(dump(withNull), dump(cells({Variant(1), Variant::null(), Variant(2)})));
}

TEST(SortArray, RowsMoveWholeAndTiesAreNotStable)
{
    // The key is the second column. Row c has the smallest key and ends up first, while a and b,
    // both with key 2, come out in reverse order; callers cannot rely on the earlier order of
    // equal keys.
    VArray t = table({{Variant("a"), Variant(2)}, {Variant("b"), Variant(2)}, {Variant("c"), Variant(1)}});
    SortArray(t, 1, 1);
    EXPECT_EQ(t.at({0, 0}).toString() + t.at({1, 0}).toString() + t.at({2, 0}).toString(), QStringLiteral("cba"));
    EXPECT_EQ(t.at({0, 1}).toInt(), 1);

    VArray one = table({{Variant("x"), Variant(7)}});
    SortArray(one, 0, 1);
    EXPECT_EQ(one.at({0, 0}).toString(), QStringLiteral("x"));
}

TEST(SortArray, KeysThatDoNotFitRaise)
{
    // The key has to fit the shape: -1 is refused for a table, a column number for a
    // one-dimensional list, and column 2 for a table whose last column is 1. An array without
    // dimensions and a plain number are refused too.
    VArray t = table({{Variant(1), Variant(2)}});
    VArray l = textList({"a", "b"});
    VArray none;
    EXPECT_THROW(SortArray(t, -1, 1), vb::VbError);
    EXPECT_THROW(SortArray(none, -1, 1), vb::VbError);
    EXPECT_THROW(SortArray(l, 0, 1), vb::VbError);
    EXPECT_THROW(SortArray(t, 2, 1), vb::VbError);
    Variant number(5);
    EXPECT_THROW(SortArray(number, -1, 1), vb::VbError);
}

TEST(SortArrayNum, NumericKeysFromTextAndItsOwnErrorBox)
{
    // A text that does not start with a number counts as 0, so "x" comes before 9; by characters
    // "10" would come before "9".
    VArray a = textList({"10", "9", "x"});
    SortArrayNum(a, -1, 1);
    EXPECT_EQ(textsOf(Variant(a)), QStringList({"x", "9", "10"}));
    // Only the leading digits count: "12abc" is read as 12 and follows 3.
    VArray b = textList({"12abc", "3"});
    SortArrayNum(b, -1, 1);
    EXPECT_EQ(textsOf(Variant(b)), QStringList({"3", "12abc"}));
    // The keys are read as 16 (hexadecimal 10), 12 (blanks between digits are skipped) and 2.5,
    // which is already the descending order.
    VArray c = cells({Variant(2.5), Variant("&H10"), Variant(" 1 2")});
    SortArrayNum(c, -1, 0);
    EXPECT_EQ(dump(c), dump(cells({Variant("&H10"), Variant(" 1 2"), Variant(2.5)})));

    // A Null key has no number. The sort catches that error itself and reports its number and
    // text, where SortArray would just leave Null unordered.
    Recorder r;
    VArray d = cells({Variant(2), Variant::null(), Variant(1)});
    EXPECT_NO_THROW(SortArrayNum(d, -1, 1, &r));
    ASSERT_EQ(r.texts.size(), 1);
    EXPECT_EQ(r.texts[0], QStringLiteral("94     Invalid use of Null"));
}

TEST(FnSelectRows, FirstMatchingRowAsAOneRowTable)
{
    // Rows 3 and 5 both hold S1, so the result shows that the search stops at the first match.
    VArray t = VArray::make2D(6, 2);
    for (int r = 0; r < 6; ++r) {
        t.at({r, 0}) = Variant(QStringLiteral("row%1").arg(r));
        t.at({r, 1}) = Variant(r == 3 || r == 5 ? "S1" : "S2");
    }
    Variant hit = FnSelectRows(Variant(t), Variant("S1"), 1);
    ASSERT_TRUE(hit.isArray());
    EXPECT_EQ(hit.array().ubound(1), 0);
    EXPECT_EQ(hit.array().at({0, 0}).toString(), QStringLiteral("row3"));

    // No match gives Empty, but a missing table gives an empty text; callers have to expect both.
    EXPECT_TRUE(FnSelectRows(Variant(t), Variant("S9"), 1).isEmpty());
    EXPECT_TRUE(FnSelectRows(Variant(), Variant("S1"), 1).sameAs(Variant("")));

    // An empty search value gives an empty text, even though the first row has a matching cell.
    VArray blank = table({{Variant(), Variant("")}, {Variant("k"), Variant(1)}});
    EXPECT_TRUE(FnSelectRows(Variant(blank), Variant(""), 1).sameAs(Variant("")));

    // The text "12" does not match the number 12, as in the cell ordering, where a number never
    // equals a text.
    VArray digits = table({{Variant("12"), Variant(1)}});
    EXPECT_TRUE(FnSelectRows(Variant(digits), Variant(12), 0).isEmpty());

    // A column outside the table is reported and gives Empty instead of throwing.
    Recorder r;
    EXPECT_TRUE(FnSelectRows(Variant(t), Variant("S1"), 5, &r).isEmpty());
    EXPECT_EQ(r.texts, QStringList({"Subscript out of range"}));
}

TEST(AppendArrayRows, AppendsOneRow)
{
    // Appending to Empty returns just the new row, so a caller can build up a table from nothing.
    VArray b = table({{Variant("x"), Variant(9)}});
    VArray first = AppendArrayRows(Variant(), Variant(b));
    ASSERT_EQ(first.ubound(1), 0);
    EXPECT_EQ(first.at({0, 1}).toInt(), 9);

    // The existing four rows keep their places and the new one follows as row 4.
    VArray a = VArray::make2D(4, 2);
    a.at({3, 0}) = Variant("last");
    VArray five = AppendArrayRows(Variant(a), Variant(b));
    EXPECT_EQ(five.ubound(1), 4);
    EXPECT_EQ(five.at({3, 0}).toString(), QStringLiteral("last"));
    EXPECT_EQ(five.at({4, 0}).toString(), QStringLiteral("x"));

    // Both tables need the same number of columns (three against two throws), and there must be a
    // row to append.
    VArray wide = VArray::make2D(1, 3);
    EXPECT_THROW(AppendArrayRows(Variant(a), Variant(wide)), vb::VbError);
    EXPECT_THROW(AppendArrayRows(Variant(a), Variant()), vb::VbError);
}
