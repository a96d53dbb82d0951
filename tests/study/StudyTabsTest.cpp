// The age-group sets, the aggregation scheme, the study's causes and the DAP grids, without the window.
#include "StudyTestBed.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGridModel.h"
#include "GTestServices.h"
#include "platform/value/Runtime.h"
#include "study/AgeGroupSets.h"
#include "study/AggregationScheme.h"
#include "study/DapSets.h"
#include "study/StudyCauses.h"
#include <gtest/gtest.h>

using namespace vorn;
using studytest::StudyTestBed;
using V = vb::Variant;

namespace {

// Ages are held as text, so a case can also carry an entry that is not a whole number, such as
// "2.5".
QStringList list(std::initializer_list<int> ages)
{
    QStringList out;
    for (int a : ages)
        out << QString::number(a);
    return out;
}

// Folds each stored row into one "YLL/YLD/PND" string in rowid order. NULL turns into "-", so a
// column that has run out of entries can be told from a stored age of 0.
QStringList storedRows(StudyTestBed &bed, const QString &study)
{
    return bed.column(QStringLiteral("SELECT IFNULL(YLL, '-') || '/' || IFNULL(YLD, '-') || '/' || IFNULL(PND, '-') "
                                     "FROM _DfnAgeGrps WHERE BDSId = ? ORDER BY rowid"),
                      {V(study)});
}

struct AgeBed : StudyTestBed {
    ui::GTestServices svc;
    StudySetupEnv e;
    AgeBed() : e(env())
    {
        addStudy(QStringLiteral("ST1"), 2000, true);
        ctx.sBDSId = QStringLiteral("ST1");
    }
    // Runs applyAgeTab as the window would. Questions are answered through the prompter while it
    // runs, and its notices are shown as boxes only after it returns. A test must therefore queue
    // its answers before calling this. The flag is a local copy, so whatever applyAgeTab writes to
    // it is dropped.
    bool apply(const AgeSets &s, bool removeRow = false, const QString &grid = {})
    {
        bool flag = removeRow;
        StudyReport report;
        ui::PrompterQuestions questions(svc.prompter);
        const ApplyOutcome r = applyAgeTab(e, {s, removeRow, grid}, questions, flag, report);
        ui::showNotices(r.notices, svc.prompter);
        return r.stored;
    }
};

} // namespace

