// Cause-of-death inputs over the fixture study: the totals check per BPU, year and group, and the deaths by cause
// paired with the YLL groups by label.
#include "InputsFixture.h"
#include "compinputs/CauseOfDeath.h"
#include "compinputs/InputDetail.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace inputstest;
using vb::Variant;

namespace {

const Variant &dbc(const CompInputs &in, int y, int b, int c, int k, int m)
{
    return in.ArrDBC.array().at({y, b, 0, c, k, m});
}

// Deaths of YLL group k (sorted labels F0, F01-4, F05-14, F15-44, F45-w, then M) from the reference deaths.
double groupDeaths(int b, int y, int k)
{
    const int lo[] = {0, 1, 5, 15, 45}, hi[] = {0, 4, 14, 44, 50};
    const std::vector<double> d = referenceDeaths(k / 5, b, y);
    double sum = 0;
    for (int x = lo[k % 5]; x <= hi[k % 5]; ++x)
        sum += d[size_t(x)];
    return sum;
}

} // namespace

// Proportions summing to exactly 1 pass, a little more is recorded; the two years are checked apart and rows of a
// cause outside the study do not count.
TEST(CauseOfDeath, TotalsCheck)
{
    InputsFixture f;
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    EXPECT_TRUE(f.errors.errors.empty()); // each year sums to at most 0.97; both years together would exceed 1

    f.exec(QStringLiteral(
        "UPDATE DatCSM SET CSMP = 0.5 WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F45-w' AND COBCd = 'A01'"));
    f.exec(QStringLiteral(
        "UPDATE DatCSM SET CSMP = 0.25 WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F45-w' AND COBCd <> 'A01'"));
    f.exec(
        QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'C09', 'F45-w', 0.9)"));
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    EXPECT_TRUE(f.errors.errors.empty());

    f.exec(QStringLiteral(
        "UPDATE DatCSM SET CSMP = 0.5000001 WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F45-w' AND COBCd = 'A01'"));
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].number, -20);
    EXPECT_EQ(f.errors.errors[0].description,
              QStringLiteral("CSMP sum for B1[F45-w] is greater than 1 (BPU B1, year 2000, table DatCSM)"));
    EXPECT_EQ(f.errors.errors[0].source, QStringLiteral("FnChkCSMTotals"));

    f.errors.errors.clear();
    f.ctx.ArrAsgYll = Variant();
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    EXPECT_TRUE(f.errors.errors.empty());
}

// Proportions that add up to 1 in decimals pass however their rows are ordered: added one after the other in the
// table's order, 0.33 + 0.56 + 0.11 comes to 1.0000000000000002.
TEST(CauseOfDeath, TotalsOfOneInDecimalsPassInAnyOrder)
{
    InputsFixture f;
    const char *const set[] = {"UPDATE DatCSM SET CSMP = 0.33 WHERE COBCd = 'A01'",
                               "UPDATE DatCSM SET CSMP = 0.56 WHERE COBCd = 'B01'",
                               "UPDATE DatCSM SET CSMP = 0.11 WHERE COBCd = 'B02'"};
    for (const char *sql : set)
        f.exec(QString::fromLatin1(sql) + QStringLiteral(" AND BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F45-w'"));
    ASSERT_GT((0.33 + 0.56) + 0.11, 1.0);
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    EXPECT_TRUE(f.errors.errors.empty());

    // One part in a million more is recorded.
    f.exec(QStringLiteral(
        "UPDATE DatCSM SET CSMP = 0.110001 WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F45-w' AND COBCd = 'B02'"));
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].description,
              QStringLiteral("CSMP sum for B1[F45-w] is greater than 1 (BPU B1, year 2000, table DatCSM)"));
}

