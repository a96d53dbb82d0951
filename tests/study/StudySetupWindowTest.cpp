// The Study Setup window offscreen: a new database's first study from the study tab to the scheme, its causes,
// another study made current and reloaded, and a study deleted with every other study's data kept; then the
// window's own rules (the apply question of a tab switch, the new-database question, the year list, the
// sequela list, the scheme box).
#include "StudyTestBed.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "GTestServices.h"
#include "platform/ui/Twips.h"
#include "platform/value/Runtime.h"
#include "setup/SetupFile.h"
#include "study/DEFINESTUDY1.h"
#include "studydb/StudyLoaders.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace vorn;
using studytest::StudyTestBed;
using V = vb::Variant;

namespace {

void typeSet(grid::FlexGrid *g, const QStringList &entries)
{
    grid::FlexGridModel &m = g->model();
    m.setRow(1);
    m.setCol(0);
    // Typed as a person types: each entry, then Enter down the column (the grid grows by it).
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QTest::keyClicks(g, entries[i]);
        if (i + 1 < entries.size())
            QTest::keyClick(g, Qt::Key_Return);
    }
}

QStringList gridColumn(grid::FlexGrid *g, int col)
{
    QStringList out;
    const grid::FlexGridModel &m = g->model();
    for (int r = m.fixedRows(); r < m.rows(); ++r)
        out << m.textMatrix(r, col);
    return out;
}

int gridRowOf(grid::FlexGrid *g, const QString &id)
{
    const grid::FlexGridModel &m = g->model();
    for (int r = m.fixedRows(); r < m.rows(); ++r)
        if (m.textMatrix(r, 1) == id)
            return r;
    return -1;
}

std::unique_ptr<DEFINESTUDY1> openWindow(StudyTestBed &bed)
{
    auto w = std::make_unique<DEFINESTUDY1>(bed.env());
    w->Form_Activate();
    return w;
}

// The window shown on its causes tab, over the small dictionary and the current study ST1.
std::unique_ptr<DEFINESTUDY1> openOnCausesTab(StudyTestBed &bed)
{
    bed.addDictionary();
    bed.addStudy(QStringLiteral("ST1"), 2000, true);
    bed.ctx.sBDSId = QStringLiteral("ST1");
    auto w = openWindow(bed);
    w->show();
    w->SSTabDstudy->setCurrentIndex(3);
    return w;
}

} // namespace

