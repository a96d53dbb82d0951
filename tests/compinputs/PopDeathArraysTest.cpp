// Population and death arrays by age group over the fixture study database, with the bad-input cases.
#include "InputsFixture.h"
#include "compinputs/PopDeathArrays.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace inputstest;
using vb::Variant;

namespace {

const Variant &cell(const Variant &a, int y, int b, int r, int c)
{
    return a.array().at({y, b, r, c});
}

} // namespace

// Rows stored highest age first come out in ascending ages with their widths; the BPU without population in 2001
// is recorded with BPU, year and table and stays empty.
TEST(PopDeathArrays, PopulationFromTheStudyDatabase)
{
    InputsFixture f;
    const Variant pop = Build4DArrPopData(f.db, f.ctx, &f.errors);
    ASSERT_TRUE(pop.isArray());
    const vb::VArray &a = pop.array();
    EXPECT_EQ(a.ubound(1), 1);
    EXPECT_EQ(a.ubound(2), 2);
    EXPECT_EQ(a.ubound(3), 11);
    EXPECT_EQ(a.ubound(4), 4);
    for (int y = 0; y < 2; ++y) {
        for (int b = 0; b < 3; ++b) {
            if (b == 2 && y == 1)
                continue;
            for (int r = 0; r < 12; ++r) {
                EXPECT_EQ(cell(pop, y, b, r, 0).toDouble(), kPndStarts[size_t(r)]);
                EXPECT_EQ(cell(pop, y, b, r, 2).toDouble(), fixturePopulation(0, b, y, r)) << y << b << r;
                EXPECT_EQ(cell(pop, y, b, r, 3).toDouble(), fixturePopulation(1, b, y, r));
                EXPECT_EQ(cell(pop, y, b, r, 4).toDouble(),
                          fixturePopulation(0, b, y, r) + fixturePopulation(1, b, y, r));
            }
        }
    }
    EXPECT_EQ(cell(pop, 0, 0, 0, 1).toDouble(), 1);
    EXPECT_EQ(cell(pop, 0, 0, 1, 1).toDouble(), 4);
    EXPECT_EQ(cell(pop, 0, 0, 2, 1).toDouble(), 5);
    EXPECT_TRUE(cell(pop, 0, 0, 11, 1).sameAs(Variant(QStringLiteral("W"))));
    for (int r = 0; r < 12; ++r)
        EXPECT_TRUE(cell(pop, 1, 2, r, 0).isEmpty());

    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].number, -6);
    EXPECT_EQ(f.errors.errors[0].description,
              QStringLiteral("There is no population available for B3 (BPU B3, year 2001, table DatPOP)"));
    EXPECT_EQ(f.errors.errors[0].source, QStringLiteral("Build4DArrPopData"));
}

