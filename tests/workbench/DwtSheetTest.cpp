// The disability-weight sheet: rows of a cause, weights matched by heading, and storing scoped to the study and
// year, so a second study or a second year stores its own weights next to the first.
#include "EpiTestBed.h"
#include "workbench/DwtSheet.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace epitest;

TEST(DwtSheet, ColumnsAndRowsOfACauseWithAndWithoutSequelae)
{
    Bed b;
    vb::VArray yld = vb::VArray::make1D(10);
    const char *labels[] = {"F0-4", "F05-14", "F15-44", "F45-59", "F60-w",
                            "M0-4", "M05-14", "M15-44", "M45-59", "M60-w"};
    for (int i = 0; i < 10; ++i)
        yld(i) = vb::Variant(QString::fromLatin1(labels[i]));
    b.ctx.ArrAsgYld = vb::Variant(yld);
    EXPECT_EQ(dwtColumns(b.ctx), (QStringList{"U0-4", "U05-14", "U15-44", "U45-59", "U60-w"}));
    EXPECT_EQ(dwtCauseCodes(b.ctx), (QStringList{"A01", "B02"}));
    const DwtCause a = dwtCause(b.db, "A01", 5);
    ASSERT_TRUE(a.known);
    EXPECT_FALSE(a.hasSequelae);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].code, "A01");
    EXPECT_EQ(a.rows[0].name, "Tuberculosis");
    const DwtCause c = dwtCause(b.db, "B02", 5);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.rows[0].code, "B02S1");
    EXPECT_EQ(c.rows[1].name, "Angina");
    EXPECT_FALSE(dwtCause(b.db, "Z99", 5).known);
}

TEST(DwtSheet, ASecondStudyAndASecondYearStoreTheirOwnWeights)
{
    Bed b;
    const QStringList columns{"U0-4", "U15-w", "U5-14"};
    std::vector<DwtRow> rows = {{"B02S1", "Infarction", {"0.1", "0.2", "0.3"}}, {"B02S2", "Angina", {"0.5", "", ""}}};
    EXPECT_FALSE(dwtStored(b.db, "S1", 2000));
    EXPECT_EQ(storeDwt(b.db, "S1", 2000, columns, rows).written, 6);
    // Other weights of the same codes: another study, then another year of the first study.
    rows[0].cells = {"0.4", "0.5", "0.6"};
    EXPECT_EQ(storeDwt(b.db, "S2", 2000, columns, rows).written, 6);
    rows[0].cells = {"0.7", "0.8", "0.9"};
    EXPECT_EQ(storeDwt(b.db, "S1", 2001, columns, rows).written, 6);
    EXPECT_EQ(b.rows("SELECT BDSId, YEAR, ASG, Dwt FROM DatDwt WHERE COBCd = 'B02S1' ORDER BY BDSId, YEAR, ASG"),
              (Table{{"S1", "2000", "U0-4", "0.1"},
                     {"S1", "2000", "U15-w", "0.2"},
                     {"S1", "2000", "U5-14", "0.3"},
                     {"S1", "2001", "U0-4", "0.7"},
                     {"S1", "2001", "U15-w", "0.8"},
                     {"S1", "2001", "U5-14", "0.9"},
                     {"S2", "2000", "U0-4", "0.4"},
                     {"S2", "2000", "U15-w", "0.5"},
                     {"S2", "2000", "U5-14", "0.6"}}));

    // Read back under their own headings, whatever order the headings are in; Null shows empty.
    std::vector<DwtRow> shown = {{"b02s1", "", {}}, {"B02S2", "", {}}, {"A01", "", {}}};
    loadDwt(b.db, "S1", 2000, {"U5-14", "U0-4", "U15-w"}, shown);
    EXPECT_EQ(shown[0].cells, (QStringList{"0.3", "0.1", "0.2"}));
    EXPECT_EQ(shown[1].cells, (QStringList{"", "0.5", ""}));
    EXPECT_EQ(shown[2].cells, (QStringList{"", "", ""}));

    // An update rewrites the given weights and makes an emptied one Null; nothing else moves.
    rows = {{"B02S1", "", {"0.15", "", "0.3"}}};
    storeDwt(b.db, "S1", 2000, columns, rows);
    EXPECT_EQ(b.rows("SELECT ASG, Dwt FROM DatDwt WHERE BDSId = 'S1' AND YEAR = 2000 AND COBCd = 'B02S1' ORDER BY ASG"),
              (Table{{"U0-4", "0.15"}, {"U15-w", "NULL"}, {"U5-14", "0.3"}}));
    EXPECT_EQ(b.rows("SELECT COUNT(*) FROM DatDwt"), (Table{{"18"}}));

    // A weight out of range refuses the store and names the cell.
    rows[0].cells[1] = "1.5";
    const DwtStoreResult refused = storeDwt(b.db, "S1", 2000, columns, rows);
    ASSERT_TRUE(refused.fault);
    EXPECT_EQ(refused.fault->message, "Please enter a weight between 0 and 1: B02S1, U15-w: \"1.5\"");
    EXPECT_EQ(refused.written, 0);
    EXPECT_EQ(b.rows("SELECT Dwt FROM DatDwt WHERE BDSId = 'S1' AND YEAR = 2000 AND COBCd = 'B02S1' AND ASG = "
                     "'U15-w'"),
              (Table{{"NULL"}}));
}

TEST(DwtSheet, HeldWeightsAreFoundByCodeSoAMissingCodeBlanksNoOtherRow)
{
    DwtHeld held;
    held.store({"B02S2", "Angina", {"0.2"}});
    held.store({"A01", "Tuberculosis", {"0.4"}});
    std::vector<DwtRow> rows = {{"B02S1", "Infarction", {""}}, {"b02s2", "Angina", {""}}};
    held.overlay(rows);
    EXPECT_EQ(rows[0].cells, QStringList{""});
    EXPECT_EQ(rows[1].cells, QStringList{"0.2"});
    EXPECT_EQ(held.rows().size(), 2u);
}