TEST(AgeGroupApply, SetsThatCannotBeStoredOrMappedAreRefusedWithTheirMessage)
{
    AgeBed bed;
    // This row marks the stored set. It has to read 0/0/0 after every refusal, which shows that
    // the checks run before anything is deleted or written.
    bed.exec(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES ('ST1', 0, 0, 0)"));
    struct Case {
        AgeSets sets;
        const char *message;
    };
    // Sets are given in the order YLL, YLD, PND. In the second case the YLL break at 5 and the YLD
    // break at 10 cut across each other inside 0 to 15, so neither side's groups add up to the
    // other's. In the last three cases the PND minimum is 5 plus the number of entries below 5:
    // {0, 5, ...} needs 6, {0, 1, 5, ...} needs 7 and {0, 1, 2, 5, ...} needs 8. Each case is one
    // entry short.
    const Case cases[] = {
        {{list({0, 5}), {}, list({0, 5})},
         "Please enter Age sex group definitions for  YLL,YLD,PND in Age Groups Tab "},
        {{list({0, 5, 15}), list({0, 10, 15}), list({0, 5, 10, 15})},
         "The Age Groups Entered are not Feesable for maping, Please enter again"},
        {{list({0, 5, 15}), list({0, 5, 15}), list({0, 5})}, "cannot have more groups than the PND"},
        {{{"0", "2.5"}, {"0", "2.5"}, {"0", "2.5"}}, "whole numbers"},
        {{list({0, 15, 5}), list({0, 15, 5}), list({0, 5, 15})}, "must rise"},
        // Too few PND groups for the single years of age: six, the groups below 5 counting as one.
        {{list({0, 5, 15}), list({0, 5, 15}), list({0, 5, 15, 45, 65})}, "must hold at least 6 groups"},
        {{list({0, 5, 15}), list({0, 5, 15}), list({0, 1, 5, 15, 45, 65})}, "must hold at least 7 groups"},
        {{list({0, 5, 15}), list({0, 5, 15}), list({0, 1, 2, 5, 15, 45, 65})}, "must hold at least 8 groups"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        bed.svc.prompter.answerMsg(ui::vbOK, QString::fromLatin1(c.message));
        EXPECT_FALSE(bed.apply(c.sets));
    }
    // The prompter keeps its boxes across the whole loop, one per refused case, so index 1 is the
    // second case, the mapping check. Reordering the cases means changing this index.
    const auto &boxes = bed.svc.prompter.boxes();
    EXPECT_EQ(boxes.at(1).title, "Feesability Check");
    EXPECT_EQ(boxes.at(1).icon, ui::vbCritical);
    // Nothing replaced the stored set.
    EXPECT_EQ(storedRows(bed, QStringLiteral("ST1")), QStringList{"0/0/0"});
}

TEST(AgeGroupApply, StoredSetsSitSideBySideOneRowPerPndEntry)
{
    AgeBed bed;
    // Identical YLL and YLD sets map; a finer YLD set matches whole YLL groups.
    const AgeSets sets{list({0, 5, 15, 45, 60}), list({0, 5, 15, 30, 45, 60}),
                       list({0, 1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75})};
    ASSERT_TRUE(bed.apply(sets));
    const QStringList rows = storedRows(bed, QStringLiteral("ST1"));
    // The longest column, PND with 17 entries, sets the row count. YLL ends after its 5 entries
    // and YLD after its 6, so row 4 is the last full one, row 5 has only YLD and PND, and the rows
    // after that hold PND alone.
    ASSERT_EQ(rows.size(), 17);
    EXPECT_EQ(rows[0], "0/0/0");
    EXPECT_EQ(rows[4], "60/45/15");
    EXPECT_EQ(rows[5], "-/60/20");
    EXPECT_EQ(rows[16], "-/-/75");
    ASSERT_TRUE(bed.ctx.ArrAgeDfn.isArray());
    // The array starts at 0, so 17 rows give an upper bound of 16.
    EXPECT_EQ(bed.ctx.ArrAgeDfn.array().ubound(1), 16);
    ASSERT_TRUE(bed.ctx.ArrAsgYll.isArray());
    EXPECT_EQ(bed.ctx.ArrAsgYll.array().ubound(1) + 1, 10); // 5 groups, both sexes

    // Applying again replaces the study's sets and touches no other study's.
    bed.exec(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES ('OTHER', 0, 0, 0)"));
    // Six PND entries with only one below 5 just meet the minimum of 6, so this is the shortest
    // PND set that can go with these groups.
    ASSERT_TRUE(bed.apply({list({0, 5}), list({0, 5}), list({0, 5, 10, 15, 20, 25})}));
    EXPECT_EQ(storedRows(bed, QStringLiteral("ST1")),
              (QStringList{"0/0/0", "5/5/5", "-/-/10", "-/-/15", "-/-/20", "-/-/25"}));
    EXPECT_EQ(storedRows(bed, QStringLiteral("OTHER")), QStringList{"0/0/0"});
}

TEST(AgeGroupApply, StoredInputsForTheGroupsAskFirstAndYesLeavesTheSetsAlone)
{
    AgeBed bed;
    // The same PND set serves all three applies, so only the YLL and YLD columns can differ in the
    // checks below.
    const QStringList pnd = list({0, 5, 10, 15, 20, 25});
    ASSERT_TRUE(bed.apply({list({0, 5}), list({0, 5}), pnd}));
    bed.addBpu(QStringLiteral("ST1"), QStringLiteral("B1"));
    vb::VArray bpus = vb::VArray::make1D(1);
    bpus(0) = V("B1");
    bed.ctx.VctrBPULst = V(bpus);
    // The group key is read from the array that the apply above filled, so the row inserted next
    // is sure to belong to a group of the stored set. Without that first apply there would be no
    // key to read.
    const QString asg = vb::CStr(bed.ctx.ArrAsgYll.array()(0));
    bed.exec(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP) VALUES ('B1', 2000, 'A01', ?, 0.5)"),
             {V(asg)});
    // Yes means keep the existing groups: apply returns false and the second question is not
    // reached.
    bed.svc.prompter.answerMsg(ui::vbYes, QStringLiteral("For ST1 There exist data for these Asg in the Datcsm"));
    EXPECT_FALSE(bed.apply({list({0, 10}), list({0, 10}), pnd}, true, QStringLiteral("rptgrid")));
    EXPECT_TRUE(bed.svc.prompter.last()->text.contains(bed.dbPath));
    EXPECT_EQ(storedRows(bed, QStringLiteral("ST1")).mid(0, 2), (QStringList{"0/0/0", "5/5/5"}));
    // No, then OK, redefines.
    bed.svc.prompter.answerMsg(ui::vbNo).answerMsg(ui::vbOK, QStringLiteral("Are you sure you want to Redefine"));
    EXPECT_TRUE(bed.apply({list({0, 10}), list({0, 10}), pnd}, true, QStringLiteral("rptgrid")));
    const auto &asked = bed.svc.prompter.boxes();
    // Guards the index below: size() is unsigned, so taking 2 from a smaller size would wrap
    // round.
    ASSERT_GE(asked.size(), 2u);
    // The refused apply left its own box in the list, so the two questions of this run are counted
    // from the end.
    const auto &first = asked[asked.size() - 2], &second = asked.back();
    EXPECT_EQ(first.buttons, ui::vbYesNo);
    EXPECT_EQ(first.title, "VORN");
    EXPECT_EQ(second.buttons, ui::vbOKCancel);
    // The second button of OK/Cancel is Cancel, so pressing Enter without reading does not
    // redefine the groups.
    EXPECT_EQ(second.defaultButton, ui::vbDefaultButton2);
    EXPECT_EQ(second.title, "VORN");
    // Only the first two rows are compared, as the later ones hold PND entries alone. The second
    // row moves from 5/5/5 to 10/10/5.
    EXPECT_EQ(storedRows(bed, QStringLiteral("ST1")).mid(0, 2), (QStringList{"0/0/0", "10/10/5"}));
}

TEST(AgeGroupGrids, DeletingRows)
{
    grid::FlexGridModel g;
    layoutAgeGrid(g);
    resetAgeGrid(g, QStringLiteral("YLL"));
    g.setRow(1);
    g.setCol(0);
    // Typed as the grid's editing contract types (tests/platform): two ages on two rows.
    g.setRows(3);
    g.setTextMatrix(1, 0, QStringLiteral("1.5"));
    g.setTextMatrix(2, 0, QStringLiteral("7"));
    // The row to delete is the grid's current row, so it has to be set before each
    // deleteAgeGridRow call.
    g.setRow(2);
    // The entries come back as typed, fractions included. Whole numbers are demanded only when the
    // sets are applied.
    EXPECT_EQ(ageGridEntries(g), (QStringList{"1.5", "7"}));
    deleteAgeGridRow(g, QStringLiteral("YLL"));
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.textMatrix(1, 0), "1.5");
    g.setRow(1);
    deleteAgeGridRow(g, QStringLiteral("YLL")); // the only data row is emptied, never removed
    EXPECT_EQ(g.rows(), 2);
    // Row 0 is the heading, so two rows is the smallest grid that still has a line to type in.
    EXPECT_EQ(g.textMatrix(1, 0), "");
    EXPECT_EQ(g.textMatrix(0, 0), "YLL");
}

TEST(Scheme, ApplyChecksItsBoxesThenStoresTheSchemeForEveryYearOfTheStudy)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    StudySetupEnv e = bed.env();
    bed.addStudy(QStringLiteral("ST1"), 2000, true);
    bed.addStudy(QStringLiteral("ST1"), 2001, false);
    bed.addStudy(QStringLiteral("ST2"), 2000, false);
    bed.ctx.sBDSId = QStringLiteral("ST1");
    struct Case {
        SchemeInput in;
        const char *message;
    };
    // The boxes are checked from left to right and the first blank one decides the message: the
    // second case leaves both Region and Province empty but reports only BPUDscrptr.
    const Case cases[] = {
        {{"", "Region", "Province", "Country"}, "PAGSch is blank Append record is not possible"},
        {{"RG1", "", "", "Country"}, "BPUDscrptr are not entered"},
        {{"RG1", "Region", "", "Country"}, "PAG1Dscrptr are not entered"},
        {{"RG1", "Region", "Province", ""}, "PAG2Dscrptr are not entered"},
    };
    for (const Case &c : cases) {
        const ApplyOutcome r = applySchemeTab(e, c.in);
        EXPECT_FALSE(r.stored);
        ASSERT_EQ(r.notices.size(), 1u);
        EXPECT_EQ(r.notices[0].text, c.message);
        EXPECT_EQ(r.notices[0].severity, ui::Severity::Plain);
    }
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DfnBPUPAGDscrptrs")), 0);

    // The blank after RG1 is trimmed before storing; otherwise the joined text below would read
    // "RG1 Region...".
    const ApplyOutcome stored = applySchemeTab(e, {"RG1 ", "Region", "Province", "Country"});
    ASSERT_TRUE(stored.stored);
    EXPECT_TRUE(stored.notices.empty());
    EXPECT_EQ(bed.column(QStringLiteral("SELECT PAGSch || BPU || PAG1 || PAG2 FROM _DfnBPUPAGDscrptrs")),
              QStringList{"RG1RegionProvinceCountry"});
    // The rows are ST1 2000, ST1 2001 and ST2 2000. Both years of the current study get the
    // scheme, while the other study stays NULL.
    EXPECT_EQ(bed.column(QStringLiteral("SELECT IFNULL(PAGSch, '-') FROM _DctBDS ORDER BY BDSId, Year")),
              (QStringList{"RG1", "RG1", "-"}));
    EXPECT_EQ(bed.ctx.sPAG1Dscrptr, "Province");
    // One caption update in all: the four refused calls sent none.
    ASSERT_EQ(bed.captions.size(), 1u);
    EXPECT_EQ(bed.captions[0].mnu_pag2, "Country");
    EXPECT_EQ(bed.captions[0].mnu_bpu, "Region");

    // Renaming the levels of a stored scheme updates its row in place.
    ASSERT_TRUE(applySchemeTab(e, {"rg1", "District", "Province", "Country"}).stored);
    // "rg1" finds the stored RG1 whatever its case, and the stored spelling is kept. A
    // case-sensitive match would have left two rows here.
    EXPECT_EQ(bed.column(QStringLiteral("SELECT PAGSch || BPU FROM _DfnBPUPAGDscrptrs")), QStringList{"RG1District"});

    SchemeRow row;
    ASSERT_TRUE(studyScheme(bed.db.dbMain, QStringLiteral("ST1"), row));
    EXPECT_EQ(row.BPU, "District");
    // ST2 has no scheme on its record, so the lookup returns false.
    EXPECT_FALSE(studyScheme(bed.db.dbMain, QStringLiteral("ST2"), row));
    // The result is the message itself, and an empty string means that the id is free.
    EXPECT_EQ(schemeIdTaken(bed.db.dbMain, QStringLiteral("RG1")),
              " Already PAGSch : RG1record exist in the _DfnBPUPAGDscrptrs");
    EXPECT_TRUE(schemeIdTaken(bed.db.dbMain, QStringLiteral("RG2")).isEmpty());
}