// Rows that do not match the study's population age groups leave the pair empty; counts that are negative or not
// numbers are recorded and kept as Null; nothing is written to the database.
TEST(PopDeathArrays, BadPopulationRowsAreRecorded)
{
    InputsFixture f;
    f.exec(QStringLiteral("DELETE FROM DatPOP WHERE BPUID = 'B2' AND YEAR = 2000 AND Bai = 10"));
    f.exec(QStringLiteral("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B2', 2000, 12, 5, 5)"));
    f.exec(QStringLiteral("UPDATE DatPOP SET F = -3 WHERE BPUID = 'B1' AND YEAR = 2000 AND Bai = 20"));
    // A text in a number column, as a file written by another program may hold it: the program's own schema
    // refuses one, so it is put there with SQLite itself, its checks switched off.
    ASSERT_GE(f.execUnchecked("UPDATE DatPOP SET M = 'many' WHERE BPUID = 'B1' AND YEAR = 2001 AND Bai = 25"), 0);
    // More people than any age-sex group holds: the bounds table's, as the sheets and the loader ask it.
    ASSERT_GE(f.execUnchecked("UPDATE DatPOP SET M = 1e30 WHERE BPUID = 'B1' AND YEAR = 2001 AND Bai = 0"), 0);
    const int before = int(f.db.openRecordset(QStringLiteral("SELECT * FROM DatPOP")).recordCount());

    const Variant pop = Build4DArrPopData(f.db, f.ctx, &f.errors);
    EXPECT_TRUE(cell(pop, 0, 1, 0, 0).isEmpty());
    EXPECT_TRUE(cell(pop, 0, 0, 5, 2).isNull());
    EXPECT_EQ(cell(pop, 0, 0, 5, 3).toDouble(), fixturePopulation(1, 0, 0, 5));
    EXPECT_TRUE(cell(pop, 0, 0, 5, 4).isNull());
    EXPECT_TRUE(cell(pop, 1, 0, 6, 3).isNull());

    const auto mismatch = f.errors.withNumber(inputerr::RowsMismatch);
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_EQ(mismatch[0].description,
              QStringLiteral("The population rows do not match the study's population age groups: missing 10; not in "
                             "the study 12 (BPU B2, year 2000, table DatPOP)"));
    const auto range = f.errors.withNumber(inputerr::OutOfRange);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(
        range[0].description,
        QStringLiteral("The value -3 of F at age 20 is outside 0 to 1000000000 (BPU B1, year 2000, table DatPOP)"));
    EXPECT_EQ(range[1].description,
              QStringLiteral("The value 1E+30 of M at age 0 is outside 0 to 1000000000 (BPU B1, year 2001, table "
                             "DatPOP)"));
    EXPECT_TRUE(cell(pop, 1, 0, 0, 3).isNull());
    const auto text = f.errors.withNumber(inputerr::NotNumeric);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].description,
              QStringLiteral("The value \"many\" of M at age 25 is not a number (BPU B1, year 2001, table DatPOP)"));
    EXPECT_EQ(int(f.db.openRecordset(QStringLiteral("SELECT * FROM DatPOP")).recordCount()), before);
}

TEST(PopDeathArrays, NoPopulationAtAllGivesEmpty)
{
    InputsFixture f;
    f.exec(QStringLiteral("DELETE FROM DatPOP"));
    EXPECT_TRUE(Build4DArrPopData(f.db, f.ctx, &f.errors).isEmpty());
    EXPECT_EQ(f.errors.withNumber(inputerr::NoPopulation).size(), 6u);
}

// Deaths are the rates times the population of the same BPU, year, age and sex.
TEST(PopDeathArrays, DeathsFromRatesAndPopulation)
{
    InputsFixture f;
    f.exec(QStringLiteral("UPDATE DatASDR SET M = 1.5 WHERE BPUID = 'B2' AND YEAR = 2001 AND Bai = 30"));
    // The one rule for a rate: within 0 to 1. A rate at which a life table's q would pass 1 is the oldest ages'
    // real rate, and the deaths only multiply it by the people.
    f.exec(QStringLiteral("UPDATE DatASDR SET F = 0.45 WHERE BPUID = 'B1' AND YEAR = 2000 AND Bai = 30"));
    const Variant d = Build4DArrDthData(f.db, f.ctx, f.run);
    ASSERT_TRUE(d.isArray());
    EXPECT_EQ(d.array().ubound(3), 11);
    for (int y = 0; y < 2; ++y) {
        for (int b = 0; b < 2; ++b) {
            for (int r = 0; r < 12; ++r) {
                if (r == 7 && y == 1 && b == 1)
                    continue;
                const double df = (r == 7 && y == 0 && b == 0 ? 0.45 : fixtureRate(0, r))
                                  * fixturePopulation(0, b, y, r);
                const double dm = fixtureRate(1, r) * fixturePopulation(1, b, y, r);
                EXPECT_NEAR(cell(d, y, b, r, 2).toDouble(), df, 1e-9);
                EXPECT_NEAR(cell(d, y, b, r, 3).toDouble(), dm, 1e-9);
                EXPECT_NEAR(cell(d, y, b, r, 4).toDouble(), df + dm, 1e-9);
            }
        }
    }
    EXPECT_TRUE(cell(d, 1, 1, 7, 3).isNull());
    EXPECT_TRUE(cell(d, 1, 2, 0, 0).isEmpty());
    EXPECT_TRUE(cell(d, 0, 0, 11, 1).sameAs(Variant(QStringLiteral("W"))));

    const auto none = f.errors.withNumber(inputerr::NoDeathRates);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].description,
              QStringLiteral("There are no death rates available for B3 (BPU B3, year 2001, table DatASDR)"));
    const auto range = f.errors.withNumber(inputerr::OutOfRange);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0].description,
              QStringLiteral("The value 1.5 of M at age 30 is outside 0 to 1 (BPU B2, year 2001, table DatASDR)"));

    f.exec(QStringLiteral("DELETE FROM DatASDR"));
    EXPECT_TRUE(Build4DArrDthData(f.db, f.ctx, f.run).sameAs(Variant(QString())));
}

