// The input sheets' Confirm on a fresh study database: exactly the typed rows in DatPOP, DatASDR,
// DatDmgphyPrmtrs and DatCSM, scaled once; refusals store nothing; a one-cause mismatch deletes that cause only;
// the population and death arrays are rebuilt from what was confirmed.
#include "EpiTestBed.h"
#include "compinputs/PopDeathArrays.h"
#include "platform/db/Recordset.h"
#include "platform/value/Step.h"
#include "platform/ui/Notice.h"
#include "studydb/StudyDatabase.h"
#include "workbench/CauseOfDeathSheet.h"
#include "workbench/DemographicSheets.h"
#include "TestDirs.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Runs the confirm, load and delete functions of the input sheets against a real database file and
// compares the stored rows as text. Each Bed owns a temporary directory, a new study database and
// a StudyContext describing one study, so no test sees rows of another. A typical test confirms
// typed rows, reads the table back with SQL, then loads the sheet or rebuilds a computation array
// from the same database. Callbacks passed to the confirm functions stand for the user's answers,
// and counting their calls shows which questions were asked.
struct Bed {
    // Declared before db because members are destroyed in reverse order: the database object goes
    // first, and its directory is removed after that.
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    db::Database db;
    StudyContext ctx;

    // The file must be created with its tables before db opens it. The context is then filled by
    // hand, and the last two inserts register the same study S1, year 2000 and place B1 in the
    // database, so both sides agree.
    Bed()
    {
        const QString path = QDir(dir->path()).filePath(QStringLiteral("study.mdb"));
        createStudyDatabase(path);
        db.open(path);
        ctx.sBDSId = QStringLiteral("S1");
        ctx.iBDSYear = 2000;
        vb::VArray pnd = vb::VArray::make1D(4);
        // These starting ages must match the first column of population(), otherwise the stored
        // rows would load as a mismatch.
        const int ages[] = {0, 5, 15, 30}; // not five-year groups
        for (int i = 0; i < 4; ++i)
            pnd(i) = vb::Variant(ages[i]);
        ctx.VctrPndAge = vb::Variant(pnd);
        vb::VArray years = vb::VArray::make1D(1);
        years(0) = vb::Variant(int16_t(2000));
        ctx.VctrYrLst = vb::Variant(years);
        vb::VArray bpus = vb::VArray::make1D(1);
        bpus(0) = vb::Variant(QStringLiteral("B1"));
        ctx.VctrBPULst = vb::Variant(bpus);
        vb::VArray yld = vb::VArray::make1D(4);
        // The cause-of-death groups are coarser than the population ages: two per sex, split at 5,
        // with w marking the open-ended group.
        const char *labels[] = {"F0-4", "F5-w", "M0-4", "M5-w"};
        for (int i = 0; i < 4; ++i)
            yld(i) = vb::Variant(QString::fromLatin1(labels[i]));
        ctx.ArrAsgYld = vb::Variant(yld);
        ctx.ArrAsgYll = vb::Variant(yld);
        db.execute(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, Slct) VALUES ('S1', 2000, 'T', -1)"));
        db.execute(QStringLiteral("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty) VALUES ('S1', 'B1', 'North', 1)"));
    }

    // Values come back as text, so expectations are strings: a stored 1000 is compared with
    // "1000".
    std::vector<std::vector<QString>> rows(const QString &sql) { return epitest::storedRows(db, sql); }
};

// Each row is starting age, interval size, males, females. The size is the gap to the next age (5
// + 10 = 15, 15 + 15 = 30), and the last, open interval has w. Counted from 0, males are column 2
// and females column 3, the numbers the fault checks use.
std::vector<AgeRow> population()
{
    return {{"0", "5", "100", "300"}, {"5", "10", "200", "200"}, {"15", "15", "150", "50"}, {"30", "w", "80", "90"}};
}

using Table = std::vector<std::vector<QString>>;

} // namespace