TEST(Causes, TheModelWritesEachToggleThroughAndTheCommandsActOnEveryCause)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addDictionary();
    bed.addStudy(QStringLiteral("ST1"), 2000, true);
    bed.addStudy(QStringLiteral("ST2"), 2000, false);
    StudyCauseModel model(bed.db.dbMain);
    // Each study has its own column in _DctBDM, named after its id. Binding an id without one must
    // throw 3265, the DAO number for an item not found in a collection; the ADD_FAILURE catches a
    // bind that returns normally.
    try {
        model.bind(QStringLiteral("NOCOL"));
        ADD_FAILURE() << "bound a study without column";
    } catch (const vb::VbError &e) {
        EXPECT_EQ(e.number(), 3265);
    }
    model.bind(QStringLiteral("ST1"));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "ST1");
    // A new study has nothing ticked.
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // A view cannot tick a cause (that would write without Apply); the double-click's toggle does.
    EXPECT_FALSE(model.flags(model.index(1, 2)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(model.index(1, 2), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDM WHERE \"ST1\" <> 0")), 0);
    // Rows count from 0, so row 1 is A02. A tick is written to the table at once as -1, the VB
    // value of True, which is why the queries compare with -1.
    model.toggle(1);
    EXPECT_EQ(bed.column(QStringLiteral("SELECT CobCd FROM _DctBDM WHERE \"ST1\" = -1")), QStringList{"A02"});
    model.swapAll();
    EXPECT_EQ(bed.column(QStringLiteral("SELECT CobCd FROM _DctBDM WHERE \"ST1\" = -1 ORDER BY CobCd")),
              (QStringList{"A01", "A03"}));
    EXPECT_FALSE(model.ticked(1));
    // This brings back the one cause that the swap cleared, so all three are ticked before
    // selectAll. They must stay ticked, which tells selectAll apart from a second swap.
    model.toggle(1);
    model.selectAll();
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDM WHERE \"ST1\" = -1")), 3);
    // Another study's selection and the dictionary's own flag are not touched.
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDM WHERE \"ST2\" <> 0")), 0);
    EXPECT_EQ(bed.column(QStringLiteral("SELECT CobCd FROM _DctBDM WHERE Sqla <> 0")), QStringList{"A02"});

    StudySetupEnv e = bed.env();
    // applyCausesTab is given no study id, so the current study must be set in the context first.
    bed.ctx.sBDSId = QStringLiteral("ST1");
    EXPECT_EQ(applyCausesTab(e), 3);
    EXPECT_TRUE(bed.menus.at(QStringLiteral("mnu_res")));
    ASSERT_TRUE(bed.ctx.MtxCobCd.isArray());
    // Three ticked causes fill indexes 0 to 2.
    EXPECT_EQ(bed.ctx.MtxCobCd.array().ubound(1), 2);
    model.unselectAll();
    EXPECT_EQ(applyCausesTab(e), 0);
    // With no cause ticked, each of these menu items must have been switched off explicitly; at()
    // fails on an item that has no entry.
    for (const char *item : {"mnu_BPUES", "mnu_studyInp", "mnu_Compute", "mnu_Daly", "mns_lsr", "mnu_res"})
        EXPECT_FALSE(bed.menus.at(QString::fromLatin1(item))) << item;
}