TEST(StudySetupWindow, ANewDatabaseFromFirstStudyToCausesThenAnotherCurrentStudyAndADeletion)
{
    ui::GTestServices svc;
    ui::ScriptedPrompter &p = svc.prompter;
    StudyTestBed bed(true);

    // ---- File > New opened the window on the empty database: define the first study, two years.
    auto w = openWindow(bed);
    EXPECT_TRUE(w->OPTDEFNSTD->isChecked());
    EXPECT_TRUE(w->chkcurstud->isChecked());
    EXPECT_FALSE(w->chkcurstud->isEnabled());
    EXPECT_FALSE(w->SSTabDstudy->isTabEnabled(3));
    w->txtstdid->setText(QStringLiteral("ST1"));
    w->txtstdid_LostFocus();
    w->txtryear->setText(QStringLiteral("2000,2001"));
    w->txtryear_LostFocus();
    w->txtstdtitle->setText(QStringLiteral("First study"));
    EXPECT_FALSE(w->chkcurstud->isEnabled()); // a new database's first study is always current
    p.answerMsg(ui::vbOK, QStringLiteral(" There are no records defined in Population Aggregate Scheme"));
    w->CmdApply_Click();
    EXPECT_EQ(bed.column(QStringLiteral("SELECT Year || ':' || Slct FROM _DctBDS WHERE BDSId = 'ST1' ORDER BY Year")),
              (QStringList{"2000:-1", "2001:0"}));
    EXPECT_TRUE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("ST1")));
    EXPECT_TRUE(bed.db.bNewDB); // not yet complete

    // ---- Its three age-group sets; a YLD set that cannot be mapped onto the YLL set is refused first.
    w->SSTabDstudy->setCurrentIndex(1);
    EXPECT_EQ(w->txtStudTitle->text(), "First study");
    EXPECT_TRUE(w->Optdfnage->isChecked());
    typeSet(w->rptgrid, {"0", "5", "15"});
    typeSet(w->Rptgrid2, {"0", "10", "15"});
    typeSet(w->Rptgrid3, {"0", "5", "10", "15", "20", "25"});
    p.answerMsg(ui::vbOK, QStringLiteral("The Age Groups Entered are not Feesable for maping, Please enter again"));
    w->CmdApply_Click();
    EXPECT_EQ(p.last()->title, "Feesability Check");
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DfnAgeGrps")), 0);
    w->Rptgrid2->model().clear();
    w->Rptgrid2->model().setRows(2);
    typeSet(w->Rptgrid2, {"0", "5", "15"});
    w->CmdApply_Click();
    EXPECT_EQ(
        bed.column(QStringLiteral("SELECT IFNULL(YLL,'-') || '/' || IFNULL(YLD,'-') || '/' || PND FROM _DfnAgeGrps "
                                  "WHERE BDSId = 'ST1' ORDER BY PND")),
        (QStringList{"0/0/0", "5/5/5", "15/15/10", "-/-/15", "-/-/20", "-/-/25"}));
    EXPECT_TRUE(bed.ctx.ArrAsgYld.isArray());

    // ---- The scheme with its level names completes the new database and closes the window.
    w->SSTabDstudy->setCurrentIndex(2);
    EXPECT_TRUE(w->OptPOPDN->isChecked());
    w->Txtpagsch->setText(QStringLiteral("RG1"));
    w->txtbpu->setText(QStringLiteral("District"));
    w->tXTPAG1->setText(QStringLiteral("Province"));
    w->TXTPAG2->setText(QStringLiteral("Country"));
    p.answerMsg(ui::vbOK, QStringLiteral("New Database Created."));
    w->CmdApply_Click();
    EXPECT_EQ(p.last()->title, "New Database Created");
    EXPECT_FALSE(bed.db.bNewDB);
    EXPECT_EQ(bed.column(QStringLiteral("SELECT PAGSch FROM _DctBDS WHERE BDSId = 'ST1'")),
              (QStringList{"RG1", "RG1"}));
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BPU || PAG1 || PAG2 FROM _DfnBPUPAGDscrptrs WHERE PAGSch = 'RG1'")),
              QStringList{"DistrictProvinceCountry"});
    ASSERT_FALSE(bed.captions.empty());
    EXPECT_EQ(bed.captions.back().mnu_Pag1Results, "Province");
    EXPECT_TRUE(bed.menus.at(QStringLiteral("mnu_study")));
    EXPECT_TRUE(bed.menus.at(QStringLiteral("mnu_Reports")));
    EXPECT_FALSE(bed.menus.at(QStringLiteral("mnu_res")));
    EXPECT_TRUE(bed.toolbar.at(QStringLiteral("Close Database")));
    EXPECT_TRUE(w->SSTabDstudy->isTabEnabled(3));
    EXPECT_EQ(bed.nameForInputs, "First study");
    // The setup file names the new database.
    const QByteArray stp = vorntest::readFileBytes(setupFilePath(bed.settings));
    EXPECT_TRUE(stp.contains("study.mdb"));
    w.reset();

    // ---- The causes, once the dictionary is in (File > Import), on a fresh window from the Study menu.
    bed.addDictionary();
    w = openWindow(bed);
    EXPECT_TRUE(w->OPTEXSTD->isChecked());
    EXPECT_EQ(w->txtstdid->text(), "ST1");
    w->SSTabDstudy->setCurrentIndex(3);
    EXPECT_EQ(w->txtcstudy->text(), "ST1");
    ASSERT_EQ(w->Data3->rowCount(), 3);
    EXPECT_TRUE(w->CmdSwpCauses->isEnabled());
    w->CmdSlctCauseGrps_Click();
    w->DbGridCauseGrps_DblClick(w->Data3->index(2, 2)); // A03 off again
    w->DbGridCauseGrps_DblClick(w->Data3->index(2, 1)); // the name column: nothing changes, Apply runs
    EXPECT_EQ(bed.column(QStringLiteral("SELECT CobCd FROM _DctBDM WHERE ST1 = -1 ORDER BY CobCd")),
              (QStringList{"A01", "A02"}));
    EXPECT_TRUE(bed.menus.at(QStringLiteral("mnu_res")));
    ASSERT_TRUE(bed.ctx.MtxCobCd.isArray());
    EXPECT_EQ(bed.ctx.MtxCobCd.array().ubound(1), 1);

    // ---- A second study, not current, then made current from the studies grid.
    w->SSTabDstudy->setCurrentIndex(0);
    w->OPTDEFNSTD->click();
    w->txtstdid->setText(QStringLiteral("ST2"));
    w->txtryear->setText(QStringLiteral("2005"));
    w->txtryear_LostFocus();
    w->txtstdtitle->setText(QStringLiteral("Second study"));
    EXPECT_TRUE(w->chkcurstud->isEnabled());
    EXPECT_FALSE(w->chkcurstud->isChecked());
    w->CmdApply_Click();
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId FROM _DctBDS WHERE Slct <> 0")), QStringList{"ST1"});
    w->OPTEXSTD->click();
    EXPECT_EQ(gridColumn(w->dbgrid2, 1), (QStringList{"ST2", "ST1"})); // the current row last
    const int row = gridRowOf(w->dbgrid2, QStringLiteral("ST2"));
    w->dbgrid2->model().setRow(row);
    w->dbgrid2->model().setCol(1);
    EXPECT_EQ(bed.armed, 0);
    w->dbgrid2_DblClick();
    EXPECT_EQ(bed.armed, 1);
    EXPECT_EQ(gridColumn(w->dbgrid2, 5), (QStringList{"True", "False"}));
    EXPECT_EQ(w->txtstdtitle->text(), "Second study");
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId || Year FROM _DctBDS WHERE Slct <> 0")), QStringList{"ST22005"});
    // What the armed initialiser then does: the new current study is loaded.
    StudyReport report;
    ui::PrompterNotices asgMessages(p);
    LoadCurrentStudy(bed.db, bed.settings, bed.ctx, studyAsgBuilder(&asgMessages), report, nullptr);
    EXPECT_EQ(bed.ctx.sBDSId, "ST2");
    EXPECT_EQ(bed.ctx.iBDSYear, 2005);

    // ---- Delete ST1, which is no longer current; ST3 shares its unit B1 in 2000, ST2 has B1 in 2005.
    bed.addStudy(QStringLiteral("ST3"), 2000, false);
    bed.addBpu(QStringLiteral("ST1"), QStringLiteral("B1"));
    bed.addBpu(QStringLiteral("ST1"), QStringLiteral("B2"), 2);
    bed.addBpu(QStringLiteral("ST2"), QStringLiteral("B1"));
    bed.addBpu(QStringLiteral("ST3"), QStringLiteral("B1"));
    for (int y : {2000, 2001, 2005})
        bed.addInputs(QStringLiteral("B1"), y);
    for (int y : {2000, 2001})
        bed.addInputs(QStringLiteral("B2"), y);
    bed.exec(QStringLiteral("UPDATE _DctBDM SET ST2 = -1 WHERE CobCd = 'A03'"));
    bed.exec(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES ('ST2', 0, 0, 0)"));
    w->OPTEXSTD->click();
    grid::FlexGridModel &g = w->dbgrid2->model();

    // The current study cannot be deleted.
    g.setRow(gridRowOf(w->dbgrid2, QStringLiteral("ST2")));
    g.setCol(1);
    p.answerMsg(ui::vbYes, QStringLiteral(" Do U want to delete the selected study"))
        .answerMsg(ui::vbOK, QStringLiteral("the current study should be different from the study to be deleted"));
    int key = 46;
    w->dbgrid2_KeyDown(key, 0);
    EXPECT_EQ(p.last()->title, "Study Deletion");

    g.setRow(gridRowOf(w->dbgrid2, QStringLiteral("ST1")));
    g.setCol(1);
    p.answerMsg(ui::vbYes, QStringLiteral(" Do U want to delete the selected study"))
        .answerMsg(ui::vbYes, QStringLiteral("Following BPUS are mapped - ST2-B1  ST3-B1  "));
    key = 46;
    w->dbgrid2_KeyDown(key, 0);
    EXPECT_EQ(gridRowOf(w->dbgrid2, QStringLiteral("ST1")), -1);
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDS WHERE BDSId = 'ST1'")), 0);
    EXPECT_FALSE(bed.hasColumn(QStringLiteral("_DctBDM"), QStringLiteral("ST1")));
    EXPECT_EQ(bed.inputRows(QStringLiteral("B2"), 2000) + bed.inputRows(QStringLiteral("B2"), 2001), 0);
    EXPECT_EQ(bed.inputRows(QStringLiteral("B1"), 2001), 0);
    // Every other study keeps all of its data.
    EXPECT_EQ(bed.inputRows(QStringLiteral("B1"), 2000), 5); // ST3's
    EXPECT_EQ(bed.inputRows(QStringLiteral("B1"), 2005), 5); // ST2's
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId || Year || Slct FROM _DctBDS ORDER BY BDSId")),
              (QStringList{"ST22005-1", "ST320000"}));
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId || BPUID FROM _DctBPU ORDER BY BDSId")),
              (QStringList{"ST2B1", "ST3B1"}));
    EXPECT_EQ(bed.column(QStringLiteral("SELECT CobCd FROM _DctBDM WHERE ST2 = -1")), QStringList{"A03"});
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DfnAgeGrps WHERE BDSId = 'ST2'")), 1);
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DfnBPUPAGDscrptrs")), 1);
}