TEST(PopulationSheet, ConfirmStoresTheTypedRowsScaledOnceAndAsksBeforeReplacing)
{
    Bed b;
    int asked = 0;
    auto yes = [&] {
        ++asked;
        return true;
    };
    // The factor 10 multiplies both sexes, so 100 males and 300 females at age 0 are stored as
    // 1000 and 3000.
    ConfirmResult r = confirmPopulation(b.db, QStringLiteral("B1"), 2000, population(), QStringLiteral("10"), yes);
    ASSERT_EQ(r.outcome, ConfirmOutcome::Stored);
    // The table held nothing for this place and year, so there was nothing to overwrite and no
    // question to ask.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(b.rows(QStringLiteral("SELECT BPUID, YEAR, Bai, M, F FROM DatPOP ORDER BY Bai")),
              (Table{{"B1", "2000", "0", "1000", "3000"},
                     {"B1", "2000", "5", "2000", "2000"},
                     {"B1", "2000", "15", "1500", "500"},
                     {"B1", "2000", "30", "800", "900"}}));
    // Confirm also stamps UpdDt, which the row comparison above does not cover.
    EXPECT_EQ(b.rows(QStringLiteral("SELECT COUNT(*) FROM DatPOP WHERE UpdDt IS NULL")), (Table{{"0"}}));

    // A No to the overwrite question writes nothing at all; the stored rows show unscaled as stored.
    std::vector<AgeRow> changed = population();
    // With factor 1 this cell would be stored as 7, so reading 1000 afterwards proves that the
    // declined Confirm left the old row alone.
    changed[0].male = "7";
    r = confirmPopulation(b.db, QStringLiteral("B1"), 2000, changed, QStringLiteral("1"), [] { return false; });
    EXPECT_EQ(r.outcome, ConfirmOutcome::Declined);
    StoredRows loaded = loadPopulation(b.db, b.ctx, QStringLiteral("B1"), 2000, true);
    ASSERT_FALSE(loaded.mismatch);
    EXPECT_EQ(loaded.rows[0].male, "1000");
    // The inserts into DatPOP carry no interval size. The second group shows 10, the gap from 5 to
    // 15 in the study's ages, and the last one shows w.
    EXPECT_EQ(loaded.rows[3].size, "w");
    EXPECT_EQ(loaded.rows[1].size, "10");

    // The computation's population array is rebuilt from what was confirmed.
    vb::Variant pop = Build4DArrPopData(b.db, b.ctx, nullptr);
    ASSERT_TRUE(pop.isArray());
    // The last index selects the sex: 3 gives the 1000 males and 2 the 3000 females of the first
    // age group.
    EXPECT_EQ(pop.array()(0, 0, 0, 3).toDouble(), 1000);
    EXPECT_EQ(pop.array()(0, 0, 0, 2).toDouble(), 3000);
}

TEST(PopulationSheet, BadCellsAreNamedAndNothingIsStored)
{
    struct Case {
        int row, col;
        QString text;
    };
    // One case for each kind of refusal: text, a negative count, a blank, zero persons, and a
    // fraction of a person. Rows and columns count from 0.
    const Case cases[] = {{0, 2, "abc"}, {1, 3, "-5"}, {2, 2, ""}, {3, 3, "0"}, {1, 2, "1.5"}};
    for (const Case &c : cases) {
        // A new database for every case keeps the final row count independent of the cases before
        // it.
        Bed b;
        std::vector<AgeRow> rows = population();
        (c.col == 2 ? rows[size_t(c.row)].male : rows[size_t(c.row)].female) = c.text;
        ConfirmResult r = confirmPopulation(b.db, QStringLiteral("B1"), 2000, rows, QStringLiteral("1"), {});
        ASSERT_EQ(r.outcome, ConfirmOutcome::Refused) << c.text.toStdString();
        EXPECT_EQ(r.fault->row, c.row);
        EXPECT_EQ(r.fault->col, c.col);
        // The message names the starting age and not the row index, so a fault in row 2 has to
        // mention "Age-x 15".
        EXPECT_TRUE(r.fault->message.contains(QStringLiteral("Age-x ") + rows[size_t(c.row)].bai));
        EXPECT_EQ(b.rows(QStringLiteral("SELECT COUNT(*) FROM DatPOP")), (Table{{"0"}}));
    }
}