TEST(Sequelae, EntriesKeepTheirCodeAndMissingCausesAreToldAndSkipped)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addDictionary();
    const auto entries = sequelaList(bed.db.dbMain);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].text(), "S3    Orphan");
    // The lookup uses the entry's code field, so nothing has to cut the code back out of the
    // padded display text.
    EXPECT_EQ(sequelaName(bed.db.dbMain, entries[2].code), "Orphan");
    const SequelaCauses mapped = sequelaCauses(bed.db.dbMain, QStringLiteral("SQ1"));
    EXPECT_EQ(mapped.causes.size(), 1u);
    EXPECT_TRUE(mapped.notices.empty());
    // S3 points to Z99, which the dictionary lacks, and to A01. The missing cause yields a notice
    // and the loop goes on, so A01 is still returned.
    const SequelaCauses found = sequelaCauses(bed.db.dbMain, QStringLiteral("S3"));
    ASSERT_EQ(found.notices.size(), 1u);
    EXPECT_EQ(found.notices[0].text, "Z99This COBcd doesnot exist");
    EXPECT_EQ(found.notices[0].severity, ui::Severity::Plain);
    ASSERT_EQ(found.causes.size(), 1u);
    EXPECT_EQ(found.causes[0].first, "A01");
    EXPECT_EQ(found.causes[0].second, "Malaria");
}