TEST(StudySetupWindow, TheFirstTabSwitchAsksNothingLaterOnesAskOnceForPendingChanges)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("ST1"), 2000, true);
    bed.ctx.sBDSId = QStringLiteral("ST1");
    auto w = openWindow(bed);
    EXPECT_TRUE(w->setupState.bJustLoaded);
    w->setupState.bPendingChanges = true;
    w->SSTabDstudy->setCurrentIndex(2); // the first switch: no question
    EXPECT_FALSE(w->setupState.bJustLoaded);
    // The study has no scheme: the tab falls to "Define New Schema", a pending change; leaving asks once.
    EXPECT_TRUE(w->OptPOPDN->isChecked());
    svc.prompter.answerMsg(ui::vbNo, QStringLiteral("              Apply Changes"));
    w->SSTabDstudy->setCurrentIndex(1);
    EXPECT_EQ(svc.prompter.last()->title, "VORN");
    EXPECT_EQ(w->setupState.iApplyTab, 1);
    // "Define afresh" on the age tab is pending again; No leaves the grids as they are.
    svc.prompter.answerMsg(ui::vbNo, QStringLiteral("              Apply Changes"));
    w->SSTabDstudy->setCurrentIndex(0);
    // The study tab picking the current study holds nothing to apply: leaving it asks nothing.
    EXPECT_FALSE(w->setupState.bPendingChanges);
    w->SSTabDstudy->setCurrentIndex(2);
    EXPECT_EQ(svc.prompter.boxes().size(), 2u);
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DfnBPUPAGDscrptrs")), 0);
}

