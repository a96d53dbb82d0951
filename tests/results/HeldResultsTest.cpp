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

// Results are of the study's causes and sequelae, in its order: a dictionary import that leaves them leaves the
// results; one that changes a cause, the order of the causes or a cause's sequelae puts them away, saying so.
TEST(HeldResults, ShownOnlyForTheCausesAndSequelaeTheyWereMadeFor)
{
    const vb::Variant units = listOf({vb::Variant(QStringLiteral("G01"))});
    // YLD results of causes A and B; A's sequela table names s1 and s2, B has none.
    auto results = [&](const QStringList &causes, const QStringList &sequelaeOfFirst) {
        ResultArrays r = resultsOf(listOf({vb::Variant(int16_t(2020))}), units);
        std::vector<vb::Variant> codes;
        for (const QString &c : causes)
            codes.emplace_back(c);
        r.VctrDalyLbls(3) = listOf(codes);
        r.ArrYld = vb::VArray({{0, 0}, {0, 0}, {0, 0}, {0, int(causes.size()) - 1}, {0, 0}, {0, 3}});
        vb::VArray table({{0, int(sequelaeOfFirst.size()) - 1}, {0, 0}, {0, 3}});
        for (int s = 0; s < int(sequelaeOfFirst.size()); ++s)
            table(s, 0, 0) = vb::Variant(sequelaeOfFirst[s]);
        r.ArrYld(0, 0, 0, 0, 0, 0) = vb::Variant(table);
        return r;
    };
    auto study = [&](const QStringList &causes, const QStringList &sequelaeOfFirst) {
        StudyContext ctx = studyOf(2020, {vb::Variant(QStringLiteral("G01"))});
        vb::VArray m({{0, int(causes.size()) - 1}, {0, 1}});
        for (int c = 0; c < int(causes.size()); ++c)
            m(c, 0) = vb::Variant(causes[c]);
        std::vector<vb::Variant> sq;
        for (const QString &s : sequelaeOfFirst)
            sq.emplace_back(s);
        m(0, 1) = listOf(sq);
        ctx.MtxCobCd = vb::Variant(m);
        return ctx;
    };
    const ResultArrays held = results({"A", "B"}, {"s1", "s2"});
    struct Case {
        const char *what;
        StudyContext ctx;
        bool putAway;
    } cases[] = {
        {"the same causes and sequelae", study({"A", "B"}, {"s1", "s2"}), false},
        {"a cause more", study({"A", "B", "C"}, {"s1", "s2"}), true},
        {"the causes in another order", study({"B", "A"}, {"s1", "s2"}), true},
        {"a sequela less", study({"A", "B"}, {"s1"}), true},
        {"another sequela", study({"A", "B"}, {"s1", "s3"}), true},
    };
    for (const Case &c : cases) {
        const QString said = resultsOfAnotherYear(held, c.ctx);
        EXPECT_EQ(said.contains(QStringLiteral("other causes of burden or sequelae")), c.putAway)
            << c.what << ": " << said.toStdString();
        EXPECT_EQ(said.isEmpty(), !c.putAway) << c.what;
    }
    // A zap's word names the year and why.
    EXPECT_TRUE(resultsPutAway(held, QStringLiteral("the study's data were deleted"))
                    .startsWith(QStringLiteral("The results in memory of 2020 are put away: the study's data were "
                                               "deleted.")));
    EXPECT_TRUE(resultsPutAway(ResultArrays(), QStringLiteral("gone")).isEmpty());
}