TEST(DapGrids, FillingMarkingAndChoosingABuiltInSet)
{
    grid::FlexGridModel built, addl;
    filbuildandaddldap(built, addl);
    EXPECT_EQ(built.rows(), 5);
    EXPECT_EQ(built.cols(), 6);
    EXPECT_EQ(built.textMatrix(0, 3), "Beta");
    EXPECT_EQ(built.textMatrix(2, 4), "0.1658");
    EXPECT_EQ(built.textMatrix(1, 3), "");
    // Rows 1 to 4 hold the built-in sets, and column 5 shows the mark as the text "True" or
    // "False".
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(built.textMatrix(r, 5), "False");
    EXPECT_EQ(addl.rows(), 10);
    EXPECT_EQ(addl.textMatrix(9, 0), "12");

    // A matrix whose first set is 3 (as a number) marks only that row.
    vb::VArray m = vb::VArray::make2D(2, 5);
    // Set ids start at 0 below a heading row, so id n sits in row n + 1: id 3 marks row 4. The id
    // 1 in the second matrix row would be row 2, which must stay "False".
    m(0, 0) = V(int16_t(3));
    m(1, 0) = V(int16_t(1));
    markDapSet(built, V(m));
    EXPECT_EQ(built.textMatrix(4, 5), "True");
    EXPECT_EQ(built.textMatrix(2, 5), "False");

    vb::Variant MtxDAP;
    // Only a click in the mark column chooses a set. In column 2 the call returns false and leaves
    // the matrix unassigned.
    built.setRow(1);
    built.setCol(2);
    EXPECT_FALSE(chooseBuiltInDap(built, MtxDAP));
    EXPECT_FALSE(MtxDAP.isArray());
    built.setCol(5);
    ASSERT_TRUE(chooseBuiltInDap(built, MtxDAP));
    const vb::VArray &d = MtxDAP.array();
    // Choosing replaces the matrix with a single row for the chosen set. Row 1 gives id "0" as
    // text, and its blank Beta cell is carried over as an empty string.
    EXPECT_EQ(d.ubound(1), 0);
    EXPECT_EQ(d(0, 0).toString(), "0");
    EXPECT_EQ(d(0, 3).toString(), "");
    EXPECT_EQ(d(0, 4).toString(), "");
    EXPECT_EQ(built.textMatrix(1, 5), "True");
    // Row 4 was marked by markDapSet above. Choosing row 1 clears it, so one set is marked at a
    // time.
    EXPECT_EQ(built.textMatrix(4, 5), "False");
    // Row 1 already reads "True" from the choice, so the grid is filled afresh to let the last
    // check depend on markDapSet.
    filbuildandaddldap(built, addl);
    markDapSet(built, MtxDAP); // the text id marks the same row as a number would
    EXPECT_EQ(built.textMatrix(1, 5), "True");
}