TEST(StudySetupWindow, ClosingANewDatabaseShortOfTheMinimumAsksAndNoAbandonsIt)
{
    ui::GTestServices svc;
    StudyTestBed bed(true);
    auto w = openWindow(bed);
    w->show();
    w->txtstdtitle->setText(QStringLiteral("Draft"));
    const QString question = QStringLiteral("You have not entered the minimum parameters required to conduct a study");
    svc.prompter.answerMsg(ui::vbYes, question);
    w->cmdCancel_Click();
    EXPECT_EQ(svc.prompter.last()->title, "Insufficient information to create new database");
    EXPECT_EQ(svc.prompter.last()->icon, ui::vbExclamation);
    EXPECT_EQ(bed.abandons, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(bed.nameForInputs.isEmpty());
    // A failed abandon keeps the window open and the database new.
    bed.abandonSucceeds = false;
    svc.prompter.answerMsg(ui::vbNo, question);
    w->reject(); // Esc
    EXPECT_TRUE(bed.db.bNewDB);
    EXPECT_TRUE(w->isVisible());
    bed.abandonSucceeds = true;
    svc.prompter.answerMsg(ui::vbNo, question);
    w->reject();
    EXPECT_EQ(bed.abandons, 2);
    EXPECT_FALSE(bed.db.bNewDB);
    EXPECT_TRUE(bed.nameForInputs.isEmpty()) << "the abandoned study's title stays out of the inputs window";
    EXPECT_FALSE(w->isVisible());
}

TEST(StudySetupWindow, EscClosesTheWindowFromAnyControlButInTheDroppedYearListOnlyHidesTheList)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("ST1"), 2000, true);
    bed.addStudy(QStringLiteral("ST1"), 2001, false);
    auto w = openWindow(bed);
    w->show();
    grid::FlexGridModel &g = w->dbgrid2->model();
    g.setRow(gridRowOf(w->dbgrid2, QStringLiteral("ST1")));
    g.setCol(2);
    int key = 32;
    w->dbgrid2_KeyDown(key, 2);
    ASSERT_TRUE(w->lstYear->isVisibleTo(w.get()));
    QTest::keyClick(w->lstYear, Qt::Key_Escape);
    EXPECT_FALSE(w->lstYear->isVisibleTo(w.get()));
    EXPECT_TRUE(w->isVisible());
    // A grid keeps every other key, but the window sees Esc first.
    w->SSTabDstudy->setCurrentIndex(1);
    QTest::keyClick(w->rptgrid, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(bed.nameForInputs, QStringLiteral("Study ST1"));
}

