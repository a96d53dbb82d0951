// Population and deaths by interval and sex: sums of one year only, the open mark in either case, each layout's
// columns, the whole interval list checked before summing, the presets and the five-year preset's top age.
#include "demography/PopDeathRegroup.h"
#include "platform/value/Runtime.h"
#include <gtest/gtest.h>

using namespace vorn::demog;
using vb::Variant;
using vb::VArray;

namespace {

// Two years, two BPUs, single years 0 .. 85 (85 open): females 10 + age, males 20 + age, BPU 1 twice BPU 0;
// the second year holds ten times the first.
Variant fixture()
{
    // Dimensions are year, BPU, age row and column; the columns hold start age, end age, females,
    // males and both together.
    VArray a({{0, 1}, {0, 1}, {0, 85}, {0, 4}});
    for (int y = 0; y < 2; ++y)
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k <= 85; ++k) {
                const double f = (10 + k) * (b + 1) * (y == 0 ? 1 : 10);
                const double m = (20 + k) * (b + 1) * (y == 0 ? 1 : 10);
                a(y, b, k, 0) = Variant(int16_t(k));
                // The open row carries an upper-case W, while the presets end in a lower-case w,
                // so the source's mark has to be read in either case.
                a(y, b, k, 1) = k == 85 ? Variant(QStringLiteral("W")) : Variant(int16_t(k));
                a(y, b, k, 2) = Variant(f);
                a(y, b, k, 3) = Variant(m);
                a(y, b, k, 4) = Variant(f + m);
            }
    return Variant(a);
}

// Expected total for the ages from .. to, both included, in the first year; base is 20 for males
// and 10 for females. sum(0, 4, 20, 0) is 20 + 21 + 22 + 23 + 24 = 110, and BPU 1 doubles it to
// 220.
double sum(int from, int to, double base, int b)
{
    double s = 0;
    for (int k = from; k <= to; ++k)
        s += (base + k) * (b + 1);
    return s;
}

} // namespace

TEST(PopDeathRegroup, SumsOneYearByIntervalInEachLayout)
{
    const Variant pop = fixture();
    // Ages 15 to 79 belong to no interval here, so a sum that ran on past an interval's end would
    // show up.
    const std::vector<AgeInterval> iv{{"0", "4"}, {"5", "14"}, {"80", "W"}};
    const VArray all = regroupByInterval(pop, 0, 1, iv, SexLayout::All);
    ASSERT_EQ(all.ubound(1), 3);
    ASSERT_EQ(all.ubound(2), 4);
    EXPECT_EQ(vb::CStr(all(0, 4)), "Persons");
    EXPECT_EQ(vb::CStr(all(3, 1)), "W");
    for (int r = 0; r < 3; ++r) {
        const int from = r == 0 ? 0 : r == 1 ? 5 : 80;
        const int to = r == 0 ? 4 : r == 1 ? 14 : 85;
        // The result puts males before females, the reverse of the source's columns 2 and 3.
        EXPECT_EQ(all(r + 1, 2).toDouble(), sum(from, to, 20, 1)) << r; // males
        EXPECT_EQ(all(r + 1, 3).toDouble(), sum(from, to, 10, 1)) << r; // females
        EXPECT_EQ(all(r + 1, 4).toDouble(), sum(from, to, 20, 1) + sum(from, to, 10, 1)) << r;
    }
    // The other year holds its own figures only.
    EXPECT_EQ(regroupByInterval(pop, 1, 0, iv, SexLayout::Male)(1, 2).toDouble(), 10 * sum(0, 4, 20, 0));

    struct Layout {
        const char *code;
        std::vector<const char *> headers;
        double first; // the first interval's first value column, BPU 0, year 0
    };
    const Layout layouts[] = {
        {"M", {"BAI", "EAI", "M"}, sum(0, 4, 20, 0)},
        {"f", {"BAI", "EAI", "F"}, sum(0, 4, 10, 0)},
        {"P", {"BAI", "EAI", "Persons"}, sum(0, 4, 20, 0) + sum(0, 4, 10, 0)},
        {"MF", {"BAI", "EAI", "M", "F"}, sum(0, 4, 20, 0)},
    };
    for (const Layout &l : layouts) {
        const VArray t = regroupByInterval(pop, 0, 0, iv, sexLayoutOf(QString::fromLatin1(l.code)));
        ASSERT_EQ(t.ubound(2) + 1, int(l.headers.size())) << l.code;
        for (size_t c = 0; c < l.headers.size(); ++c)
            EXPECT_EQ(vb::CStr(t(0, int(c))), l.headers[c]) << l.code;
        // Column 2 is the first value column; in MF it holds the males, so that case expects the
        // male sum.
        EXPECT_EQ(t(1, 2).toDouble(), l.first) << l.code;
    }
    EXPECT_EQ(sexLayoutOf(""), SexLayout::None);
}

