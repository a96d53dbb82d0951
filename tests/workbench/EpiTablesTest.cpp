// The By-Cause and Sequelae sheets' core: one normalised key for held tables, the rate boxes' units both ways,
// checks that name the cell, rows matched by label in both directions, an emptied cell stored as Null, edits kept
// across moves and Confirm writing exactly this BPU's held tables.
#include "EpiTestBed.h"
#include "workbench/EpiSession.h"
#include "workbench/EpiTables.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace epitest;

namespace {

EpiCells cells(std::initializer_list<std::initializer_list<const char *>> rows)
{
    EpiCells out;
    for (const auto &r : rows) {
        QStringList l;
        for (const char *c : r)
            l << QString::fromLatin1(c);
        while (l.size() < EpiMeasureCount)
            l << QString();
        out.push_back(l);
    }
    return out;
}

} // namespace

TEST(EpiTables, OneKeyWhateverCaseBlanksOrYearTypeTheRowsCameWith)
{
    EXPECT_EQ(epiKey(" b1 ", 2000, "a01 "), epiKey("B1", int16_t(2000), "A01"));
    EXPECT_NE(epiKey("B1", 2000, "A01"), epiKey("B1", 2000, "A01", "A01S1"));
    EpiHeld held;
    EpiTable t{epiKey("b1", 2000, "a01"), {}};
    held.store(t);
    t.key = epiKey("B1 ", 2000, " A01");
    t.rows.resize(1);
    held.store(t); // the same key: replaces, never a second table
    ASSERT_NE(held.find(epiKey("B1", 2000, "A01")), nullptr);
    EXPECT_EQ(held.find(epiKey("B1", 2000, "A01"))->rows.size(), 1u);
    held.store(EpiTable{epiKey("B2", 2000, "A01"), {}});
    held.store(EpiTable{epiKey("B1", 2001, "A01"), {}});
    EXPECT_EQ(held.tablesOf("b1", 2000).size(), 1u);
    held.removeAllOf("B1", 2000);
    EXPECT_EQ(held.find(epiKey("B1", 2000, "A01")), nullptr);
    EXPECT_NE(held.find(epiKey("B2", 2000, "A01")), nullptr);
}

TEST(EpiTables, RateBoxesScaleShownValuesAndAChangedBoxRescalesTheGrid)
{
    const QStringList labels{"F0-4"};
    EpiTable stored{epiKey("B1", 2000, "A01"), {EpiValues{0.002, 0.0005, 3, 2.5, 35}}};
    EpiCells shown = epiCells(stored, 1, 1000, 100);
    EXPECT_EQ(shown[0], (QStringList{"2", "0.05", "3", "2.5", "35"}));
    shown[0][0] = "3";
    EpiParsed p = epiTableFromCells(stored.key, labels, shown, 1000, 100);
    ASSERT_TRUE(p.table);
    EXPECT_DOUBLE_EQ(*p.table->rows[0][EpiI], 0.003);
    EXPECT_DOUBLE_EQ(*p.table->rows[0][EpiP], 0.0005);
    // The box goes from 1000 to 100: the shown 3 becomes 0.3, and storing still gives 0.003.
    rescaleCells(shown, EpiI, 1000, 100);
    EXPECT_EQ(shown[0][0], "0.3");
    p = epiTableFromCells(stored.key, labels, shown, 100, 100);
    EXPECT_DOUBLE_EQ(*p.table->rows[0][EpiI], 0.003);

    // The grids take digits and a point only, so no value is ever written with an exponent.
    EXPECT_EQ(epiCells(EpiTable{stored.key, {EpiValues{0.000015, 1.5e-7, 0.1}}}, 1, 1, 1)[0],
              (QStringList{"0.000015", "0.00000015", "0.1", "", ""}));
    EXPECT_EQ(epiNumberText(123456.25), "123456.25");
    EXPECT_EQ(epiNumberText(0.1 + 0.2), "0.3");

    struct Case {
        const char *text;
        std::optional<double> factor;
    };
    for (const Case &c : {Case{"", 1.0}, Case{" 1000 ", 1000.0}, Case{"0", std::nullopt}, Case{"1.5", std::nullopt},
                          Case{"-5", std::nullopt}, Case{"abc", std::nullopt}})
        EXPECT_EQ(rateFactor(QString::fromLatin1(c.text)), c.factor) << c.text;
}