TEST(StudySetupWindow, AClickOrSpaceOnACauseTickTogglesItTheDoubleClickTogglesOnceAndApplies)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    auto w = openOnCausesTab(bed);
    QTableView *view = w->DbGridCauseGrps;
    const QModelIndex tick = w->Data3->index(0, 2);
    const QRect cell = view->visualRect(tick);
    ASSERT_FALSE(cell.isEmpty());
    auto ticked = [&] { return bed.column(QStringLiteral("SELECT CobCd FROM _DctBDM WHERE ST1 <> 0")); };
    // A click anywhere in the tick cell, the check box included, toggles it; another takes it back.
    for (int x : {cell.left() + 2, cell.center().x(), cell.right() - 2}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        EXPECT_EQ(ticked(), QStringList{QStringLiteral("A01")}) << "a click at x " << x - cell.left();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        EXPECT_TRUE(ticked().isEmpty()) << "a second click at x " << x - cell.left();
    }
    // Space on the focused tick toggles it as a click does; a second Space takes it back.
    view->setCurrentIndex(tick);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("A01")});
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_EQ(w->Data3->data(tick, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(bed.menus.empty());

    // A double-click as the window system delivers it: a click, then the double-click and its release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("A01")});
    EXPECT_EQ(w->Data3->data(tick, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(bed.menus.at(QStringLiteral("mnu_res"))); // Apply ran
    ASSERT_TRUE(bed.ctx.MtxCobCd.isArray());
}

TEST(StudySetupWindow, TheCauseGridKeepsTheSettingsWidthsAndWidensOnlyWhatWouldCutItsText)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    auto w = openOnCausesTab(bed);
    QTableView *view = w->DbGridCauseGrps;
    // The short names fit the setting's width: it stays.
    EXPECT_EQ(view->columnWidth(1), ui::twipsToPixelsX(bed.settings.sscc2));

    // A full-length code and a long name, shown again when the tab is entered.
    bed.exec(QStringLiteral("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd, Sqla) VALUES ('W0905', ?, '1101', 0)"),
             {V(QStringLiteral("Road traffic accidents: pedestrians injured by motor vehicles"))});
    w->SSTabDstudy->setCurrentIndex(0);
    w->SSTabDstudy->setCurrentIndex(3);
    ASSERT_EQ(w->Data3->rowCount(), 4);
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.widget = view;
    const int twips[3] = {bed.settings.sscc1, bed.settings.sscc2, bed.settings.sscc3};
    for (int c = 0; c < 3; ++c) {
        const int width = view->columnWidth(c);
        EXPECT_GE(width, ui::twipsToPixelsX(twips[c])) << "column " << c;
        EXPECT_GE(width, view->horizontalHeader()->sectionSizeHint(c)) << "header of column " << c;
        for (int r = 0; r < w->Data3->rowCount(); ++r) {
            const QModelIndex i = w->Data3->index(r, c);
            EXPECT_GE(width, view->itemDelegate()->sizeHint(option, i).width())
                << "cell " << r << ", " << c << ": " << i.data().toString().toStdString();
        }
    }
}

TEST(StudySetupWindow, TheYearListChangesOnlyTheCurrentStudysYear)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("ST1"), 2000, true);
    bed.addStudy(QStringLiteral("ST1"), 2001, false);
    bed.addStudy(QStringLiteral("ST2"), 1999, false);
    bed.addStudy(QStringLiteral("ST2"), 1998, false);
    auto w = openWindow(bed);
    grid::FlexGridModel &g = w->dbgrid2->model();
    // Another study's row: choosing a year only hides the list.
    g.setRow(gridRowOf(w->dbgrid2, QStringLiteral("ST2")));
    g.setCol(2);
    int key = 32;
    w->dbgrid2_KeyDown(key, 2);
    ASSERT_EQ(w->lstYear->count(), 2);
    w->lstYear->setCurrentRow(1);
    w->lstYear_Click();
    EXPECT_FALSE(w->lstYear->isVisibleTo(w.get()));
    EXPECT_EQ(bed.armed, 0);
    // The current study's row: the chosen year becomes current, by Enter as by a click.
    g.setRow(gridRowOf(w->dbgrid2, QStringLiteral("ST1")));
    g.setCol(2);
    key = 32;
    w->dbgrid2_KeyDown(key, 2);
    EXPECT_TRUE(w->lstYear->isVisibleTo(w.get()));
    w->lstYear->setCurrentRow(1);
    w->lstYear_KeyDown(13, 0);
    EXPECT_EQ(g.text(), "2001");
    EXPECT_EQ(bed.armed, 1);
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BDSId || Year FROM _DctBDS WHERE Slct <> 0")), QStringList{"ST12001"});
    // Delete outside the id column deletes nothing.
    key = 46;
    w->dbgrid2_KeyDown(key, 0);
    EXPECT_EQ(bed.count(QStringLiteral("SELECT COUNT(*) FROM _DctBDS")), 4);
}

