// The population hierarchy without a window: Apply's checks and its one transaction, the deletions, the map
// tab's lists and the age-interval presets.
#include "StudyTestBed.h"
#include "study/PopUnits.h"
#include <gtest/gtest.h>

using namespace vorn;
using studytest::StudyTestBed;

namespace {

// Input that Apply accepts, which the tests copy and change. The blank third PAG1 row is passed
// over, B2 has no priority, and B3 stands in no map pair, so Apply stores two BPUs and reports B3
// as unmapped.
PopUnitsInput goodInput()
{
    PopUnitsInput in;
    in.pag2Id = "C1";
    in.pag2Name = "Country";
    in.pag1s = {{"P1", "North"}, {"P2", "South"}, {"", ""}};
    in.bpus = {{"B0001", "Alpha", "1"}, {"B2", "Beta", ""}, {"B3", "Gamma", "3"}};
    in.map = {{"B0001", "P1"}, {"B2", "P2"}};
    return in;
}

// A test database with study ST1 and a context that points to it. The captions have to be set
// before popLevelCaptions is given the context, because the expected messages say District,
// Province and Country for BPU, PAG1 and PAG2.
struct Bed : StudyTestBed {
    Bed()
    {
        addStudy("ST1", 2000, true);
        ctx.sBDSId = "ST1";
        ctx.sBPUDscrptr = "District";
        ctx.sPAG1Dscrptr = "Province";
        ctx.sPAG2Dscrptr = "Country";
    }
    QStringList rows(const char *sql) { return column(QString::fromLatin1(sql)); }
};

} // namespace

TEST(PopUnits, ApplyStoresExactlyTheMappedHierarchyAndReloadsTheStudyLists)
{
    Bed b;
    const PopUnitsApplyResult r = applyPopUnits(b.db.dbMain, b.ctx, goodInput(), popLevelCaptions(b.ctx));
    ASSERT_EQ(r.status, ApplyStatus::Applied) << r.report.texts().join("|").toStdString();
    EXPECT_EQ(b.rows("SELECT BDSId || '/' || PAG2Id || '/' || PAG2Name FROM _DctPAG2"), QStringList{"ST1/C1/Country"});
    EXPECT_EQ(b.rows("SELECT PAG1Id || '/' || PAG1Name || '/' || PAG2Id FROM _DctPAG1 ORDER BY PAG1Id"),
              (QStringList{"P1/North/C1", "P2/South/C1"}));
    // B2's blank priority comes back as 0, and B3 has no row because the map gives it no PAG1 to
    // stand under.
    EXPECT_EQ(b.rows("SELECT BPUID || '/' || BPUName || '/' || Prty || '/' || PAG1Id FROM _DctBPU ORDER BY BPUID"),
              (QStringList{"B0001/Alpha/1/P1", "B2/Beta/0/P2"}));
    EXPECT_EQ(r.unmapped, QStringList{"B3"});
    const QStringList texts = r.report.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("The Following District were not mapped with any of the Province\r"));
    EXPECT_TRUE(texts[0].endsWith("B3,\r\n"));
    EXPECT_EQ(texts[1], "Population Units updated successfully");
    EXPECT_EQ(r.report.menuState("mnu_Compute"), 1);
    ASSERT_TRUE(b.ctx.VctrBPULst.isArray());
    // The array counts from 0, so an upper bound of 1 means two entries, B0001 and B2.
    EXPECT_EQ(b.ctx.VctrBPULst.array().ubound(1), 1) << "InitBPU reloaded the two stored BPUs";
    ASSERT_TRUE(b.ctx.VctrPAG1Lst.isArray());

    // Again with a new PAG2 id: the one PAG2 row is renamed and its PAG1s follow; nothing is added.
    PopUnitsInput again = goodInput();
    again.pag2Id = "C2";
    ASSERT_EQ(applyPopUnits(b.db.dbMain, b.ctx, again, popLevelCaptions(b.ctx)).status, ApplyStatus::Applied);
    EXPECT_EQ(b.rows("SELECT PAG2Id FROM _DctPAG2"), QStringList{"C2"});
    // DISTINCT folds P1 and P2 into one row, so a single C2 shows that neither was left under C1.
    EXPECT_EQ(b.rows("SELECT DISTINCT PAG2Id FROM _DctPAG1"), QStringList{"C2"});
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM _DctBPU"), 2);
}