// Deaths by cause for both years and every BPU, against the regrouped reference deaths times the proportions.
TEST(CauseOfDeath, DeathsByCause)
{
    InputsFixture f;
    f.buildSingleYears();
    RecordingProgress window;
    f.run.CalChos = 1;
    f.run.computeWindow = &window;
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    const vb::VArray &a = f.inputs.ArrDBC.array();
    EXPECT_EQ(a.ubound(1), 1);
    EXPECT_EQ(a.ubound(2), 2);
    EXPECT_EQ(a.ubound(3), 0);
    EXPECT_EQ(a.ubound(4), 2);
    EXPECT_EQ(a.ubound(5), 9);
    EXPECT_EQ(a.ubound(6), 2);
    const QStringList labels = {"F0", "F01-4", "F05-14", "F15-44", "F45-w", "M0", "M01-4", "M05-14", "M15-44", "M45-w"};
    for (int y = 0; y < 2; ++y) {
        for (int b = 0; b < 3; ++b) {
            for (int c = 0; c < 3; ++c) {
                for (int k = 0; k < 10; ++k) {
                    if (b == 2 && y == 1) {
                        EXPECT_TRUE(dbc(f.inputs, y, b, c, k, 1).isEmpty());
                        continue;
                    }
                    EXPECT_TRUE(dbc(f.inputs, y, b, c, k, 0).isNull());
                    EXPECT_EQ(dbc(f.inputs, y, b, c, k, 1).toString(), labels[k]);
                    EXPECT_NEAR(dbc(f.inputs, y, b, c, k, 2).toDouble(), groupDeaths(b, y, k) * fixtureCsmp(c, k), 1e-9)
                        << y << b << c << k;
                }
            }
        }
    }
    EXPECT_EQ(window.maximum, 18); // years x BPUs x causes
    EXPECT_EQ(window.values.back(), 18);
    EXPECT_EQ(window.captions.back(), QStringLiteral("Loading Cause of Death data into Memory..   1.23  Secs"));
    EXPECT_TRUE(f.messages.boxes.empty());
}

// Each cell keeps its type: Null first, the label text, the deaths Double; a proportion refused is Null, deaths
// of a BPU and year without any stay Empty.
TEST(CauseOfDeath, CellsKeepTheirTypes)
{
    InputsFixture f;
    f.buildSingleYears();
    f.exec(QStringLiteral(
        "UPDATE DatCSM SET CSMP = 1.2 WHERE BPUID = 'B1' AND YEAR = 2001 AND ASG = 'F0' AND COBCd = 'B02'"));
    for (const char *asg : {"F0", "F01-4", "F05-14", "F15-44", "F45-w", "M0", "M01-4", "M05-14", "M15-44", "M45-w"})
        f.exec(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B3', 2001, 'A01', ?, 0.1)"),
               {Variant(asg)});
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    using T = vb::VarType;
    for (int y = 0; y < 2; ++y)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 10; ++k) {
                    SCOPED_TRACE(testing::Message()
                                 << "year " << y << " BPU " << b << " cause " << c << " group " << k);
                    const bool none = b == 2 && y == 1 && c > 0; // no rows
                    const bool noDeaths = b == 2 && y == 1 && c == 0;
                    EXPECT_EQ(dbc(f.inputs, y, b, c, k, 0).type(), none ? T::Empty : T::Null);
                    EXPECT_EQ(dbc(f.inputs, y, b, c, k, 1).type(), none ? T::Empty : T::String);
                    const T deaths = none || noDeaths                       ? T::Empty
                                     : y == 1 && b == 0 && c == 2 && k == 0 ? T::Null
                                                                            : T::Double;
                    EXPECT_EQ(dbc(f.inputs, y, b, c, k, 2).type(), deaths);
                }
}

namespace {

// The list's rows-mismatch entries of a DBCProc run after the statements, which leave some rows unmatched (the
// run refuses).
auto mismatchesAfter(InputsFixture &f, std::initializer_list<QString> statements)
{
    f.errors.errors.clear();
    for (const QString &sql : statements)
        f.exec(sql);
    EXPECT_FALSE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    return f.errors.withNumber(inputerr::RowsMismatch);
}

} // namespace