TEST(StudySetupWindow, TheSequelaListIsFilledOnceAndShowsTheMappedCauses)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addDictionary();
    bed.addStudy(QStringLiteral("ST1"), 2000, true);
    bed.ctx.sBDSId = QStringLiteral("ST1");
    auto w = openWindow(bed);
    ASSERT_TRUE(w->SSTabDstudy->isTabEnabled(4));
    w->SSTabDstudy->setCurrentIndex(4);
    EXPECT_FALSE(w->cmdApply->isEnabled());
    EXPECT_EQ(w->LstSqlacd->count(), 3);
    EXPECT_EQ(w->txtsqla->text(), "Blindness");
    EXPECT_EQ(w->MsflxdtCobcd->model().textMatrix(1, 0), "A02");
    EXPECT_FALSE(w->CmdPrerec->isEnabled());
    // Keys typed into the closed list are discarded: the sequela shown stays.
    w->show();
    w->LstSqlacd->setFocus();
    for (Qt::Key k : {Qt::Key_O, Qt::Key_D, Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown})
        QTest::keyClick(w->LstSqlacd, k);
    EXPECT_EQ(w->LstSqlacd->currentIndex(), 0);
    EXPECT_EQ(w->txtsqla->text(), "Blindness");
    svc.prompter.answerMsg(ui::vbOK, QStringLiteral("Z99This COBcd doesnot exist"));
    w->CmdLastrec_Click();
    EXPECT_EQ(w->txtsqla->text(), "Orphan");
    EXPECT_EQ(w->MsflxdtCobcd->model().textMatrix(1, 1), "Malaria");
    EXPECT_FALSE(w->Cmdrec->isEnabled());
    w->SSTabDstudy->setCurrentIndex(0);
    EXPECT_TRUE(w->cmdApply->isEnabled());
    w->SSTabDstudy->setCurrentIndex(4);
    EXPECT_EQ(w->LstSqlacd->count(), 3);
}

