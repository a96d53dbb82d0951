// InsertToArray and DelFltr, the main window's array routines.
#include "app/MainMenuRoutines.h"
#include "GTestServices.h"
#include <gtest/gtest.h>

using namespace vorn;
using vb::Variant;

namespace {

// Checks two routines on two-dimensional tables that the helpers build from literal rows and read
// back by their first column. InsertToArray must leave its argument alone while DelFltr writes its
// result into it, so the tests look at both result and argument. Input that does not fit brings a
// message box and an Empty result, which is why an answer is queued before such calls.
Variant row(std::initializer_list<Variant> cells)
{
    vb::VArray r = vb::VArray::make1D(int(cells.size()));
    int i = 0;
    for (const Variant &c : cells)
        r(i++) = c;
    return Variant(r);
}

// The first row sets the number of columns, so at least one row is needed and no later row may be
// longer.
Variant table(std::initializer_list<std::initializer_list<Variant>> rows)
{
    const int n = int(rows.size());
    const int m = int(rows.begin()->size());
    vb::VArray a = vb::VArray::make2D(n, m);
    int i = 0;
    for (const auto &r : rows) {
        int j = 0;
        for (const Variant &c : r)
            a(i, j++) = c;
        ++i;
    }
    return Variant(a);
}

QStringList column0(const Variant &v)
{
    QStringList out;
    const vb::VArray &a = v.array();
    for (int i = 0; i <= a.ubound(1); ++i)
        out << (a(i, 0).isString() ? a(i, 0).toString() : a(i, 0).debugText());
    return out;
}

} // namespace

TEST(InsertToArray, AppendsARowToACopy)
{
    ui::GTestServices services;
    const Variant one = InsertToArray(Variant(), row({"a", "b", "c"}));
    ASSERT_TRUE(one.isArray());
    EXPECT_EQ(one.array().ubound(1), 0);
    EXPECT_EQ(one.array().ubound(2), 2);
    EXPECT_EQ(one.array()(0, 2).toString(), "c");

    const Variant two = table({{"a", "b", "c"}, {"d", "e", "f"}});
    // Two cells go into three columns: the missing third one stays Empty.
    const Variant three = InsertToArray(two, row({"g", "h"}));
    ASSERT_TRUE(three.isArray());
    EXPECT_EQ(three.array().ubound(1), 2);
    EXPECT_EQ(three.array().ubound(2), 2);
    EXPECT_EQ(three.array()(2, 1).toString(), "h");
    EXPECT_TRUE(three.array()(2, 2).isEmpty());
    EXPECT_EQ(two.array().ubound(1), 1) << "the argument is not changed";

    // Four cells do not fit into three columns.
    services.prompter.answerMsg(ui::vbOK, QStringLiteral("Subscript out of range"));
    EXPECT_TRUE(InsertToArray(two, row({1, 2, 3, 4})).isEmpty());
}

TEST(DelFltr, EmptiesMatchingRowsAndCompactsIntoTheArgument)
{
    ui::GTestServices services;
    // Of the five rows two match S1 and two are blank, one with an empty text and Empty, one with
    // Null and an empty text. Only S2 is left.
    Variant arr = table({{"S1", 1}, {"", Variant()}, {"S2", 2}, {"S1", 3}, {Variant::null(), ""}});
    const Variant out = DelFltr(arr, 0, Variant("S1"));
    EXPECT_EQ(column0(out), QStringList({"S2"}));
    EXPECT_EQ(column0(arr), QStringList({"S2"})) << "stored back into the argument";

    // No match: only the rows that were blank already go.
    Variant noMatch = table({{"a", 1}, {"", ""}, {"b", 2}});
    EXPECT_EQ(column0(DelFltr(noMatch, 0, Variant("z"))), QStringList({"a", "b"}));
    // A number never equals a text; every row matching leaves the empty text.
    Variant numbers = table({{1, "x"}, {2, "y"}});
    EXPECT_EQ(column0(DelFltr(numbers, 0, Variant("1"))).size(), 2);
    const Variant none = DelFltr(numbers, 1, Variant("x"));
    ASSERT_TRUE(none.isArray());
    // The call before took the "x" row out of numbers itself, so the "y" row is the last one and
    // matching it leaves no table.
    const Variant all = DelFltr(numbers, 1, Variant("y"));
    EXPECT_TRUE(all.isString());
    EXPECT_EQ(all.toString(), "");

    services.prompter.answerMsg(ui::vbOK);
    Variant notArray("text");
    EXPECT_TRUE(DelFltr(notArray, 0, Variant("x")).isEmpty());
    EXPECT_EQ(notArray.toString(), "text");
}