// Records are paired by label: labels in another letter case still pair; a label that is not the study's (F5-14
// for F05-14, which sorts elsewhere) is recorded and stops the build with the mismatch message after all are
// recorded. A proportion outside 0 to 1 is recorded and gives Null; a BPU and year without deaths gets its records
// with the deaths left Empty.
TEST(CauseOfDeath, BadRows)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    f.exec(QStringLiteral("UPDATE DatCSM SET ASG = 'm45-W' WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'M45-w'"));
    f.exec(QStringLiteral(
        "UPDATE DatCSM SET CSMP = 1.2 WHERE BPUID = 'B1' AND YEAR = 2001 AND ASG = 'F0' AND COBCd = 'B02'"));
    for (const char *asg : {"F0", "F01-4", "F05-14", "F15-44", "F45-w", "M0", "M01-4", "M05-14", "M15-44", "M45-w"})
        f.exec(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B3', 2001, 'A01', ?, 0.1)"),
               {Variant(asg)});
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    EXPECT_NEAR(dbc(f.inputs, 0, 0, 0, 9, 2).toDouble(), groupDeaths(0, 0, 9) * fixtureCsmp(0, 9), 1e-9);
    EXPECT_TRUE(dbc(f.inputs, 1, 0, 2, 0, 2).isNull());
    EXPECT_EQ(dbc(f.inputs, 1, 2, 0, 3, 1).toString(), QStringLiteral("F15-44"));
    EXPECT_TRUE(dbc(f.inputs, 1, 2, 0, 3, 2).isEmpty());
    const auto outside = f.errors.withNumber(inputerr::OutOfRange);
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].description,
              QStringLiteral("The value 1.2 of CSMP of cause B02, group F0 is outside 0 to 1 (BPU B1, year 2001, table "
                             "DatCSM)"));

    const auto mismatch = mismatchesAfter(
        f, {QStringLiteral("UPDATE DatCSM SET ASG = 'F5-14' WHERE BPUID = 'B2' AND YEAR = 2000 AND ASG = 'F05-14' "
                           "AND COBCd = 'A01'"),
            QStringLiteral("UPDATE DatCSM SET ASG = 'F5-14' WHERE BPUID = 'B1' AND YEAR = 2001 AND ASG = 'F05-14' "
                           "AND COBCd = 'B01'")});
    ASSERT_EQ(mismatch.size(), 2u);
    EXPECT_EQ(
        mismatch[0].description,
        QStringLiteral("The cause-of-death rows of cause A01 do not match the study's YLL age-sex groups: missing "
                       "F05-14; not in the study F5-14 (BPU B2, year 2000, table DatCSM)"));
    EXPECT_EQ(
        f.messages.texts().back(),
        QStringLiteral("The Age Sex Group of Cause of Death Data Do not match with Age Sex Groups (ASG) defined in "
                       "Study Setup."));
}

// A unit and year without any proportion, and a cause missing where the others are given, are named in the error
// list: their years of life lost would be 0 without a word. The build goes on with the rest.
TEST(CauseOfDeath, MissingProportionsAreNamed)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    f.exec(QStringLiteral("DELETE FROM DatCSM WHERE BPUID = 'B1' AND YEAR = 2000 AND COBCd = 'B01'"));
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    QStringList named;
    for (const auto &e : f.errors.withNumber(inputerr::MissingInput))
        named << e.description;
    EXPECT_EQ(
        named,
        (QStringList{"The cause-of-death proportions of cause B01 are missing (BPU B1, year 2000, table DatCSM)",
                     "There are no cause-of-death proportions available for B3 (BPU B3, year 2001, table DatCSM)"}));
    EXPECT_EQ(f.errors.errors.size(), 2u);
    EXPECT_EQ(f.errors.errors[0].source, QStringLiteral("DBCProc"));
    EXPECT_TRUE(f.messages.boxes.empty());
}