TEST(StudySetupWindow, TheSchemeBoxShowingTheStudysSchemeCanBeLeftAndItsLevelsRenamed)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    bed.addStudy(QStringLiteral("ST1"), 2000, true, QStringLiteral("RG1"));
    bed.exec(QStringLiteral("INSERT INTO _DfnBPUPAGDscrptrs (PAGSch, BPU, PAG1, PAG2) VALUES ('RG1', 'A', 'B', 'C')"));
    bed.exec(QStringLiteral("INSERT INTO _DfnBPUPAGDscrptrs (PAGSch, BPU, PAG1, PAG2) VALUES ('RG2', 'X', 'Y', 'Z')"));
    bed.ctx.sBDSId = QStringLiteral("ST1");
    auto w = openWindow(bed);
    w->SSTabDstudy->setCurrentIndex(2);
    EXPECT_TRUE(w->optDispExst->isChecked());
    EXPECT_EQ(w->Txtpagsch->text(), "RG1");
    w->Txtpagsch_LostFocus();
    EXPECT_EQ(w->Txtpagsch->text(), "RG1");
    // A typed identifier that is stored elsewhere is refused and the box emptied.
    w->OptPOPDN->click();
    w->Txtpagsch->setText(QStringLiteral("RG2"));
    svc.prompter.answerMsg(ui::vbOK, QStringLiteral(" Already PAGSch : RG2record exist in the _DfnBPUPAGDscrptrs"));
    w->Txtpagsch_LostFocus();
    EXPECT_TRUE(w->Txtpagsch->text().isEmpty());
    // Picking the other scheme puts it in the box; Apply makes it the study's with the names shown.
    w->Option2->click();
    EXPECT_FALSE(w->Txtpagsch->isEnabled());
    ASSERT_EQ(w->CMBPAGSCH->count(), 2);
    w->CMBPAGSCH->setCurrentIndex(1);
    w->CMBPAGSCH_Click();
    EXPECT_EQ(w->txtbpu->text(), "X");
    w->txtbpu->setText(QStringLiteral("Ward"));
    w->CmdApply_Click();
    EXPECT_EQ(bed.column(QStringLiteral("SELECT PAGSch FROM _DctBDS")), QStringList{"RG2"});
    EXPECT_EQ(bed.column(QStringLiteral("SELECT BPU FROM _DfnBPUPAGDscrptrs WHERE PAGSch = 'RG2'")),
              QStringList{"Ward"});
}

TEST(StudySetupWindow, TheBuiltInDapGridChoosesTheDapMatrixAndShowsItAgain)
{
    ui::GTestServices svc;
    StudyTestBed bed;
    auto w = openWindow(bed);
    grid::FlexGridModel &b = w->flexBuiltInDAP->model();
    b.setRow(3);
    b.setCol(5);
    w->flexBuiltInDAP_Click();
    ASSERT_TRUE(bed.ctx.MtxDAP.isArray());
    EXPECT_EQ(bed.ctx.MtxDAP.array()(0, 0).toString(), "2");
    auto again = openWindow(bed);
    EXPECT_EQ(again->flexBuiltInDAP->model().textMatrix(3, 5), "True");
    EXPECT_EQ(again->flexBuiltInDAP->model().textMatrix(1, 5), "False");
    svc.prompter.answerMsg(ui::vbOK, QStringLiteral("Yet to be developed"));
    again->flexAddlDAP_Click();
}
