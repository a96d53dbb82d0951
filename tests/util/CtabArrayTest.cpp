// Cross-tabulation: values placed under their own header, refusals, extra columns.
#include "UtilTestSupport.h"
#include "GTestServices.h"
#include "platform/ui/Notice.h"
#include "util/CtabArray.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace utiltest;
using vb::Variant;

namespace {
// The refusals are shown through the scripted prompter, as a window shows them.
ui::PrompterNotices shown;
} // namespace

TEST(FnCtabArray, WorkedExample)
{
    ui::GTestServices ui;
    Variant in = arr({{"c1", "d1", "A", 5}, {"c1", "d1", "B", 6}, {"c2", "d2", "A", 7}, {"c2", "d2", "B", 8}});
    Variant out;
    FnCtabArray(in, 0, 2, 3, Variant(1), out, &shown);
    EXPECT_EQ(texts(out), "0,A,B,1/c1,5,6,d1/c2,7,8,d2");
    const vb::VArray &o = out.array();
    EXPECT_EQ(o(0, 0).type(), vb::VarType::Integer); // the key-column number
    EXPECT_TRUE(o(0, 3).sameAs(Variant("1")));       // the extra column number, as a text
}

TEST(FnCtabArray, PlacesValuesUnderTheirOwnHeader)
{
    ui::GTestServices ui;
    struct Case {
        Variant in;
        const char *expect;
    } cases[] = {
        // A later key with its age groups in another order.
        {arr({{"c1", "d", "0-4", 1},
              {"c1", "d", "5-14", 2},
              {"c1", "d", "15+", 3},
              {"c2", "e", "15+", 30},
              {"c2", "e", "0-4", 10},
              {"c2", "e", "5-14", 20}}),
         "0,0-4,5-14,15+,1/c1,1,2,3,d/c2,10,20,30,e"},
        // A later key lacking a header gets an empty cell there, wherever it is.
        {arr({{"c1", "d", "A", 1},
              {"c1", "d", "B", 2},
              {"c1", "d", "C", 3},
              {"c2", "e", "C", 30},
              {"c2", "e", "A", 10}}),
         "0,A,B,C,1/c1,1,2,3,d/c2,10,~,30,e"},
        // Keys in order of first appearance, not sorted.
        {arr({{"z", "d", "A", 1}, {"a", "e", "A", 2}, {"m", "f", "A", 3}}), "0,A,1/z,1,d/a,2,e/m,3,f"},
        // One row.
        {arr({{"c1", "d1", "A", 5}}), "0,A,1/c1,5,d1"},
        // A header repeated in the first key: its occurrences are matched in order.
        {arr({{"c1", "d", "A", 1}, {"c1", "d", "A", 2}, {"c2", "e", "A", 3}, {"c2", "e", "A", 4}}),
         "0,A,A,1/c1,1,2,d/c2,3,4,e"},
    };
    for (const Case &c : cases) {
        Variant out;
        FnCtabArray(c.in, 0, 2, 3, Variant("1"), out, &shown);
        EXPECT_EQ(texts(out), c.expect);
    }
}

TEST(FnCtabArray, RefusesHeadersTheFirstKeyLacks)
{
    ui::GTestServices ui;
    Variant before("untouched");
    struct Case {
        Variant in;
    } cases[] = {
        {arr({{"c1", "d", "A", 1}, {"c2", "e", "B", 2}})},                      // unknown header
        {arr({{"c1", "d", "A", 1}, {"c2", "e", "A", 2}, {"c2", "e", "A", 3}})}, // more rows than the first key
    };
    for (const Case &c : cases) {
        ui.prompter.answerMsg(ui::vbOK, "Transpose elements are not equal");
        Variant out = before;
        FnCtabArray(c.in, 0, 2, 3, Variant(1), out, &shown);
        EXPECT_TRUE(out.sameAs(before));
    }
}

TEST(FnCtabArray, LeavesOutAVaryingExtraColumn)
{
    ui::GTestServices ui;
    Variant in = arr({{"c1", "d1", "A", 5}, {"c1", "dX", "B", 6}, {"c2", "d2", "A", 7}});
    ui.prompter.answerMsg(ui::vbOK, "Cannot add the colno 1");
    Variant out;
    FnCtabArray(in, 0, 2, 3, Variant(1), out, &shown);
    EXPECT_EQ(texts(out), "0,A,B/c1,5,6/c2,7,~");
    EXPECT_EQ(ui.prompter.last()->text, "Cannot add the colno 1");

    // A Null within a key is no difference; the last row's value is kept.
    Variant withNull = arr({{"c1", Variant::null(), "A", 5}, {"c1", "d1", "B", 6}});
    FnCtabArray(withNull, 0, 2, 3, Variant(1), out, &shown);
    EXPECT_EQ(texts(out), "0,A,B,1/c1,5,6,d1");
}

TEST(FnCtabArray, ErrorsPassToTheCaller)
{
    ui::GTestServices ui;
    Variant in = arr({{"c1", "d1", "A", 5}});
    Variant out;
    EXPECT_THROW(FnCtabArray(in, 0, 2, 3, Variant(""), out, &shown), vb::VbError);  // empty extra list
    EXPECT_THROW(FnCtabArray(in, 0, 2, 3, Variant("x"), out, &shown), vb::VbError); // not a number
    EXPECT_THROW(FnCtabArray(in, 0, 2, 9, Variant(1), out, &shown), vb::VbError);   // column outside the bounds
}
