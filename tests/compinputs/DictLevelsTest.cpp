// Burden by dictionary level over the fixture dictionary: the level tables, the cause lookup and the sums per BPU
// and per PAG1 for a chosen year.
#include "InputsFixture.h"
#include "compinputs/DictLevels.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace inputstest;
using vb::Variant;
using vb::VArray;

namespace {

// A burden array of 2 years, 3 BPUs, 2 DAP sets, the 3 causes, 2 groups, measures 0..3; measure 2 of cell
// (y, b, d, c, a) is 1000 y + 100 b + 10 d + c + 0.1 a.
VArray burden()
{
    VArray a({{0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 3}});
    for (int y = 0; y < 2; ++y)
        for (int b = 0; b < 3; ++b)
            for (int d = 0; d < 2; ++d)
                for (int c = 0; c < 3; ++c)
                    for (int g = 0; g < 2; ++g)
                        a.at({y, b, d, c, g, 2}) = Variant(1000.0 * y + 100 * b + 10 * d + c + 0.1 * g);
    return a;
}

double cellValue(int y, int b, int d, int c, int g)
{
    return 1000.0 * y + 100 * b + 10 * d + c + 0.1 * g;
}

} // namespace

TEST(DictLevels, LevelsAndCauseMap)
{
    InputsFixture f;
    DictLevels levels;
    LoadDictionary(f.db, f.ctx.sBDSId, 3, levels, &f.messages);
    const VArray &lvl = levels.MtxLvlDct.array();
    ASSERT_EQ(lvl.ubound(1), 2);
    EXPECT_EQ(lvl.at({1, 0}).toString(), QStringLiteral("2"));
    EXPECT_EQ(lvl.at({1, 1}).toString(), QStringLiteral("Group two"));
    EXPECT_EQ(levels.MtxCobLvlMap.array().ubound(1), 2); // A01, B01, B02; C09 is not in the study
    struct Case {
        const char *cause;
        int level;
        const char *code;
    };
    const Case cases[] = {{"A01", 1, "1101"}, {"A01", 2, "11"}, {"B02", 3, "2"},
                          {" B01 ", 3, "1"},  {"C09", 3, ""},   {"A01", 4, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(FnGetCobLvlCd(levels, QString::fromLatin1(c.cause), c.level), QString::fromLatin1(c.code))
            << c.cause << " " << c.level;

    LoadDictionary(f.db, f.ctx.sBDSId, 1, levels, &f.messages);
    EXPECT_EQ(levels.MtxLvlDct.array().at({0, 0}).toString(), QStringLiteral("1101"));
    EXPECT_TRUE(f.messages.boxes.empty());
}

// The totals of the year asked for, per DAP set, group and BPU; a Null cell makes a total a number; a group
// without causes of the study stays Empty.
TEST(DictLevels, SumsPerBpu)
{
    InputsFixture f;
    DictLevels levels;
    VArray b = burden();
    b.at({1, 0, 0, 2, 0, 2}) = Variant::null();
    b.at({1, 0, 0, 2, 1, 2}) = Variant::null();
    const Variant r = FnGrpBDNPnl(f.db, f.ctx, b, 3, 2, 1, levels, &f.messages);
    ASSERT_TRUE(r.isArray());
    const VArray &t = r.array();
    EXPECT_EQ(t.ubound(1), 1);
    EXPECT_EQ(t.ubound(2), 2);
    EXPECT_EQ(t.ubound(3), 3);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(t.at({d, 0, 0}).toString(), QStringLiteral("1"));
        for (int bpu = 0; bpu < 3; ++bpu) {
            double g1 = 0, g2 = 0;
            for (int g = 0; g < 2; ++g) {
                g1 += cellValue(1, bpu, d, 0, g) + cellValue(1, bpu, d, 1, g);
                g2 += cellValue(1, bpu, d, 2, g);
            }
            if (d == 0 && bpu == 0)
                g2 = 0;
            EXPECT_NEAR(t.at({d, 0, bpu + 1}).toDouble(), g1, 1e-9);
            EXPECT_NEAR(t.at({d, 1, bpu + 1}).toDouble(), g2, 1e-9);
            EXPECT_TRUE(t.at({d, 2, bpu + 1}).isEmpty());
        }
    }
    EXPECT_TRUE(t.at({0, 1, 1}).sameAs(Variant(0.0)));

    // Year index 0 gives that year's totals, not the same ones.
    const Variant first = FnGrpBDNPnl(f.db, f.ctx, burden(), 3, 2, 0, levels, &f.messages);
    EXPECT_NEAR(first.array().at({0, 1, 1}).toDouble(), cellValue(0, 0, 0, 2, 0) + cellValue(0, 0, 0, 2, 1), 1e-9);
}

TEST(DictLevels, SumsPerPag1)
{
    InputsFixture f;
    DictLevels levels;
    VArray members = VArray::make1D(2);
    VArray first = VArray::make1D(2);
    first.at({0}) = Variant(0);
    first.at({1}) = Variant(2);
    members.at({0}) = Variant(first);
    const Variant r = FnGrpBDNPnlpag1(f.db, f.ctx, burden(), 3, 2, Variant(members), 0, levels, &f.messages);
    ASSERT_TRUE(r.isArray());
    double g2 = 0;
    for (int bpu : {0, 2})
        for (int g = 0; g < 2; ++g)
            g2 += cellValue(0, bpu, 1, 2, g);
    EXPECT_NEAR(r.array().at({1, 1, 1}).toDouble(), g2, 1e-9);
    EXPECT_TRUE(r.array().at({1, 1, 2}).isEmpty());
}

// A study id that is no identifier never reaches the SQL text; a study without causes empties the map; a level
// that does not exist ends the summation with its message.
TEST(DictLevels, Failures)
{
    InputsFixture f;
    DictLevels levels;
    LoadDictionary(f.db, QStringLiteral("S1] <> 0 OR 1=1 --"), 3, levels, &f.messages);
    ASSERT_EQ(f.messages.boxes.size(), 1u);
    EXPECT_TRUE(f.messages.boxes[0].text.startsWith(QStringLiteral("Error from LoadDictionary of DALYDist module : ")));
    EXPECT_FALSE(levels.MtxCobLvlMap.isArray());

    LoadDictionary(f.db, f.ctx.sBDSId, 3, levels, &f.messages);
    ASSERT_TRUE(levels.MtxCobLvlMap.isArray());
    f.exec(QStringLiteral("UPDATE _DctBDM SET S1 = 0"));
    LoadDictionary(f.db, f.ctx.sBDSId, 3, levels, &f.messages);
    EXPECT_EQ(f.messages.texts().back(), QStringLiteral("Please fill up the Required Level dictionary"));
    EXPECT_FALSE(levels.MtxCobLvlMap.isArray());

    DictLevels fresh;
    EXPECT_TRUE(FnGrpBDNPnl(f.db, f.ctx, burden(), 7, 2, 0, fresh, &f.messages).isEmpty());
    EXPECT_EQ(f.messages.texts().back(), QStringLiteral("Error from FnGrpBDNPnl procedure : 13     Type mismatch"));
}
