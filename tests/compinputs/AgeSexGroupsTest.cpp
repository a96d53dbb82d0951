/*
 * Checks how age-sex labels such as M05-9 are read into age bounds and how lists of such labels
 * are built from start ages. ASGDfn works in both directions: most codes tried here turn a
 * definition table into a sorted label list, while code 3 turns a given label list into a table of
 * bounds. The result goes into the caller's variable, which keeps its earlier content when the
 * call fails or the code does nothing. Failures return false and leave their text with the
 * recorder passed in.
 */
#include "compinputs/AgeSexGroups.h"
#include "TestErrors.h"
#include "CellHelpers.h"
#include <gtest/gtest.h>

using namespace vorn;
using vb::Variant;
using vb::VArray;
using vorntest::textsOf;

namespace {

using Recorder = vorntest::RecordingNotices;

// An age-group definition with the given start ages per column (YLL, YLD, PND); shorter columns leave Empty.
Variant definition(const QList<QList<Variant>> &columns)
{
    // The longest list sets the number of rows, and the table has three columns even when fewer
    // lists are given.
    qsizetype rows = 0;
    for (const auto &c : columns)
        rows = std::max(rows, c.size());
    VArray d = VArray::make2D(int(rows), 3);
    for (int col = 0; col < columns.size(); ++col)
        for (int r = 0; r < columns[col].size(); ++r)
            d.at({r, col}) = columns[col][r];
    return Variant(d);
}

QList<Variant> starts(std::initializer_list<int> ages)
{
    QList<Variant> out;
    for (int a : ages)
        out << Variant(int16_t(a));
    return out;
}

} // namespace

TEST(AgeLabels, LowerAndUpperBounds)
{
    // The upper bound is exclusive: M15-29 gives 30, and a single age such as M5 gives 6. An open
    // group gives the text "W" whichever case the label uses, and a dash with no usable age after
    // it gives Empty.
    struct Case {
        const char *label;
        double lower;
        Variant upper;
    } cases[] = {
        {"M15-29", 15, Variant(30.0)}, {"M05-9", 5, Variant(10.0)},
        {"F85-w", 85, Variant("W")},   {"F85-W", 85, Variant("W")},
        {"M5", 5, Variant(6.0)},       {"M0", 0, Variant(1.0)},
        {"M5-", 5, Variant()},         {"M5-x", 5, Variant()},
        {"15-29", 5, Variant(30.0)}, // the first character is always the sex letter
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FnGetLwrAge(Variant(c.label)), c.lower) << c.label;
        EXPECT_TRUE(FnGetUprAge(Variant(c.label)).sameAs(c.upper))
            << c.label << ": " << FnGetUprAge(Variant(c.label)).debugText().toStdString();
    }
    EXPECT_THROW(FnGetLwrAge(Variant::null()), vb::VbError);

    // The width is the exclusive upper bound minus the lower bound plus 1, so M05-9 gives 10 - 5 +
    // 1 = 6 and F0 gives 2. An open group has no number and gives "W".
    EXPECT_TRUE(FnAgeGrpWidth(Variant("M05-9")).sameAs(Variant(int16_t(6))));
    EXPECT_TRUE(FnAgeGrpWidth(Variant("F0")).sameAs(Variant(int16_t(2))));
    EXPECT_TRUE(FnAgeGrpWidth(Variant("P80-w")).sameAs(Variant("W")));
}

TEST(ASGDfn, LabelListsOfEachScheme)
{
    // A group ends one year before the next start, and the last group is open. Only the lower age
    // is padded to two digits. Age 0 alone is written without an upper age, but start 1 followed
    // by 2 gives P01-1. The lists are sorted as text, which puts P100-w before P15-99.
    struct Case {
        QList<QList<Variant>> columns;
        int code;
        QStringList expected;
    } cases[] = {
        {{starts({0, 1, 5, 10, 80})},
         0,
         {"F0", "F01-4", "F05-9", "F10-79", "F80-w", "M0", "M01-4", "M05-9", "M10-79", "M80-w"}},
        {{starts({0, 5, 10})}, 0, {"F0-4", "F05-9", "F10-w", "M0-4", "M05-9", "M10-w"}},
        // The open label takes no leading zero (F80-w, F10-w): the last start 5 gives P5-w.
        {{{}, {}, starts({0, 1, 2, 5})}, 9, {"P0", "P01-1", "P02-4", "P5-w"}},
        {{starts({0})}, 0, {"F0-w", "M0-w"}},
        // A YLD column shorter than the YLL column, and cells that are not starts.
        {{starts({0, 5, 15, 30}), {Variant(int16_t(0)), Variant(), Variant("x"), Variant("15")}},
         1,
         {"F0-14", "F15-w", "M0-14", "M15-w"}},
        {{starts({0, 15, 100})}, 7, {"P0-14", "P100-w", "P15-99"}},
    };
    for (const Case &c : cases) {
        Variant result;
        Recorder r;
        EXPECT_TRUE(ASGDfn(definition(c.columns), c.code, result, Variant(), &r));
        EXPECT_EQ(textsOf(result), c.expected) << "code " << c.code;
        EXPECT_TRUE(r.texts.isEmpty());
    }
}

TEST(ASGDfn, BoundsTableAndCodesThatDoNothing)
{
    // Code 3 needs no definition, only labels. Rows keep the order of the labels and hold the
    // lower age and the width, with 999 standing for the width of an open group.
    Variant table;
    ASSERT_TRUE(ASGDfn(Variant(), 3, table, Variant(vorntest::textList({"M05-9", "F80-w", "M0"}))));
    const VArray &t = table.array();
    ASSERT_EQ(t.ubound(1), 2);
    EXPECT_EQ(t.at({0, 1}).toDouble(), 5);
    EXPECT_EQ(t.at({0, 2}).toDouble(), 6);
    EXPECT_TRUE(t.at({1, 2}).sameAs(Variant(int16_t(999))));
    EXPECT_EQ(t.at({2, 2}).toDouble(), 2);

    // These codes return true without touching the result, so true alone does not mean that a list
    // was built.
    for (int code : {6, 10, -1}) {
        Variant kept("unchanged");
        EXPECT_TRUE(ASGDfn(definition({starts({0, 5})}), code, kept));
        EXPECT_TRUE(kept.sameAs(Variant("unchanged")));
    }
}

TEST(ASGDfn, FailuresReportAndKeepThePreviousList)
{
    // Code 1 reads the second column, which has no start age here; the error is reported and the
    // earlier list survives.
    Recorder r;
    Variant kept("previous");
    EXPECT_FALSE(ASGDfn(definition({starts({0, 5}), {}}), 1, kept, Variant(), &r));
    EXPECT_TRUE(kept.sameAs(Variant("previous")));
    EXPECT_EQ(r.texts, QStringList({"Error from ASGDfn :  Subscript out of range"}));

    r.texts.clear();
    EXPECT_FALSE(ASGDfn(Variant(), 0, kept, Variant(), &r));
    EXPECT_FALSE(ASGDfn(definition({starts({0})}), 4, kept, Variant(), &r));
    EXPECT_EQ(r.texts.size(), 2);
    EXPECT_TRUE(r.texts[0].startsWith(QStringLiteral("Error from ASGDfn :  ")));
}