TEST(PopulationSheet, StoredRowsForOtherAgesAreAMismatchAndOnlyThoseGo)
{
    Bed b;
    // Year 2000 gets ages 0, 5, 10 and 30 where the study has 0, 5, 15 and 30. Comparing only the
    // number of rows, four on both sides, would miss this. The 1999 row is there to show that the
    // delete keeps to its year.
    b.db.execute(QStringLiteral("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES ('B1', 2000, 0, 1, 1), "
                                "('B1', 2000, 5, 1, 1), ('B1', 2000, 10, 1, 1), ('B1', 2000, 30, 1, 1), "
                                "('B1', 1999, 0, 4, 4)"));
    StoredRows s = loadPopulation(b.db, b.ctx, QStringLiteral("B1"), 2000, true);
    EXPECT_TRUE(s.mismatch); // same count as the study's groups, other ages
    // On a mismatch the cells stay blank, even for age 0, which does exist in the study.
    EXPECT_TRUE(s.rows[0].male.isEmpty());
    EXPECT_TRUE(storedMismatchQuestion(QStringLiteral("DatPOP"), s.stored, b.ctx).contains(QStringLiteral("deletes")));
    EXPECT_EQ(deleteStoredRows(b.db, QStringLiteral("DatPOP"), QStringLiteral("B1"), 2000), 4);
    EXPECT_EQ(b.rows(QStringLiteral("SELECT YEAR FROM DatPOP")), (Table{{"1999"}}));
}

TEST(AsdrSheet, ConfirmDividesByTheDenominatorOnceAndWeighsPersonsUnrounded)
{
    Bed b;
    // The population is stored first because the deaths computed below multiply the stored rates
    // by it. Factor 1 keeps 100 males and 300 females at age 0.
    ASSERT_EQ(confirmPopulation(b.db, QStringLiteral("B1"), 2000, population(), QStringLiteral("1"), {}).outcome,
              ConfirmOutcome::Stored);
    // Rates are typed per 1000 and divided by the denominator on Confirm, so 10 is stored as 0.01.
    std::vector<AgeRow> rates = {
        {"0", "5", "10", "20"}, {"5", "10", "2", "4"}, {"15", "15", "3", "3"}, {"30", "w", "100", "100"}};
    ConfirmResult r = confirmAsdr(b.db, QStringLiteral("B1"), 2000, rates, population(), QStringLiteral("1000"), {});
    ASSERT_EQ(r.outcome, ConfirmOutcome::Stored) << (r.fault ? r.fault->message.toStdString() : "");
    const Table t = b.rows(QStringLiteral("SELECT Bai, M, F, P FROM DatASDR ORDER BY Bai"));
    ASSERT_EQ(t.size(), 4u);
    // The persons rate weighs each sex by its population: (0.01 × 100 + 0.02 × 300) / 400 = 7 /
    // 400 = 0.0175. Rounding to three decimals would lose the last digit.
    EXPECT_EQ(t[0], (std::vector<QString>{"0", "0.01", "0.02", "0.0175"}));
    // With 200 persons of each sex the weights are equal, so the result is the plain mean of 0.002
    // and 0.004.
    EXPECT_EQ(t[1], (std::vector<QString>{"5", "0.002", "0.004", "0.003"}));
    EXPECT_EQ(t[3], (std::vector<QString>{"30", "0.1", "0.1", "0.1"}));

    // Deaths of the computation come from what was confirmed: rate times population.
    struct Sink : vb::ErrorSink, ui::NoticeSink {
        // Any error or notice raised while the deaths are built fails the test, so the array has
        // to come out without complaints.
        void record(int n, const QString &d, const QString &) override { ADD_FAILURE() << n << " " << d.toStdString(); }
        void notify(const ui::Notice &n) override { ADD_FAILURE() << n.text.toStdString(); }
    } sink;
    InputRun run;
    run.errors = &sink;
    run.messages = &sink;
    vb::Variant deaths = Build4DArrDthData(b.db, b.ctx, run);
    ASSERT_TRUE(deaths.isArray());
    // 0.01 × 100 males gives 1 death, and 0.02 × 300 females gives 6. A rate divided twice would
    // give a thousandth of that.
    EXPECT_NEAR(deaths.array()(0, 0, 0, 3).toDouble(), 1.0, 1e-9);
    EXPECT_NEAR(deaths.array()(0, 0, 0, 2).toDouble(), 6.0, 1e-9);

    // Stored rows show again; the ASDR check counts DatASDR alone.
    StoredRows s = loadAsdr(b.db, b.ctx, QStringLiteral("B1"), 2000, true);
    EXPECT_FALSE(s.mismatch);
    // The cell shows the stored rate, not the typed 10, so the denominator must not be applied to
    // it again.
    EXPECT_EQ(s.rows[0].male, "0.01");
}