// The first-interval choice from the study's population starts; rows without a population start are not starts.
TEST(PopDeathArrays, InitPndAgeCode)
{
    struct Case {
        const char *name;
        std::vector<int> starts;
        int expected;
    };
    const Case cases[] = {{"0, 1, 5", {0, 1, 5, 10}, 1}, {"0, 1, 2", {0, 1, 2, 5}, 2}, {"0, 5", {0, 5, 10}, 0}};
    for (const Case &c : cases) {
        InputsFixture f;
        f.exec(QStringLiteral("DELETE FROM _DfnAgeGrps"));
        for (int s : c.starts)
            f.exec(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, PND) VALUES ('S1', 0, ?)"),
                   {Variant(int16_t(s))});
        f.exec(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, PND) VALUES ('S1', 80, NULL)"));
        f.settings.vFiveYrChoice = Variant(int16_t(7));
        InitPndAgeCode(f.db, f.ctx, f.settings, &f.messages);
        EXPECT_TRUE(f.settings.vFiveYrChoice.sameAs(Variant(int16_t(c.expected)))) << c.name;
        EXPECT_TRUE(f.messages.boxes.empty()) << c.name;
    }
    InputsFixture f;
    f.exec(QStringLiteral("DELETE FROM _DfnAgeGrps"));
    f.settings.vFiveYrChoice = Variant(int16_t(2));
    InitPndAgeCode(f.db, f.ctx, f.settings, &f.messages);
    EXPECT_TRUE(f.settings.vFiveYrChoice.sameAs(Variant(int16_t(2))));
}

TEST(PopDeathArrays, PopulationTotals)
{
    InputsFixture f;
    const Variant pop = Build4DArrPopData(f.db, f.ctx, &f.errors);
    const Variant t1 = Build3DArrPopData(pop, 1, f.ctx);
    const Variant t0 = Build3DArrPopData(pop, 0, f.ctx);
    double females = 0, males = 0;
    for (int r = 0; r < 12; ++r) {
        females += fixturePopulation(0, 1, 0, r);
        males += fixturePopulation(1, 1, 0, r);
    }
    EXPECT_EQ(t1.array().at({0, 1, 0}).toString(), QStringLiteral("B2"));
    EXPECT_EQ(t1.array().at({0, 1, 1}).toDouble(), females + males);
    EXPECT_EQ(t0.array().at({0, 1, 1}).toDouble(), females);
    EXPECT_EQ(t0.array().at({0, 1, 2}).toDouble(), males);
    EXPECT_EQ(t0.array().at({0, 1, 3}).toDouble(), females + males);
    EXPECT_EQ(t1.array().at({1, 2, 1}).toDouble(), 0.0);
    EXPECT_TRUE(Build3DArrPopData(pop, 2, f.ctx).isEmpty());
}
