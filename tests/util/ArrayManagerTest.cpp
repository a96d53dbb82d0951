// The array routines: blank removal, distinct values, row filters, column moves, row appends and text splitting.
#include "UtilTestSupport.h"
#include "GTestServices.h"
#include "util/ArrayManager.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace utiltest;
using vb::Variant;

namespace {
const Variant E; // Empty
const Variant N = Variant::null();
const Variant S(QString("")); // the empty text
}

TEST(FnRmvBlanks, KeepsRowsWithAnyNonBlankCell)
{
    Notices notices;
    // Empty, "" and Null are blank; a space and 0 are not.
    Variant a = arr({{E, S, N}, {"x", E, E}, {N, N, N}, {" ", E, E}, {0, E, E}, {S, S, S}});
    EXPECT_EQ(texts(FnRmvBlanks(a, 2, &notices)), "x,~,~/ ,~,~/0,~,~");
    EXPECT_TRUE(FnRmvBlanks(arr({{E, S}, {N, E}}), 2, &notices).sameAs(Variant(QString())));
    EXPECT_TRUE(FnRmvBlanks(Variant(5), 2, &notices).sameAs(Variant(QString())));
    EXPECT_TRUE(FnRmvBlanks(a, 3, &notices).isEmpty());
}

TEST(FnRmvBlanks, OneDimensionalMode)
{
    Notices notices;
    EXPECT_EQ(show(FnRmvBlanks(vec({E, "a", N, S, 0, "b"}), 1, &notices)), show(vec({"a", 0, "b"})));
    EXPECT_TRUE(FnRmvBlanks(vec({E, S, N}), 1, &notices).isEmpty()); // the empty value, not the empty text
}

TEST(FnDistinctVals, UsesCellEquality)
{
    Notices notices;
    Variant a = arr({{1}, {"1"}, {"a"}, {"A"}, {N}, {1.0}, {N}, {E}, {S}, {0}});
    // 1 and "1" differ, "a" and "A" differ, each Null is its own value, Empty equals "" and 0.
    EXPECT_EQ(show(FnDistinctVals(a, 0, &notices)), show(vec({1, "1", "a", "A", N, N, E})));
}

TEST(FnSelRowsByVal, TableOfCases)
{
    Notices notices;
    Variant a = arr({{"k1", 1}, {"k2", 2}, {"k1", 3}, {N, 4}, {S, 5}, {E, E}, {1, 6}});
    struct Case {
        Variant value;
        QString expect;
    } cases[] = {
        {"k1", "k1,1/k1,3"},
        {"K1", "<String(\"\")>"}, // case matters; nothing kept gives the empty text
        {S, ",5"},                // "" selects empty cells; the all-blank row is dropped
        {N, "<String(\"\")>"},    // Null selects nothing
        {1, "1,6"},               // a number does not equal the text "1"
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(FnSelRowsByVal(a, c.value, 0, &notices)), c.expect) << c.value.debugText().toStdString();
}

TEST(FnRmvRowsByVal, RemovesMatchesAndBlankRows)
{
    Notices notices;
    Variant a = arr({{"k1", 1}, {E, E}, {"k2", 2}, {"k1", 3}, {N, 4}});
    EXPECT_EQ(texts(FnRmvRowsByVal(a, 0, "k1", &notices)), "k2,2/#,4");
    EXPECT_EQ(texts(FnRmvRowsByVal(a, 0, N, &notices)), "k1,1/k2,2/k1,3/#,4"); // Null removes nothing
    EXPECT_TRUE(FnRmvRowsByVal(arr({{"k1"}}), 0, "k1", &notices).sameAs(Variant(QString())));
}

TEST(FnMoveArrCol, MovesEitherWay)
{
    Notices notices;
    Variant a = arr({{"A", "B", "C", "D", "E"}});
    EXPECT_EQ(texts(FnMoveArrCol(a, 1, 3, &notices)), "A,C,D,B,E");
    EXPECT_EQ(texts(FnMoveArrCol(a, 3, 1, &notices)), "A,D,B,C,E");
    EXPECT_EQ(texts(FnMoveArrCol(a, 2, 2, &notices)), "A,B,C,D,E");
    EXPECT_TRUE(FnMoveArrCol(a, 5, 1, &notices).sameAs(Variant(false)));
    EXPECT_TRUE(FnMoveArrCol(a, 0, -1, &notices).sameAs(Variant(false)));
}

TEST(FnRmvArrColAndElem, RemoveAndLetErrorsThrough)
{
    EXPECT_EQ(texts(FnRmvArrCol(arr({{"a", "b", "c"}, {"d", "e", "f"}}), 1)), "a,c/d,f");
    EXPECT_EQ(show(FnRmvArrElem(vec({"a", "b", "c"}), 0)), show(vec({"b", "c"})));
    EXPECT_THROW(FnRmvArrCol(arr({{"a"}}), 1), vb::VbError);
    EXPECT_THROW(FnRmvArrElem(vec({"a"}), 3), vb::VbError);
    EXPECT_THROW(FnRmvArrCol(Variant("x"), 0), vb::VbError);
}