TEST(SheetValues, CellsShowAndTakePlainDecimalsOnly)
{
    // Very small and very large values must show without an exponent, because sheetNumber refuses
    // exponents and a stored value could otherwise not be confirmed again.
    const std::pair<double, const char *> shown[] = {{3.31906859256667E-05, "0.0000331906859256667"},
                                                     {0.38690870597657, "0.38690870597657"},
                                                     {1e15, "1000000000000000"},
                                                     {-0.025, "-0.025"},
                                                     {12345, "12345"},
                                                     {0, "0"}};
    for (const auto &[v, text] : shown) {
        EXPECT_EQ(sheetText(v), QString::fromLatin1(text));
        // The text must read back as exactly the same double, so that loading and confirming an
        // untouched cell changes nothing.
        EXPECT_EQ(sheetNumber(sheetText(v)), v) << text;
    }
    // Outer spaces, a leading sign and a missing digit on one side of the point are accepted.
    // Anything left over after the number makes the whole text invalid, so "12abc" does not become
    // 12.
    const std::pair<const char *, std::optional<double>> read[] = {
        {" 0.5 ", 0.5},          {".5", 0.5},           {"5.", 5.0},
        {"-0.02", -0.02},        {"+3", 3.0},           {"3.31906859256667E-0", std::nullopt},
        {"1e5", std::nullopt},   {"inf", std::nullopt}, {"nan", std::nullopt},
        {".", std::nullopt},     {"-", std::nullopt},   {"1.2.3", std::nullopt},
        {"12abc", std::nullopt}, {"", std::nullopt}};
    for (const auto &[text, v] : read)
        EXPECT_EQ(sheetNumber(QString::fromLatin1(text)), v) << text;
    // Files written by other tools may carry exponents; never an infinity.
    EXPECT_EQ(importNumber(QStringLiteral("1.5E-05")), 1.5e-5);
    EXPECT_EQ(importNumber(QStringLiteral("inf")), std::nullopt);
}