TEST(EpiTables, TypedCellsAreCheckedAndTheFaultNamesGroupAndColumn)
{
    const QStringList labels{"F0-4", "F15-w"};
    struct Case {
        int col;
        const char *text;
        const char *fault; // empty: accepted
    };
    for (const Case &c :
         {Case{0, "abc", "Incidence for F15-w: \"abc\" is not a number"},
          Case{1, "2", "Prevalence for F15-w: \"2\" must not exceed 1 per person"},
          Case{2, "151", "Age at Onset for F15-w: \"151\" must be from 0 to 130 years"},
          Case{2, "12",
               "Age at Onset for F15-w: \"12\" is not an age of the group: onset in F15-w "
               "is at 15 years or later"},
          Case{2, "15", ""}, Case{4, "35", ""}, // an average age of prevalent cases is an age, not a weight
          Case{3, "0.5", ""}}) {
        EpiCells typed = cells({{}, {}});
        typed[1][c.col] = QString::fromLatin1(c.text);
        const EpiParsed p = epiTableFromCells(epiKey("B1", 2000, "A01"), labels, typed, 1, 1);
        if (*c.fault) {
            ASSERT_TRUE(p.fault) << c.text;
            EXPECT_EQ(p.fault->message, QString::fromLatin1(c.fault));
            EXPECT_EQ(p.fault->row, 1);
            EXPECT_EQ(p.fault->col, c.col + 1);
            EXPECT_FALSE(p.table);
        } else {
            EXPECT_FALSE(p.fault) << p.fault->message.toStdString();
        }
    }
}

