// The pyramid's layout: bar lengths, unit caption and note agreeing with the figures at several scales, refused
// scales, the range warning, the tick labels and grid lines, the age bands and the rows taken from a study array.
#include "demography/PyramidLayout.h"
#include <gtest/gtest.h>

using namespace vorn::demog;
using vb::Variant;
using vb::VArray;

namespace {

std::vector<PyramidRow> rows(double largest)
{
    return {{"0", largest, largest * 0.9}, {"5", largest * 0.5, largest * 0.4}, {"10", largest * 0.2, 0}};
}

} // namespace

TEST(PyramidLayout, BarsCaptionAndNoteAgreeWithTheFiguresAtEachScale)
{
    struct Case {
        const char *scale;
        double largest;
        double total;     // each drawn unit stands for this many people
        const char *unit; // the caption
        const char *note; // contained in the note; "" none
    };
    const Case cases[] = {
        {"1000", 54321, 1000, "Population in Thousands", ""},
        {"1000", 5432100, 100000, "Population in Hundred Thousands", "divided by Hundred Thousand to fit"},
        {"1000000", 54321, 1000, "Population in Thousands", "divided by Thousand to fit"},
        {"1000", 10000, 100, "Population in Hundreds", "divided by Hundred to fit"},
        {"5000", 54321, 1000, "Population in Thousands", "divided by Thousand to fit"},
        {"1000", 1000, 10, "Population in Tens", "divided by Ten to fit"},
        // The shipped scale 1: the figures still fill the axis.
        {"1", 54321, 1000, "Population in Thousands", "divided by Thousand to fit"},
        {"10", 540, 10, "Population in Tens", ""},
        {"1000", 80, 1, "", ""},
    };
    for (const Case &c : cases) {
        const PyramidScene s = layoutPyramid(rows(c.largest), {QString::fromLatin1(c.scale), 100, 20});
        ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
        EXPECT_EQ(s.totalFactor, c.total) << c.scale << " " << c.largest;
        EXPECT_EQ(s.unitCaption, QString::fromLatin1(c.unit)) << c.scale << " " << c.largest;
        if (*c.note)
            EXPECT_TRUE(s.note.contains(QString::fromLatin1(c.note))) << s.note.toStdString();
        else
            EXPECT_TRUE(s.note.isEmpty()) << s.note.toStdString();
        // A bar's length read on the axis, times the unit, is the figure.
        ASSERT_EQ(s.maleBars.size(), 3u);
        const double twipsPerTick = s.male.width() / 100;
        EXPECT_NEAR(s.maleBars[0].rect.width() / twipsPerTick * s.totalFactor, c.largest, c.largest * 1e-6);
        EXPECT_NEAR(s.femaleBars[1].rect.width() / twipsPerTick * s.totalFactor, c.largest * 0.4, c.largest * 1e-6);
        EXPECT_DOUBLE_EQ(s.maleBars[0].rect.right(), s.male.right());
        EXPECT_DOUBLE_EQ(s.femaleBars[0].rect.left(), s.female.left());
    }
}

// The caption and the note tell one and the same factor, the one the figures were divided by, at the shipped
// scale, a thousand and a million; neither speaks of a second rescaling.
TEST(PyramidLayout, CaptionAndNoteTellTheOneFactor)
{
    auto factorOf = [](const QString &words) {
        for (double f = 10; f <= 1e8; f *= 10)
            if (unitsInWords(f) == words || unitsInWords(f).chopped(1) == words)
                return f;
        return 0.0;
    };
    for (const char *scale : {"1", "1000", "1000000"})
        for (const double largest : {80.0, 540.0, 54321.0, 5432100.0, 87654321.0}) {
            SCOPED_TRACE(std::string(scale) + " " + std::to_string(largest));
            const PyramidScene s = layoutPyramid(rows(largest), {QString::fromLatin1(scale), 100, 20});
            ASSERT_TRUE(s.error.isEmpty());
            EXPECT_LE(largest / s.totalFactor, 100);
            if (s.totalFactor == 1) {
                EXPECT_TRUE(s.unitCaption.isEmpty()) << s.unitCaption.toStdString();
                EXPECT_TRUE(s.note.isEmpty()) << s.note.toStdString();
                continue;
            }
            ASSERT_TRUE(s.unitCaption.startsWith("Population in ")) << s.unitCaption.toStdString();
            EXPECT_EQ(factorOf(s.unitCaption.mid(14)), s.totalFactor) << s.unitCaption.toStdString();
            EXPECT_FALSE(s.note.contains("multiplied")) << s.note.toStdString();
            if (s.totalFactor == QString::fromLatin1(scale).toDouble()) {
                EXPECT_TRUE(s.note.isEmpty()) << s.note.toStdString();
                continue;
            }
            const QString prefix = "The population has been divided by ", suffix = " to fit the scale";
            ASSERT_TRUE(s.note.startsWith(prefix) && s.note.endsWith(suffix)) << s.note.toStdString();
            EXPECT_EQ(factorOf(s.note.mid(prefix.size()).chopped(suffix.size())), s.totalFactor)
                << s.note.toStdString();
        }
}