TEST(AsdrSheet, RefusalsComeBeforeAnyWrite)
{
    // Row and column -1 mean a fault that belongs to no cell, here the denominator itself; a null
    // text leaves the rates as they are.
    struct Case {
        const char *denominator;
        int row, col;
        const char *text;
    };
    // The range is checked after the division: 1250 per 1000 is 1.25 and is refused, while 1000
    // would give exactly 1.
    const Case cases[] = {{"", 0, 2, "1.5"}, // an empty box means 1, so 1.5 is out of range
                          {"1000", 1, 3, "1250"},
                          {"1", 2, 2, "x"},
                          {"1", 1, 2, ""},
                          {"1", 3, 3, ""},
                          {"0", -1, -1, nullptr},
                          // A stored rate shown in exponent form once, with one Backspace: not a number any more.
                          {"1", 2, 3, "3.31906859256667E-0"},
                          // The one rule for a rate: within 0 to 1.
                          {"1", 2, 2, "1.01"}};
    for (const Case &c : cases) {
        Bed b;
        // All these rates are valid with denominator 1, so a refusal can only come from the
        // changed cell or from the denominator.
        std::vector<AgeRow> rates = {{"0", "5", "0.01", "0.02"},
                                     {"5", "10", "0.002", "0.004"},
                                     {"15", "15", "0.003", "0.003"},
                                     {"30", "w", "0.05", "0.05"}};
        if (c.text)
            (c.col == 2 ? rates[size_t(c.row)].male : rates[size_t(c.row)].female) = QString::fromLatin1(c.text);
        ConfirmResult r = confirmAsdr(b.db, QStringLiteral("B1"), 2000, rates, population(),
                                      QString::fromLatin1(c.denominator), {});
        EXPECT_EQ(r.outcome, ConfirmOutcome::Refused) << c.denominator << " " << (c.text ? c.text : "");
        ASSERT_TRUE(r.fault.has_value());
        EXPECT_EQ(r.fault->row, c.row);
        EXPECT_EQ(b.rows(QStringLiteral("SELECT COUNT(*) FROM DatASDR")), (Table{{"0"}}));
    }
    EXPECT_NEAR(personsRate(QStringLiteral("0.01"), QStringLiteral("0.02"), 100, 300), 0.0175, 1e-15);
    // With no population at all the result is 0 instead of a division by zero.
    EXPECT_EQ(personsRate(QStringLiteral("0.01"), QStringLiteral("0.02"), 0, 0), 0);
    // A blank sex is left out of the weighting. Counting it as 0 would give 0.004 × 300 / 400 =
    // 0.003.
    EXPECT_EQ(personsRate(QString(), QStringLiteral("0.004"), 100, 300), 0.004);
}

TEST(DemogParamsSheet, ConfirmStoresTheRowAndTheComputationSeesItAtOnce)
{
    Bed b;
    // The three values are model, growth rate and infant mortality. Growth may be negative; the
    // refused cases below show that mortality may not.
    ConfirmResult r = confirmDemogParams(b.db, b.ctx, QStringLiteral("B1"), 2000,
                                         {QStringLiteral("West"), QStringLiteral("-0.008"), QStringLiteral("45.5")},
                                         {});
    ASSERT_EQ(r.outcome, ConfirmOutcome::Stored);
    EXPECT_EQ(b.rows(QStringLiteral("SELECT BPUID, YEAR, Cdmdl, PGR, IMR FROM DatDmgphyPrmtrs")),
              (Table{{"B1", "2000", "West", "-0.008", "45.5"}}));
    ASSERT_TRUE(b.ctx.ArrDmgphyPrmtrs.isArray());
    // Columns follow the stored row, so 3 is PGR and 2 is Cdmdl. Confirm updates the array in the
    // context itself, with no separate reload.
    EXPECT_EQ(b.ctx.ArrDmgphyPrmtrs.array()(0, 3).toDouble(), -0.008);

    int asked = 0;
    r = confirmDemogParams(b.db, b.ctx, QStringLiteral("B1"), 2000,
                           {QStringLiteral("South"), QStringLiteral("0.02"), QStringLiteral("30")}, [&] {
                               ++asked;
                               return true;
                           });
    EXPECT_EQ(asked, 1);
    // Bounds start at 0, so an upper bound of 0 means exactly one row.
    EXPECT_EQ(b.ctx.ArrDmgphyPrmtrs.array().ubound(1), 0); // replaced, not appended
    EXPECT_EQ(b.ctx.ArrDmgphyPrmtrs.array()(0, 2).toString(), "South");

    // In turn: an unknown model name, a blank growth rate, a negative mortality and a malformed
    // number.
    for (const DemogParams &bad : {DemogParams{"Wes", "0.1", "3"}, DemogParams{"East", "", "3"},
                                   DemogParams{"East", "0.1", "-1"}, DemogParams{"East", "0.1.2", "3"}}) {
        // The overwrite answer is Yes, so the refusal comes from the values alone.
        EXPECT_EQ(confirmDemogParams(b.db, b.ctx, QStringLiteral("B1"), 2000, bad, [] { return true; }).outcome,
                  ConfirmOutcome::Refused)
            << bad.model.toStdString();
    }
    EXPECT_EQ(b.rows(QStringLiteral("SELECT Cdmdl FROM DatDmgphyPrmtrs")), (Table{{"South"}}));
}

