// The results in memory know the year and units they were made for, and say so once the study has others.
#include "results/HeldResults.h"
#include <gtest/gtest.h>

using namespace vorn;

namespace {

vb::Variant listOf(const std::vector<vb::Variant> &cells)
{
    vb::VArray a = vb::VArray::make1D(int(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i)
        a(int(i)) = cells[i];
    return vb::Variant(a);
}

// DALY results of the years and units given, labelled as the label builder labels them.
ResultArrays resultsOf(const vb::Variant &years, const vb::Variant &units)
{
    ResultArrays r;
    r.ArrDaly = vb::VArray::make1D(1);
    r.VctrDalyLbls = vb::VArray::make1D(6);
    r.VctrDalyLbls(0) = years;
    r.VctrDalyLbls(1) = units;
    return r;
}

StudyContext studyOf(int16_t year, const std::vector<vb::Variant> &units)
{
    StudyContext ctx;
    ctx.setCurrentYear(year);
    ctx.VctrBPULst = listOf(units);
    return ctx;
}

} // namespace

TEST(HeldResults, ShownOnlyUnderTheYearAndUnitsTheyWereMadeFor)
{
    const vb::Variant units = listOf({vb::Variant(QStringLiteral("G01")), vb::Variant(QStringLiteral("G02"))});
    const StudyContext y2020 = studyOf(2020, {vb::Variant(QStringLiteral("G01")), vb::Variant(QStringLiteral("G02"))});
    struct Case {
        const char *what;
        ResultArrays results;
        StudyContext ctx;
        const char *word; // contained in what is said; null when nothing is
    };
    const Case cases[] = {
        {"none held", ResultArrays(), y2020, nullptr},
        {"the current year, as a number", resultsOf(listOf({vb::Variant(int16_t(2020))}), units), y2020, nullptr},
        {"the current year, as a text", resultsOf(listOf({vb::Variant(QStringLiteral("2020"))}), units), y2020,
         nullptr},
        {"another year", resultsOf(listOf({vb::Variant(int16_t(2021))}), units), y2020,
         "those of 2021; the current year is now 2020"},
        {"other units", resultsOf(listOf({vb::Variant(int16_t(2020))}), units),
         studyOf(2020, {vb::Variant(QStringLiteral("G01"))}), "other population units"},
        {"no study loaded", resultsOf(listOf({vb::Variant(int16_t(2020))}), units), StudyContext(),
         "no study year is current now"},
    };
    for (const Case &c : cases) {
        const QString said = resultsOfAnotherYear(c.results, c.ctx);
        if (!c.word)
            EXPECT_TRUE(said.isEmpty()) << c.what << ": " << said.toStdString();
        else
            EXPECT_TRUE(said.contains(QString::fromLatin1(c.word))) << c.what << ": " << said.toStdString();
    }
    EXPECT_EQ(heldResults(resultsOf(listOf({vb::Variant(int16_t(2021))}), units)).years, QStringList{"2021"});
    // Another study made current: the word names the year of the results put away, and nothing is said of none.
    EXPECT_TRUE(resultsOfAnotherStudy(resultsOf(listOf({vb::Variant(int16_t(2021))}), units))
                    .contains(QStringLiteral("the results in memory of 2021 are put away")));
    EXPECT_TRUE(resultsOfAnotherStudy(ResultArrays()).isEmpty());
}
