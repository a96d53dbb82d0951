// The checks every standard life table passes: tables that pass the shape checks yet would give impossible
// years of life lost are refused, naming the row and the bound.
#include "setup/StdLifeTable.h"
#include "setup/SetupFile.h"
#include "setup/StpBlockReaders.h"
#include "platform/value/Runtime.h"
#include "TestDirs.h"
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Ages 0 to 100, both life expectancies given by e(x).
vb::Variant table(const std::function<double(int)> &e)
{
    vb::VArray a = vb::VArray::make2D(101, 3);
    for (int x = 0; x <= 100; ++x) {
        a(x, 0) = vb::Variant(QString::number(x));
        a(x, 1) = vb::Variant(e(x));
        a(x, 2) = vb::Variant(e(x));
    }
    return vb::Variant(a);
}

} // namespace

TEST(StdLifeTable, ImpossibleLifeExpectanciesAreRefused)
{
    const struct {
        const char *name;
        std::function<double(int)> e;
        const char *fault; // empty: passes
    } cases[] = {
        {"falling to 2 at age 100", [](int x) { return 82.0 - 0.8 * x; }, ""},
        {"0 at the last age only", [](int x) { return x == 100 ? 0.0 : 100.0 - x; }, ""},
        {"x + e(x) exactly 130", [](int x) { return 130.0 - x; },
         "Row 1: the life expectancy of females 130 at age 0 is outside 16.67 to 100 years, the band of a standard "
         "life table"},
        // The band of a standard: e0 100 at most, and a sixth of the years to 100 at least.
        {"e0 100", [](int x) { return 100.0 - 0.995 * x; }, ""},
        {"0.5 at every age", [](int) { return 0.5; },
         "Row 1: the life expectancy of females 0.5 at age 0 is outside 16.67 to 100 years"},
        {"a tenth of a standard", [](int x) { return (82.5 - 0.8 * x) / 10; },
         "Row 1: the life expectancy of females 8.25 at age 0 is outside 16.67 to 100 years"},
        {"the floor from age 60", [](int x) { return x < 60 ? 80.0 - x : (100.0 - x) / 6 - 0.01; },
         "Row 61: the life expectancy of females 6.656666"},
        {"1e308 at every age", [](int) { return 1e308; },
         "Row 1: the life expectancy of females 1E+308 at age 0 reaches past age 130: age plus life expectancy may be "
         "at most 130."},
        {"1000 - x", [](int x) { return 1000.0 - x; },
         "Row 1: the life expectancy of females 1000 at age 0 reaches past age 130"},
        {"0 at every age", [](int) { return 0.0; },
         "Row 1: the life expectancy of females 0 at age 0 is not above 0; only the last age may have a life "
         "expectancy of 0."},
        {"0 from age 90", [](int x) { return x >= 90 ? 0.0 : 99.0 - x; },
         "Row 91: the life expectancy of females 0 at age 90"},
        // A floor as well as a ceiling: years lost would shrink to nothing.
        {"0.01 at every age", [](int) { return 0.01; },
         "Row 1: the life expectancy of females 0.01 at age 0 is below 0.5 years, less than anyone alive can expect."},
        {"1e-9 at every age", [](int) { return 1e-9; },
         "Row 1: the life expectancy of females 1E-09 at age 0 is below 0.5"},
        {"0.4 at age 99", [](int x) { return x == 99    ? 0.4
                                             : x == 100 ? 0.3
                                                        : 99.9 - x; },
         "Row 100: the life expectancy of females 0.4 at age 99 is below 0.5"},
        {"-1 from age 50", [](int x) { return x >= 50 ? -1.0 : 80.0 - x; },
         "Row 51: the life expectancy of females -1 is below 0."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const vb::Variant t = table(c.e);
        const QString fault = lifeTableFault(t);
        if (!*c.fault)
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        else
            EXPECT_TRUE(fault.startsWith(QString::fromUtf8(c.fault))) << fault.toStdString();
    }
    // The refusal states the bound.
    EXPECT_TRUE(lifeTableConsistencyMessage().contains("age + Ex is at most 130"));
    EXPECT_TRUE(lifeTableConsistencyMessage().contains("The Ex is at least 0.5 below the last age"));
}

// The standard tables the program ships pass the checks they are read under.
TEST(StdLifeTable, ShippedTablesPass)
{
    for (const char *header : {kHdrLifeTableTAV, kHdrLifeTableZEV}) {
        const vb::Variant t = LoadStdLifeExp(vorntest::shippedSetupFile(), QString::fromLatin1(header));
        ASSERT_TRUE(t.isArray()) << header;
        EXPECT_EQ(lifeTableFault(t).toStdString(), "") << header;
    }
}
