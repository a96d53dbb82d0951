// The age a fraction of an age-sex interval stands for.
#include "workbench/AgeFraction.h"
#include <gtest/gtest.h>

using namespace vorn;

TEST(AgeFraction, TheAgeIsTheLowerBoundPlusTheFractionOfTheInterval)
{
    struct Case {
        const char *label;
        double fraction;
        std::optional<double> age;
    };
    // The upper bound is exclusive: M15-29 spans 15 to 30.
    const Case cases[] = {{"M15-29", 0.5, 22.5}, {"M15-29", 0.25, 18.75}, {"F05-14", 0, 5.0},
                          {"F0-4", 1, 5.0},      {"F80-w", 0.3, 80.0},    {"M80-W", 0.9, 80.0},
                          {"M15-29", 1.5, {}},   {"M15-29", -0.1, {}},    {"Total", 0.5, {}}};
    for (const Case &c : cases)
        EXPECT_EQ(ageFromFraction(QString::fromLatin1(c.label), c.fraction), c.age) << c.label << " " << c.fraction;
}