TEST(CauseOfDeathSheet, ConfirmStoresCellsAsTypedAndZeroAsZero)
{
    Bed b;
    CodSheet s;
    s.labels = {"F0-4", "F5-w", "M0-4", "M5-w"};
    s.causes = {"A01", "A02"};
    // One row per cause, one column per label. Every column adds to 1 (0.25 + 0.75, 0 + 1, 0.5 +
    // 0.5, 0.4 + 0.6), so no totals question arises and the callbacks can be empty.
    s.cells = {{"0.25", "0", "0.5", "0.4"}, {"0.75", "1", "0.5", "0.6"}};
    ConfirmResult r = confirmCauseOfDeath(b.db, QStringLiteral("B1"), 2000, s, {}, {});
    ASSERT_EQ(r.outcome, ConfirmOutcome::Stored);
    // Two causes times four groups: the typed zero counts as a written row like the others.
    EXPECT_EQ(r.written, 8);
    EXPECT_EQ(b.rows(QStringLiteral("SELECT COBCd, ASG, CSMP FROM DatCSM WHERE COBCd = 'A01' ORDER BY ASG")),
              (Table{{"A01", "F0-4", "0.25"}, {"A01", "F5-w", "0"}, {"A01", "M0-4", "0.5"}, {"A01", "M5-w", "0.4"}}));

    // Totals are recomputed, not accumulated: a column not adding to 1 needs the question's Yes.
    s.cells[0][0] = "0.3";
    int totalsAsked = 0, overwriteAsked = 0;
    r = confirmCauseOfDeath(
        b.db, QStringLiteral("B1"), 2000, s,
        [&] {
            ++totalsAsked;
            return false;
        },
        [&] {
            ++overwriteAsked;
            return true;
        });
    EXPECT_EQ(r.outcome, ConfirmOutcome::Declined);
    EXPECT_EQ(totalsAsked, 1);
    // The totals question comes first, and its No ends the Confirm before overwriting is
    // mentioned.
    EXPECT_EQ(overwriteAsked, 0);
    // 0.3 + 0.75 = 1.05; adding to the earlier total of 1 would have given 2.05.
    EXPECT_NEAR(columnTotals(s)[0], 1.05, 1e-12);

    // A value above 1 is refused at Confirm, whatever way it reached the cell.
    s.cells[1][1] = "1.2";
    // Both questions would be answered Yes, so neither answer can let an out-of-range value
    // through.
    r = confirmCauseOfDeath(
        b.db, QStringLiteral("B1"), 2000, s, [] { return true; }, [] { return true; });
    ASSERT_EQ(r.outcome, ConfirmOutcome::Refused);
    EXPECT_TRUE(r.fault->message.contains(QStringLiteral("A02, F5-w")));
    // Still the first confirmed value: neither the declined nor the refused Confirm stored the
    // 0.3.
    EXPECT_EQ(b.rows(QStringLiteral("SELECT CSMP FROM DatCSM WHERE COBCd = 'A01' AND ASG = 'F0-4'")),
              (Table{{"0.25"}}));
}