TEST(EpiSession, TwoCausesAndASequelaEnteredAcrossMovesAreConfirmedAsExactlyThoseRows)
{
    Bed b;
    // Another BPU's rows stay as they are and are never shown here.
    b.db.execute("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B2', 2000, 'A01', 'F0-4', 0.9)");
    EpiHeld held;
    const QStringList labels = epiLabels(b.ctx);
    ASSERT_EQ(labels, (QStringList{"F0-4", "F15-w", "F5-14", "M0-4", "M15-w", "M5-14"}));
    EpiSession s(b.db, "DatADW", "B1", 2000, labels, held);
    ASSERT_FALSE(s.view(s.key("A01")).stored);
    EXPECT_FALSE(s.hasHeld());

    // Cause A01 typed at 1000 person-years, then the sheet moves on: the edits are kept, not dropped. Each age
    // at onset lies in its own group (F0-4).
    EpiCells a01 = cells({{"2", "", "2", "3", "12"}, {"1"}, {}, {"4", "", "", "", ""}, {}, {}});
    EXPECT_FALSE(s.keep(s.key("A01"), a01, 1000, 1));
    EpiCells b02 = cells({{"0.5", "0.01", "3", "10", "60"}, {}, {}, {}, {}, {}});
    EXPECT_FALSE(s.keep(s.key("B02"), b02, 1, 1));
    EpiCells s1 = cells({{"0.1", "0.02", "55", "1", "56"}, {}, {}, {}, {}, {"0.3"}});
    EXPECT_FALSE(s.keep(s.key("B02", "B02S1"), s1, 1, 1));
    // Back on A01: the held edits are shown, in the units of the box now set.
    const EpiSession::View back = s.view(s.key("a01"));
    EXPECT_TRUE(back.held);
    EXPECT_EQ(epiCells(back.table, labels.size(), 1000, 1)[0], (QStringList{"2", "", "2", "3", "12"}));
    EXPECT_TRUE(b.rows("SELECT * FROM DatADW WHERE BPUID = 'B1'").empty());
    EXPECT_TRUE(s.hasHeld());

    EXPECT_EQ(s.confirm().written, 3 * 6);
    EXPECT_FALSE(s.hasHeld());
    EXPECT_EQ(b.rows("SELECT BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp FROM DatADW WHERE i IS NOT NULL OR P IS "
                     "NOT NULL OR ago IS NOT NULL ORDER BY BPUID, COBCd, ASG"),
              (Table{{"B1", "2000", "A01", "F0-4", "0.002", "NULL", "2", "3", "12"},
                     {"B1", "2000", "A01", "F15-w", "0.001", "NULL", "NULL", "NULL", "NULL"},
                     {"B1", "2000", "A01", "M0-4", "0.004", "NULL", "NULL", "NULL", "NULL"},
                     {"B1", "2000", "B02", "F0-4", "0.5", "0.01", "3", "10", "60"},
                     {"B2", "2000", "A01", "F0-4", "0.9", "NULL", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(b.rows("SELECT COUNT(*) FROM DatADW WHERE BPUID = 'B1'"), (Table{{"12"}}));
    EXPECT_EQ(b.rows("SELECT COBCd, SqlaCd, ASG, i, P, ago, DURN, agp FROM DatADWSqla WHERE i IS NOT NULL"),
              (Table{{"B02", "B02S1", "F0-4", "0.1", "0.02", "55", "1", "56"},
                     {"B02", "B02S1", "M5-14", "0.3", "NULL", "NULL", "NULL", "NULL"}}));

    // Read back by label: each stored row under its own group.
    const EpiSession::View a = s.view(s.key("A01"));
    EXPECT_TRUE(a.stored);
    EXPECT_FALSE(a.held);
    EXPECT_EQ(epiCells(a.table, 6, 1000, 1)[3], (QStringList{"4", "", "", "", ""}));
}

TEST(EpiSession, AddRecordsUpdatesByLabelAndAnEmptiedCellBecomesNull)
{
    Bed b;
    // Stored in another order and case than the sheet's labels.
    b.db.execute("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i, ago) VALUES ('b1', 2000, 'a01', 'm5-14', 0.25, 7)");
    b.db.execute("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i, ago) VALUES ('B1', 2000, 'A01', 'F0-4', 0.5, 1)");
    EpiHeld held;
    EpiSession s(b.db, "DatADW", "B1", 2000, epiLabels(b.ctx), held);
    EpiSession::View v = s.view(s.key("A01"));
    ASSERT_TRUE(v.stored);
    EpiCells shown = epiCells(v.table, 6, 1, 1);
    EXPECT_EQ(shown[0], (QStringList{"0.5", "", "1", "", ""}));
    EXPECT_EQ(shown[5], (QStringList{"0.25", "", "7", "", ""}));

    shown[0][0] = "";  // emptied
    shown[5][2] = "8"; // changed
    shown[2][1] = "0.1";
    const EpiSession::AddResult added = s.addRecords(s.key("A01"), shown, 1, 1, false);
    EXPECT_FALSE(added.fault);
    EXPECT_EQ(added.written, 6);
    EXPECT_FALSE(s.hasHeld());
    EXPECT_EQ(b.rows("SELECT ASG, i, P, ago FROM DatADW WHERE BPUID = 'B1' AND (i IS NOT NULL OR P IS NOT NULL OR "
                     "ago IS NOT NULL) ORDER BY ASG"),
              (Table{{"F0-4", "NULL", "NULL", "1"}, {"F5-14", "NULL", "0.1", "NULL"}, {"m5-14", "0.25", "NULL", "8"}}));
    EXPECT_EQ(b.rows("SELECT COUNT(*) FROM DatADW"), (Table{{"6"}})); // no second row for a key

    // With hold-in-memory on nothing is written until Confirm.
    shown[1][0] = "0.75";
    EXPECT_TRUE(s.addRecords(s.key("A01"), shown, 1, 1, true).held);
    EXPECT_EQ(b.rows("SELECT COUNT(*) FROM DatADW WHERE i = 0.75"), (Table{{"0"}}));
    s.confirm();
    EXPECT_EQ(b.rows("SELECT ASG FROM DatADW WHERE i = 0.75"), (Table{{"F15-w"}}));

    // A refused cell stores nothing and names the cell.
    shown[1][0] = "x";
    const EpiSession::AddResult refused = s.addRecords(s.key("A01"), shown, 1, 1, false);
    ASSERT_TRUE(refused.fault);
    EXPECT_EQ(refused.fault->row, 1);
    EXPECT_EQ(b.rows("SELECT COUNT(*) FROM DatADW WHERE i = 0.75"), (Table{{"1"}}));
}

TEST(EpiSession, AStoreWritesTheCellsTypedOverAndLeavesEveryOtherStoredFigureAsItIs)
{
    Bed b;
    b.db.execute("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp) VALUES ('B1', 2000, 'A01', "
                 "'F0-4', 0.38690870597657034, 0.00908639358757113, 2.3004469871520996, 0.023484593257308006, 2.31)");
    // A stored onset outside its group that no one types over does not stop the store.
    b.db.execute("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i, ago) VALUES ('B1', 2000, 'A01', 'F5-14', 0.1, 45)");
    EpiHeld held;
    EpiSession s(b.db, "DatADW", "B1", 2000, epiLabels(b.ctx), held);
    const EpiKey key = s.key("A01");
    const EpiSession::View v = s.view(key);
    EpiShown shown{v.table, epiCells(v.table, 6, 1, 1)};
    EXPECT_EQ(shown.cells[0],
              (QStringList{"0.38690870597657", "0.00908639358757113", "2.300447", "0.02348459", "2.31"}));
    auto figures = [&] {
        return b.rows("SELECT ASG, printf('%.17g %.17g %.17g %.17g %.17g', i, P, ago, DURN, agp), UpdDt IS NULL FROM "
                      "DatADW WHERE i IS NOT NULL ORDER BY ASG");
    };
    const Table before = figures();

    // The prevalence of F0-4 typed, the sheet left, back again and the incidence of F15-w typed, then Confirm.
    EpiCells typed = shown.cells;
    typed[0][1] = "0.01";
    ASSERT_FALSE(s.keep(key, typed, 1, 1, &shown));
    shown = EpiShown{s.view(key).table, typed};
    typed[1][0] = "0.25";
    ASSERT_FALSE(s.keep(key, typed, 1, 1, &shown));
    ASSERT_EQ(s.confirm().outcome, ConfirmOutcome::Stored);
    const Table after = figures();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0][0], "F0-4");
    QStringList was = before[0][1].split(' '), now = after[0][1].split(' ');
    ASSERT_EQ(now.size(), 5);
    EXPECT_EQ(now[1], "0.01");
    now[1] = was[1];
    EXPECT_EQ(now, was) << "the figures not typed over keep every digit";
    EXPECT_EQ(after[0][2], "0"); // stored today
    EXPECT_EQ(after[1][0], "F15-w");
    EXPECT_TRUE(after[1][1].startsWith("0.25 ")) << after[1][1].toStdString();
    EXPECT_EQ(after[2], before[1]) << "F5-14 was typed nowhere";

    // Add Records with nothing typed over writes nothing at all.
    const EpiSession::View again = s.view(key);
    shown = EpiShown{again.table, epiCells(again.table, 6, 1, 1)};
    EXPECT_FALSE(s.addRecords(key, shown.cells, 1, 1, false, &shown).fault);
    EXPECT_EQ(figures(), after);
}

TEST(EpiSession, StoredGroupsTheSheetLacksShowNothingAndTheDeleteTakesThatCauseOnly)
{
    Bed b;
    b.db.execute("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B1', 2000, 'A01', 'F0-14', 0.5)");
    b.db.execute("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B1', 2000, 'A01', 'F0-4', 0.5)");
    b.db.execute("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) VALUES ('B1', 2000, 'B02', 'F0-4', 0.5)");
    EpiHeld held;
    EpiSession s(b.db, "DatADW", "B1", 2000, epiLabels(b.ctx), held);
    const EpiSession::View v = s.view(s.key("A01"));
    EXPECT_EQ(v.foreign, QStringList{"F0-14"});
    EXPECT_EQ(epiCells(v.table, 6, 1, 1)[0][0], "");
    EXPECT_EQ(s.deleteStored(s.key("A01")), 2);
    EXPECT_EQ(b.rows("SELECT COBCd FROM DatADW"), (Table{{"B02"}}));
}

TEST(EpiTables, CausesComeInCodeOrderWithTheirSequelaeInCodeOrder)
{
    Bed b;
    const std::vector<EpiCause> causes = epiCauses(b.db, b.ctx);
    ASSERT_EQ(causes.size(), 2u);
    EXPECT_EQ(causes[0].name, "Tuberculosis");
    EXPECT_TRUE(causes[0].sequelae.empty());
    ASSERT_EQ(causes[1].sequelae.size(), 2u);
    EXPECT_EQ(causes[1].sequelae[0].code, "B02S1");
    EXPECT_EQ(causes[1].sequelae[1].name, "Angina");

    SheetCursor c(2);
    EXPECT_FALSE(c.move(SheetCursor::Previous));
    EXPECT_FALSE(c.canPrevious());
    EXPECT_TRUE(c.move(SheetCursor::Next));
    EXPECT_FALSE(c.move(SheetCursor::Next));
    EXPECT_EQ(c.index(), 1);
    EXPECT_FALSE(c.canNext());
}