TEST(PyramidLayout, ScalesAndAxisSettingsThatCannotBeDrawnAreRefused)
{
    for (const char *scale : {"0", "-5", "abc", ""})
        EXPECT_FALSE(layoutPyramid(rows(100), {QString::fromLatin1(scale), 100, 20}).error.isEmpty()) << scale;
    EXPECT_FALSE(layoutPyramid(rows(100), {"1000", 100, 0}).error.isEmpty());
    EXPECT_FALSE(layoutPyramid({}, {"1000", 100, 20}).error.isEmpty());
    // XMAX 0 stands for 100.
    EXPECT_EQ(layoutPyramid(rows(100), {"1000", 0, 20}).maleTicks.back().text, "100");
}

TEST(PyramidLayout, FiguresBeyondTheAxisAreWarnedAndAllZeroNeedsNoNote)
{
    const PyramidScene wide = layoutPyramid(rows(54321), {"1000", 50, 10});
    EXPECT_TRUE(wide.rangeExceeded);
    EXPECT_TRUE(wide.note.contains("exceeds the maximum range"));
    const PyramidScene both = layoutPyramid(rows(5432100), {"1000", 50, 10});
    EXPECT_TRUE(both.note.startsWith("The population has been divided by Hundred"));
    EXPECT_TRUE(both.note.contains(QChar(13)));

    const PyramidScene zero = layoutPyramid(rows(0), {"1000", 100, 20});
    EXPECT_TRUE(zero.note.isEmpty());
    EXPECT_EQ(zero.maleBars[0].rect.width(), 0);
}

TEST(PyramidLayout, TicksGridLinesAndAgeBands)
{
    const PyramidScene s = layoutPyramid(rows(54321), {"1000", 100, 3});
    ASSERT_EQ(s.maleTicks.size(), 4u);
    EXPECT_EQ(s.maleTicks[1].text, "33");
    EXPECT_EQ(s.maleTicks[2].text, "67");
    EXPECT_EQ(s.femaleTicks[3].text, "100");
    EXPECT_EQ(s.maleGrid.size(), 3u); // the designed line and ticks 1 and 2; none at the last tick
    EXPECT_EQ(s.tickSpacing, 1845);
    // Label offset by half its height, grid line through the label's centre.
    EXPECT_DOUBLE_EQ(s.maleTicks[1].rect.left(), 120 + 5535 - 1845 - 97.5);
    EXPECT_DOUBLE_EQ(s.maleGrid[1].x1(), s.maleTicks[1].rect.center().x());

    EXPECT_EQ(s.groupHeight, 1685);
    ASSERT_EQ(s.ageLabels.size(), 3u);
    EXPECT_EQ(s.ageLabels[2].text, "10");
    EXPECT_DOUBLE_EQ(s.ageLines[1].y1(), 555 + 5055 - 1685);
    EXPECT_DOUBLE_EQ(s.maleBars[1].rect.top(), s.ageLines[1].y1() - 1685);
    EXPECT_EQ(s.maleBars[1].rgb, s.femaleBars[1].rgb);

    const PyramidScene one = layoutPyramid({{"0", 10, 10}}, {"1000", 100, 20});
    EXPECT_EQ(one.ageLines.size(), 1u);
    EXPECT_EQ(one.maleBars[0].rect.height(), 5055);

    EXPECT_EQ(visibleBarColour(0x102030), 0x102030u);
    EXPECT_NE(visibleBarColour(0xFFFFFF), 0xFFFFFFu);
}

TEST(PyramidLayout, RowsOfOneBpuAndYearYoungestFirst)
{
    VArray a({{0, 0}, {0, 1}, {0, 3}, {0, 4}});
    const int bai[] = {10, 0, 5};
    for (int k = 0; k < 3; ++k) {
        a(0, 1, k, 0) = Variant(int16_t(bai[k]));
        a(0, 1, k, 2) = Variant(100.0 + k); // females
        a(0, 1, k, 3) = Variant(200.0 + k); // males
    }
    const std::vector<PyramidRow> r = pyramidRows(Variant(a), 0, 1);
    ASSERT_EQ(r.size(), 3u); // the fourth group was not read
    EXPECT_EQ(r[0].bai, "0");
    EXPECT_EQ(r[0].male, 201);
    EXPECT_EQ(r[0].female, 101);
    EXPECT_EQ(r[2].bai, "10");
    EXPECT_TRUE(pyramidRows(Variant(), 0, 0).empty());
}