TEST(CauseOfDeathSheet, AMismatchOfOneCauseDeletesThatCauseOnly)
{
    Bed b;
    const QStringList labels = {"F0-4", "F5-w", "M0-4", "M5-w"};
    for (const char *asg : {"F0-4", "F5-w", "M0-4", "M5-w"})
        b.db.execute(
            QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A01', ?, 0.5)"),
            {vb::Variant(QString::fromLatin1(asg))});
    for (const char *asg : {"F0-14", "F15-w", "M0-14", "M15-w"}) // stored under an older age scheme
        b.db.execute(
            QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A02', ?, 0.5)"),
            {vb::Variant(QString::fromLatin1(asg))});
    CodSheet s = loadCauseOfDeath(b.db, QStringLiteral("B1"), 2000, {"A01", "A02"}, labels);
    // A01 has rows for exactly the study's four groups, while none of A02's labels occur among
    // them.
    EXPECT_EQ(s.mismatchedCauses, QStringList{"A02"});
    EXPECT_EQ(s.cells[0], (QStringList{"0.5", "0.5", "0.5", "0.5"}));
    EXPECT_EQ(s.cells[1], (QStringList{"", "", "", ""}));
    EXPECT_EQ(deleteCauseRows(b.db, QStringLiteral("B1"), 2000, s.mismatchedCauses), 4);
    EXPECT_EQ(b.rows(QStringLiteral("SELECT DISTINCT COBCd FROM DatCSM")), (Table{{"A01"}}));
}

TEST(CauseOfDeathSheet, ACauseConfirmedWithBlankCellsIsNoMismatch)
{
    Bed b;
    const QStringList labels = {"F0-4", "F5-w", "M0-4", "M5-w"};
    // Inserts a single group directly, which allows partly filled causes.
    auto store = [&](const char *cause, const char *asg) {
        b.db.execute(
            QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, ?, ?, 0.25)"),
            {vb::Variant(QString::fromLatin1(cause)), vb::Variant(QString::fromLatin1(asg))});
    };
    // A01 was confirmed with two cells blank; A02 has one of the study's groups and one of another scheme.
    store("A01", "F0-4");
    // The lower-case m is deliberate: the label still has to match M5-w and fill the last cell.
    store("A01", "m5-w");
    store("A02", "F0-4");
    store("A02", "F5-14");
    const CodSheet s = loadCauseOfDeath(b.db, QStringLiteral("B1"), 2000, {"A01", "A02", "A03"}, labels);
    // Missing groups alone are no mismatch, so A01 passes and so does A03 with no rows. One
    // foreign label, F5-14, is enough to report A02.
    EXPECT_EQ(s.mismatchedCauses, QStringList{"A02"});
    EXPECT_EQ(s.cells[0], (QStringList{"0.25", "", "", "0.25"}));
    // A reported cause shows no cells at all, not even its valid F0-4 value.
    EXPECT_EQ(s.cells[1], (QStringList{"", "", "", ""}));
    EXPECT_TRUE(s.anyStored);
    EXPECT_FALSE(loadCauseOfDeath(b.db, QStringLiteral("B2"), 2000, {"A01"}, labels).anyStored);
}

TEST(CauseOfDeathSheet, ADeleteFailingOnOneCauseKeepsEveryCause)
{
    Bed b;
    for (const char *cause : {"A01", "A02"})
        b.db.execute(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, ?, 'F0-4', "
                                    "0.5)"),
                     {vb::Variant(QString::fromLatin1(cause))});
    // The second cause's rows cannot be deleted (a row elsewhere refers to them): the first one's must stay too.
    b.db.execute(QStringLiteral("CREATE TABLE KeepA02 (BPUID TEXT, YEAR INTEGER, COBCd TEXT, ASG TEXT, FOREIGN KEY "
                                "(BPUID, YEAR, COBCd, ASG) REFERENCES DatCSM (BPUID, YEAR, COBCd, ASG))"));
    // This reference blocks the delete of A02, which is listed after A01. The test relies on the
    // connection enforcing foreign keys.
    b.db.execute(QStringLiteral("INSERT INTO KeepA02 VALUES ('B1', 2000, 'A02', 'F0-4')"));
    EXPECT_ANY_THROW(deleteCauseRows(b.db, QStringLiteral("B1"), 2000, {"A01", "A02"}));
    // If each cause were deleted on its own, A01 would already be gone when A02 fails. Both must
    // remain, so the deletes succeed or fail together.
    EXPECT_EQ(b.rows(QStringLiteral("SELECT COBCd FROM DatCSM ORDER BY COBCd")), (Table{{"A01"}, {"A02"}}));
}