TEST(PopDeathRegroup, AnEmptyLastEndIsOpenWhateverTheLayoutAndNoSourceGivesZeros)
{
    const Variant pop = fixture();
    const std::vector<AgeInterval> iv{{"0", "79"}, {"80", ""}};
    // Column 2 holds the males in all three layouts, so one expected value serves: 100 + 101 + 102
    // + 103 + 104 + 105 = 615, with row 85 included because the empty end is open.
    for (SexLayout l : {SexLayout::Male, SexLayout::All, SexLayout::MaleFemale})
        EXPECT_EQ(regroupByInterval(pop, 0, 0, iv, l)(2, 2).toDouble(), sum(80, 85, 20, 0));
    // An empty Variant as the source must still give a table with the interval rows, and the
    // Persons cell read from it is zero.
    const VArray none = regroupByInterval(Variant(), 0, 0, iv, SexLayout::All);
    EXPECT_EQ(none(1, 4).toDouble(), 0);
}

TEST(PopDeathRegroup, TheIntervalListIsCheckedAsAWhole)
{
    struct Case {
        std::vector<AgeInterval> iv;
        int row, col; // row 0: accepted
        const char *says;
    };
    // Rows count from 1; col 0 points at BAI and col 1 at EAI. A start equal to the previous end
    // is refused (0-4, then 4-9). An empty end is open only in the last row: further up it is
    // reported as not being a whole number.
    const Case cases[] = {
        {{{"0", "4"}, {"5", "14"}, {"15", "w"}}, 0, 0, ""},
        {{{"0", "4"}, {"5", ""}}, 0, 0, ""},
        {{{"", ""}}, 1, 0, "The Age Intervals are not set"},
        {{{"0", "4"}, {"4", "9"}}, 2, 0, "greater than previous row EAI"},
        {{{"0", "9"}, {"5", "14"}}, 2, 0, "greater than previous row EAI"},
        {{{"10", "5"}, {"15", "w"}}, 1, 1, "should not be Less than BAI"},
        {{{"0", "w"}, {"5", "9"}}, 1, 1, "Only the last"},
        {{{"0", "4"}, {"5", ""}, {"15", "w"}}, 2, 1, "whole number"},
        {{{"0", "4x"}}, 1, 1, "whole number"},
    };
    for (const Case &c : cases) {
        const IntervalCheck check = checkIntervals(c.iv);
        EXPECT_EQ(check.row, c.row) << c.says;
        EXPECT_EQ(check.col, c.col) << c.says;
        EXPECT_TRUE(check.message.contains(QString::fromLatin1(c.says))) << check.message.toStdString();
    }
}

TEST(PopDeathRegroup, PresetsAndTheStudyYear)
{
    auto text = [](const std::vector<AgeInterval> &iv) {
        QStringList s;
        for (const AgeInterval &i : iv)
            s << i.bai + "-" + i.eai;
        return s.join(",");
    };
    EXPECT_EQ(text(fiveAgeGroups()), "0-4,5-14,15-44,45-59,60-w");
    EXPECT_EQ(text(sevenAgeGroups()), "0-4,5-14,15-29,30-44,45-59,60-69,70-w");
    // The fixture's open row starts at 85, so the highest closed single age is 84.
    EXPECT_EQ(presetTopAge(fixture(), 0), 84);
    const std::vector<AgeInterval> fy = fiveYearAgeGroups(84);
    // Top age 84 gives sixteen closed groups, 0-4 up to 75-79, and the open 80-w as the
    // seventeenth; 80-84 gets no closed group of its own.
    ASSERT_EQ(fy.size(), 17u);
    EXPECT_EQ(text({fy[15], fy[16]}), "75-79,80-w");
    EXPECT_EQ(text(fiveYearAgeGroups(0)), "0-w");

    VArray years = VArray::make1D(2);
    years(0) = Variant(int16_t(1999));
    years(1) = Variant(int16_t(2000));
    EXPECT_EQ(studyYearIndex(Variant(years), 2000), 1);
    // A year missing from the list gives index 0, which is also the position of 1999, so the
    // result alone does not tell a caller that the year was not found.
    EXPECT_EQ(studyYearIndex(Variant(years), 2005), 0);
}