TEST(PopUnits, BadInputIsRefusedWithAMessageAndNothingWritten)
{
    struct Case {
        const char *what;
        void (*change)(PopUnitsInput &);
        const char *expected; // contained in the box
    };
    // The length cases go one past the limit: P234 has 4 characters where 3 fit, B23456 has 6
    // where 5 fit, and the name has 76 where 75 fit. The id p1 collides with P1, so ids are
    // compared without regard to case.
    const Case cases[] = {
        {"no map", [](PopUnitsInput &in) { in.map.clear(); }, "map not set: no District is mapped to a Province yet"},
        {"blank PAG2", [](PopUnitsInput &in) { in.pag2Id = " "; }, "Country Id should not be blank."},
        {"PAG2 without name", [](PopUnitsInput &in) { in.pag2Name.clear(); }, "Country Name should not be blank."},
        {"PAG1 id too long", [](PopUnitsInput &in) { in.pag1s[1].id = "P234"; }, "\"P234\" is longer than 3"},
        {"PAG1 twice", [](PopUnitsInput &in) { in.pag1s[1].id = "p1"; }, "\"p1\" is used twice"},
        {"BPU id too long", [](PopUnitsInput &in) { in.bpus[2].id = "B23456"; }, "\"B23456\" is longer than 5"},
        {"BPU blank id", [](PopUnitsInput &in) { in.bpus[2].id = ""; }, "District row 3: the Id is blank."},
        {"BPU mapped twice",
         [](PopUnitsInput &in) {
             // goodInput already maps B2 to P2, so this pair gives it a second PAG1.
             in.map.push_back({"B2", "P1"});
         },
         "B2 is mapped twice"},
        {"map to unknown PAG1", [](PopUnitsInput &in) { in.map[1].pag1 = "P9"; }, "P9 is not in the Province list"},
        {"name too long", [](PopUnitsInput &in) { in.bpus[0].name = QString(76, 'x'); }, "longer than 75"},
    };
    for (const Case &c : cases) {
        Bed b;
        PopUnitsInput in = goodInput();
        c.change(in);
        const PopUnitsApplyResult r = applyPopUnits(b.db.dbMain, b.ctx, in, popLevelCaptions(b.ctx));
        EXPECT_EQ(r.status, ApplyStatus::Refused) << c.what;
        ASSERT_EQ(r.report.messages.size(), 1u) << c.what;
        EXPECT_TRUE(r.report.messages[0].text.contains(QString::fromLatin1(c.expected)))
            << c.what << ": " << r.report.messages[0].text.toStdString();
        // Counts cannot be negative, so a sum of 0 means that the three tables are empty one by
        // one.
        EXPECT_EQ(b.count("SELECT (SELECT COUNT(*) FROM _DctPAG2) + (SELECT COUNT(*) FROM _DctPAG1) + "
                          "(SELECT COUNT(*) FROM _DctBPU)"),
                  0)
            << c.what;
    }
}

TEST(PopUnits, AFailingApplyLeavesTheTablesAsTheyWere)
{
    Bed b;
    ASSERT_EQ(applyPopUnits(b.db.dbMain, b.ctx, goodInput(), popLevelCaptions(b.ctx)).status, ApplyStatus::Applied);
    // A BPU row the database refuses, after the PAG2 and PAG1 changes were made in the same Apply: B3 may not
    // stand beside B2 (a study file runs no trigger that could refuse it).
    b.exec("CREATE UNIQUE INDEX refuse ON _DctBPU ((BPUID IN ('B2', 'B3'))) WHERE BPUID IN ('B2', 'B3')");
    PopUnitsInput in = goodInput();
    // Both names differ from the stored ones, so a rollback that missed either table would show in
    // the checks at the end.
    in.pag2Name = "Renamed";
    in.pag1s[0].name = "Changed";
    // The index gives B2 and B3 the same key, so storing B3 collides with B2. Without this pair B3
    // would stay unmapped and the Apply would go through.
    in.map.push_back({"B3", "P2"});
    const PopUnitsApplyResult r = applyPopUnits(b.db.dbMain, b.ctx, in, popLevelCaptions(b.ctx));
    EXPECT_EQ(r.status, ApplyStatus::Failed);
    ASSERT_EQ(r.report.messages.size(), 1u);
    EXPECT_TRUE(r.report.messages[0].text.contains("Failed at District B3; nothing was saved."))
        << r.report.messages[0].text.toStdString();
    EXPECT_EQ(b.rows("SELECT PAG2Name FROM _DctPAG2"), QStringList{"Country"});
    EXPECT_EQ(b.rows("SELECT PAG1Name FROM _DctPAG1 WHERE PAG1Id = 'P1'"), QStringList{"North"});
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM _DctBPU"), 2);
}