TEST(CauseOfDeath, MissingStudyLists)
{
    InputsFixture f;
    f.ctx.MtxCobCd = Variant();
    EXPECT_FALSE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    EXPECT_EQ(f.messages.texts().back(),
              QStringLiteral("The Input data for DBC array for the current study  S1  is not available."));
    f.ctx.VctrBPULst = Variant();
    EXPECT_FALSE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    EXPECT_EQ(f.messages.texts().back(),
              QStringLiteral("The Input arrays for the current study  S1  are not defined. Please fill the BPUs in the "
                             "Population of the Study menu"));
}

// A BPU stored in another case is the same BPU to both readers, as the database compares codes; rows of BPUs
// outside the study count nowhere.
TEST(CauseOfDeath, BpusAreMatchedWithoutCaseAndOthersAreLeftOut)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    const vb::VArray before = f.inputs.ArrDBC.array();
    // B3 has no proportions in 2001, and says so; nothing else is recorded.
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].number, inputerr::MissingInput);
    f.errors.errors.clear();

    f.exec(QStringLiteral("UPDATE DatCSM SET BPUID = lower(BPUID) WHERE BPUID = 'B2' OR YEAR = 2001"));
    f.exec(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) SELECT 'B9', YEAR, COBCd, ASG, 0.9 "
                          "FROM DatCSM WHERE BPUID = 'B1'"));
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    EXPECT_TRUE(f.inputs.ArrDBC.array().sameAs(before));
    ASSERT_EQ(f.errors.errors.size(), 1u) << "B3 in 2001 is named again, and only it";
    f.errors.errors.clear();
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    EXPECT_TRUE(f.errors.errors.empty());

    // The check adds the rows of a BPU however each is spelled.
    f.exec(QStringLiteral(
        "UPDATE DatCSM SET CSMP = 0.6 WHERE BPUID = 'b2' AND YEAR = 2001 AND ASG = 'F45-w' AND COBCd = 'A01'"));
    f.exec(QStringLiteral("UPDATE DatCSM SET BPUID = 'B2' WHERE BPUID = 'b2' AND YEAR = 2001 AND ASG = 'F45-w' AND "
                          "COBCd <> 'A01'"));
    f.exec(QStringLiteral(
        "UPDATE DatCSM SET CSMP = 0.3 WHERE BPUID = 'B2' AND YEAR = 2001 AND ASG = 'F45-w' AND COBCd <> 'A01'"));
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].description,
              QStringLiteral("CSMP sum for B2[F45-w] is greater than 1 (BPU B2, year 2001, table DatCSM)"));
}

// A cause's rows are paired by their labels, not counted: a label given twice (once with a trailing space, which
// the key tells apart) where another is missing is named as missing. Rows in the table's order or in label order
// build the same array.
TEST(CauseOfDeath, PairingLooksAtEveryLabel)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    const vb::VArray unordered = f.inputs.ArrDBC.array();

    ASSERT_GT(f.execUnchecked("CREATE TEMP TABLE Csm AS SELECT * FROM DatCSM; DELETE FROM DatCSM; "
                              "INSERT INTO DatCSM SELECT * FROM Csm ORDER BY BPUID, YEAR, COBCd, ASG"),
              0);
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    EXPECT_TRUE(f.inputs.ArrDBC.array().sameAs(unordered));

    const auto mismatch = mismatchesAfter(
        f,
        {QStringLiteral(
            "UPDATE DatCSM SET ASG = 'F0 ' WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F01-4' AND COBCd = 'B01'")});
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_EQ(
        mismatch[0].description,
        QStringLiteral("The cause-of-death rows of cause B01 do not match the study's YLL age-sex groups: missing "
                       "F01-4 (BPU B1, year 2000, table DatCSM)"));
}