TEST(FnAppendRow, AppendsOrRefuses)
{
    Notices notices;
    Variant a;
    EXPECT_TRUE(FnAppendRow(a, vec({"a", 1}), &notices));
    EXPECT_TRUE(FnAppendRow(a, vec({"b", 2}), &notices));
    EXPECT_EQ(texts(a), "a,1/b,2");
    EXPECT_FALSE(FnAppendRow(a, vec({"c", 3, 4}), &notices)); // three elements into two columns
    EXPECT_FALSE(FnAppendRow(a, Variant("c"), &notices));
    EXPECT_EQ(texts(a), "a,1/b,2");
}

TEST(FnTextToArr, SplitsLinesAndFields)
{
    Notices notices;
    vorn::ui::GTestServices ui;
    struct Case {
        QString text;
        QString col;
        const char *expect;
    } cases[] = {
        {"a;b;c\r\nd;e\r\n", ";", "a,b,c/d,e,~"},
        {"a;b\r\nc;d;e;f\r\n", ";", "a,b,~,~/c,d,e,f"}, // the widest row decides the width
        {"a;b\r\nc;d", ";", "a,b/c,d"},                 // a last line without a line end is read
        {"a;b\nc;d\n", ";", "a,b/c,d"},                 // LF-only line ends
        {"a;b\rc;d\r", ";", "a,b/c,d"},                 // CR-only line ends
        {"\r\n\r\n  ;  \r\nx\r\n\r\n", ";", "x"},       // blank lines dropped anywhere
        {"  a  ; b \r\n", ";", "a,b"},                  // fields trimmed
        {"a;;c\r\n", ";", "a,,c"},                      // an empty field is an empty text
        {"\"a;b\";\"x\"\"y\"\r\n\"l1\r\nl2\";z\r\n", ";", "a;b,x\"y/l1\r\nl2,z"}, // quoted fields
        {"\"open;b\r\n", ";", "\"open,b"},                                        // an unclosed quote is literal
        {"a\tb\t\r\nc\t\t\r\n", "\t", "a,b/c,"}, // clipboard text: the closing TAB adds no column
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(FnTextToArr(c.text, "\r\n", c.col, &notices)), c.expect) << c.text.toStdString();
    EXPECT_TRUE(FnTextToArr("\r\n\r\n", "\r\n", ";", &notices).sameAs(Variant(QString())));
    // Short rows end in Empty cells, present fields are texts.
    Variant r = FnTextToArr("a;\r\nb\r\n", "\r\n", ";", &notices);
    EXPECT_TRUE(r.array()(0, 1).sameAs(Variant(QString())));
    EXPECT_TRUE(r.array()(1, 1).isEmpty());
}

TEST(FnTextToArr, EmptyTextReadsTheClipboardAndBadSeparatorsAreShown)
{
    Notices notices;
    vorn::ui::GTestServices ui;
    ui.clipboard.setText("p\tq\t\r\n");
    EXPECT_EQ(texts(FnTextToArr("", "\r\n", "\t", &notices)), "p,q");
    EXPECT_TRUE(notices.seen.empty());
    EXPECT_TRUE(FnTextToArr("a;b", "\r\n", "", &notices).sameAs(Variant(QString())));
    EXPECT_TRUE(notices.only().text.contains("Invalid procedure call"));
}

TEST(FnCountChar, CountsIgnoringCase)
{
    Notices notices;
    vorn::ui::GTestServices ui;
    EXPECT_EQ(FnCountChar("aAbA", "a", &notices), 3);
    EXPECT_EQ(FnCountChar("a;b;c", ";x", &notices), 2);
    EXPECT_TRUE(notices.seen.empty());
    EXPECT_EQ(FnCountChar("abc", "", &notices), 0);
    EXPECT_TRUE(notices.only().text.contains("Invalid procedure call"));
}

TEST(ArrayRoutines, ReportErrorsInABox)
{
    Notices notices;
    vorn::ui::GTestServices ui;
    EXPECT_TRUE(FnDistinctVals(Variant("not an array"), 0, &notices).isEmpty());
    const vorn::ui::Notice n = notices.only();
    EXPECT_TRUE(n.text.contains("Type mismatch")) << n.text.toStdString();
    EXPECT_EQ(n.severity, vorn::ui::Severity::Plain);
    EXPECT_TRUE(n.title.isEmpty()); // shown under the application's title
    EXPECT_TRUE(ui.prompter.boxes().empty());
}