TEST(PopUnits, DeletingABpuRemovesItsInputRowsOfThisStudyOnly)
{
    Bed b;
    // ST1 has the years 2000 (from Bed) and 2001, ST2 has 2001 and 2005, and both hold a BPU
    // called B1. Input rows are added by BPU and year with no study, so the years alone tell whose
    // they are.
    b.addStudy("ST1", 2001, false);
    b.addStudy("ST2", 2001, false);
    b.addStudy("ST2", 2005, false);
    b.addBpu("ST1", "B1");
    b.addBpu("ST2", "B1");
    for (int y : {2000, 2001, 2005})
        b.addInputs("B1", y);
    // 2001 is a year of both studies that hold B1: its rows stay; 2000 is this study's alone.
    EXPECT_EQ(bpuInputRowsOfStudy(b.db.dbMain, "ST1", "B1"), b.inputRows("B1", 2000));
    deleteBpu(b.db.dbMain, "ST1", "B1");
    EXPECT_EQ(b.inputRows("B1", 2000), 0);
    EXPECT_GT(b.inputRows("B1", 2001), 0);
    EXPECT_GT(b.inputRows("B1", 2005), 0);
    // ST2 keeps its own B1, so the row is deleted by study and id together.
    EXPECT_EQ(b.rows("SELECT BDSId FROM _DctBPU"), QStringList{"ST2"});
}

TEST(PopUnits, StudyListsNameEachStudyOnce)
{
    Bed b;
    // Bed already added ST1 for 2000, so the study now has two years and a list taken per year
    // would name it twice.
    b.addStudy("ST1", 2001, false);
    b.addBpu("ST1", "B1");
    EXPECT_EQ(studiesWithUnits(b.db.dbMain, "_DctBPU"), QStringList{"ST1"});
    EXPECT_TRUE(studiesWithUnits(b.db.dbMain, "_DctPAG1").isEmpty());
}

TEST(PopUnits, MapTabTakesIdsByValueAndRefusesABpuMappedTwice)
{
    PopUnitsMap m;
    m.map = {{"B1", "P1"}};
    // B1 is left out because the map holds it, and the blank row is dropped, which leaves two BPUs
    // to choose.
    m.fillLists({{"B1", "", ""}, {"B0002", "", ""}, {"B3", "", ""}, {"", "", ""}}, {{"P1", ""}, {"P2", ""}});
    EXPECT_EQ(m.lstbpu, (QStringList{"B0002", "B3"}));
    EXPECT_EQ(m.List1, (QStringList{"P1", "P2"}));
    EXPECT_FALSE(m.takeBpu("B9")) << "not in the list";
    EXPECT_TRUE(m.takeBpu("B0002"));
    EXPECT_EQ(m.lstbpu, QStringList{"B3"});
    EXPECT_TRUE(m.takePag1("P2"));
    // set() returns a message when it refuses and an empty text when the pair was added. It works
    // on what takeBpu and takePag1 chose, so both calls have to come first.
    EXPECT_EQ(m.set(), QString());
    EXPECT_EQ(m.map.last(), (MapPair{"B0002", "P2"}));
    EXPECT_EQ(m.List1.size(), 2) << "a PAG1 takes many BPUs";
    // Writing the fields directly goes round takeBpu, which refuses an id that is not listed.
    // set() therefore has to check the map itself.
    m.txtbpu = "B1";
    m.pag1 = "P2";
    EXPECT_FALSE(m.set().isEmpty()) << "B1 is mapped already";
    EXPECT_EQ(m.map.size(), 2);
    m.removeRow(0);
    EXPECT_EQ(m.lstbpu.first(), "B1") << "back at the top of the list";
}

TEST(PopUnits, AgeIntervalPresets)
{
    // The first argument is how many single-year starts follow 0. With 0 the starts are 0, 5, ...,
    // 85, which is 85 / 5 + 1 = 18; 1 adds the start 1 and makes 19; 2 adds 1 and 2 and makes 20.
    EXPECT_EQ(fiveYearStarts(0, 85).size(), 18);
    EXPECT_EQ(fiveYearStarts(1, 85).size(), 19);
    const QStringList two = fiveYearStarts(2, 85);
    EXPECT_EQ(two.size(), 20);
    EXPECT_EQ(two.mid(0, 4), (QStringList{"0", "1", "2", "5"}));
    EXPECT_EQ(two.last(), "85");
    // With both limits 0 the age 45 still passes, so the zeros are not taken as a real range.
    EXPECT_EQ(lastAgeProblem("45", 0, 0), QString());
    EXPECT_EQ(lastAgeProblem("40", 45, 85), "Entered value should be Greater than 45 less than 85\r Please check Misc "
                                            "Tab/Preferences form for MinmaxAge or MaxMaxAge");
    EXPECT_FALSE(lastAgeProblem("", 45, 85).isEmpty());
    // 47 lies between 45 and 85, so it passes the range check and fails on the step of five.
    EXPECT_EQ(lastAgeProblem("47", 45, 85), " The entered value should be divisble by 5");
    EXPECT_EQ(lastAgeChoices(50, 70), (QStringList{"50", "55", "60", "65", "70"}));
}
