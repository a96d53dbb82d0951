// The windows of the computation and the stored results, driven as the user drives them (offscreen).
#include "GridTextCheck.h"
#include "platform/grid/FlexGrid.h"
#include <QApplication>
#include <QMouseEvent>
#include "ResultsTestSupport.h"
#include "GTestServices.h"
#include "results/ContentInMemory.h"
#include "results/DapGrid.h"
#include "results/FrmShwCntMem.h"
#include "results/ResultsMenu.h"
#include "results/frmCompDALY.h"
#include "results/frmLoadStatus.h"
#include "results/frmShowRslt.h"
#include "platform/value/Runtime.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vorn;
using namespace resultstest;
using ui::vbNo;
using ui::vbOK;
using ui::vbYes;

namespace {

QStringList column(const grid::FlexGridModel &g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r)
        out << g.textMatrix(r, c);
    return out;
}

QStringList row(const grid::FlexGridModel &g, int r)
{
    QStringList out;
    for (int c = 0; c < g.cols(); ++c)
        out << g.textMatrix(r, c);
    return out;
}

void dblClickAt(grid::FlexGridModel &g, int r, int c)
{
    g.setRow(r);
    g.setCol(c);
    emit g.dblClick();
}

// A double-click with the mouse on a cell of the first column.
void mouseDblClickCode(grid::FlexGridModel &g, int r)
{
    const double y = g.rowPos(r) + 10;
    g.userMouseDown(grid::flex::LeftButton, 0, 10, y);
    g.userMouseUp(grid::flex::LeftButton, 0, 10, y);
    g.userDblClick(grid::flex::LeftButton, 0, 10, y);
}

// The session with results of smallInputs() computed for DAP sets 1 and 3, names in the dictionary.
struct Computed : SessionFixture {
    Computed()
    {
        KernelInputs in = smallInputs();
        in.MtxDAP = dapRows({{"1", "0.03", "1", "0.04", "0.1658"}, {"3", "0.03", "0", "", ""}});
        VArray check;
        BdnKernal(in, results, check, KernelContext{});
        study.MtxDAP = Variant(in.MtxDAP);
        db::Database &db = dbf.db();
        db.execute("INSERT INTO _DctBDMGrps (GrpCd, \"Group\") VALUES ('A', 'Group A')");
        db.execute("INSERT INTO _DctBDMSGrps (SGrpCd, Subgroup, GrpCd) VALUES ('A1', 'Subgroup', 'A')");
        db.execute("INSERT INTO _DctBDMClstr (ClstrCd, Cluster, SGrpCd) VALUES ('A101', 'Cluster', 'A1')");
        for (int c = 0; c < 3; ++c)
            db.execute("INSERT INTO _DctBDM (CobCd, Disease, ClstrCd) VALUES (?, ?, 'A101')",
                       {Variant(kCauses[c]), Variant(QStringLiteral("Disease %1").arg(c + 1))});
        db.execute("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('S01', 'First sequela')");
        db.execute("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES ('S02', 'Second sequela')");
        settings.Rdc1 = 900;
        settings.Rdc2 = 4000;
        settings.Rdc3 = 800;
    }
};

} // namespace

TEST(frmCompDALY, ChoosingDapSetsInBothModes)
{
    // The session outlives the forms: the window still loaded at the end unloads into it.
    SessionFixture s;
    ui::GTestServices ui;
    const VArray held = dapRows({{"2", "0", "1", "0.04", "0.1658"}});
    s.study.MtxDAP = Variant(held);
    registerResultForms(ui.forms, s.session);

    mnu_Daly_Click(s.session);
    auto *w = ui.forms.form<frmCompDALY>(frmCompDALY::kFormName);
    grid::FlexGridModel &g = w->dapGrid();
    EXPECT_EQ(w->windowTitle(), "DALY Computation ");
    EXPECT_EQ(w->Label1()->text(), "Choose\\Define DAPs for Computation Of DALYs ");
    EXPECT_EQ(row(g, 0), (QStringList{"DAP Id", "r", "K", "Beta", "C", "Select"}));
    EXPECT_EQ(row(g, 2), (QStringList{"1", "0.03", "1", "0.04", "0.1658", "False"}));
    EXPECT_EQ(row(g, 4), (QStringList{"3", "0.03", "0", "", "", "False"}));
    // The set in memory stays chosen as the window opens.
    EXPECT_EQ(column(g, 5), (QStringList{"Select", "False", "False", "True", "False"}));
    // Quick mode: one set only; outside the selection column nothing happens.
    dblClickAt(g, 2, 5);
    dblClickAt(g, 3, 5);
    dblClickAt(g, 1, 3);
    EXPECT_EQ(column(g, 5), (QStringList{"Select", "False", "False", "True", "False"}));
    // Closing without computing keeps the selection the results in memory belong to.
    w->cmdClose()->click();
    EXPECT_FALSE(ui.forms.isLoaded(frmCompDALY::kFormName));
    EXPECT_TRUE(s.study.MtxDAP.array().sameAs(held));

    // Sensitivity mode: toggles, and typed rows with their ids.
    mnu_sens_Click(s.session);
    w = ui.forms.form<frmCompDALY>(frmCompDALY::kFormName);
    grid::FlexGridModel &g2 = w->dapGrid();
    EXPECT_EQ(column(g2, 5), (QStringList{"Select", "False", "False", "True", "False"}));
    dblClickAt(g2, 2, 5);
    dblClickAt(g2, 3, 5);
    dblClickAt(g2, 4, 5);
    dblClickAt(g2, 4, 5);
    EXPECT_EQ(column(g2, 5), (QStringList{"Select", "False", "True", "False", "False"}));
    auto *view = w->findChild<grid::FlexGrid *>();
    ASSERT_NE(view, nullptr);
    g2.setRow(2);
    g2.setCol(1);
    QTest::keyClick(view, Qt::Key_Return); // Enter goes down the column; the built-in sets stay
    EXPECT_EQ(g2.row(), 3);
    ASSERT_EQ(g2.rows(), 5);
    g2.setRow(4);
    QTest::keyClick(view, Qt::Key_Return); // on the last set: a new row with id 4
    ASSERT_EQ(g2.rows(), 6);
    EXPECT_EQ(g2.row(), 5);
    EXPECT_EQ(g2.textMatrix(5, 0), "4");
    EXPECT_EQ(g2.textMatrix(5, 5), "False");
    dblClickAt(g2, 5, 5);
    EXPECT_EQ(g2.textMatrix(5, 5), "True");
    g2.setRow(5);
    g2.setCol(1);
    QTest::keyClicks(view, QStringLiteral("0.05"));
    EXPECT_EQ(g2.textMatrix(5, 1), "0.05");
    EXPECT_EQ(g2.textMatrix(5, 5), "True") << "typing a figure keeps the set's mark";
}

// The first double-click in the newly opened window marks the set under the mouse, also when the press before it
// went to bringing the window to the front (here: no press at all reaches the grid).
TEST(frmCompDALY, TheFirstDoubleClickInANewWindowMarksTheSetUnderTheMouse)
{
    SessionFixture s;
    ui::GTestServices ui;
    registerResultForms(ui.forms, s.session);
    mnu_Daly_Click(s.session);
    auto *w = ui.forms.form<frmCompDALY>(frmCompDALY::kFormName);
    ASSERT_NE(w, nullptr);
    auto *grid = w->findChild<grid::FlexGrid *>();
    ASSERT_NE(grid, nullptr);
    QCoreApplication::processEvents();
    const QPoint at = grid->cellRect(3, 5).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &dbl);
    EXPECT_EQ(column(w->dapGrid(), 5), (QStringList{"Select", "False", "False", "True", "False"}));
}

TEST(frmCompDALY, ClosingOffersTheErrorList)
{
    struct Case {
        std::vector<QString> sources;
        const char *question;
        int answer;
    };
    const std::vector<Case> cases = {
        {{}, nullptr, 0},
        {{""}, "An error occured during DALY calculation, do you wish to view it", vbNo}, // an error without source too
        {{"FnYLLF"}, "An error occured during DALY calculation, do you wish to view it", vbYes},
        {{"a", "b"}, "Few errors occured during DALY calculation, do you wish to view them", vbYes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sources.size());
        ui::GTestServices ui;
        SessionFixture s;
        int released = 0;
        s.session.releaseSpraguePanels = [&] { ++released; };
        for (const QString &src : c.sources)
            s.errors.StoreError(-10, "Invalid parameter value", src);
        registerResultForms(ui.forms, s.session);
        s.flags.CalChos = kModeQuick;
        ui.forms.show(frmCompDALY::kFormName);
        if (c.question)
            ui.prompter.answerMsg(c.answer, c.question);
        ui.forms.unload(frmCompDALY::kFormName);
        EXPECT_EQ(released, 1);
        if (c.question) {
            EXPECT_EQ(ui.prompter.last()->title, "DALY Calculation");
            EXPECT_EQ(s.errorWindowShown.size(), c.answer == vbYes ? 1u : 0u);
        }
        EXPECT_TRUE(s.errors.isEmpty());
    }
}

TEST(FrmShwCntMem, ListsYearsRegionsAndDapSets)
{
    ui::GTestServices ui;
    Computed s;
    s.study.VctrBPULst = Variant(textList({"B01", "B02", "B03"}));
    s.study.MtxDAP = Variant(dapRows({{"1", "0.03", "1", "0.04", "0.1658"}}));
    registerResultForms(ui.forms, s.session);
    mnu_ShCntMem_Click(s.session);
    auto *w = ui.forms.form<FrmShwCntMem>(FrmShwCntMem::kFormName);
    grid::FlexGridModel &g = w->FlxShwCntMem();
    ASSERT_EQ(g.rows(), 4);
    EXPECT_EQ(row(g, 0), (QStringList{"Column No", "Years", "Regions", "Dap Ids"}));
    EXPECT_EQ(row(g, 1), (QStringList{"1", "2020", "B01", "DAP 1: discount rate 0.03, K 1, Beta 0.04, C 0.1658"}));
    EXPECT_EQ(row(g, 3), (QStringList{"3", "", "B03", ""}));
    EXPECT_GE(g.colWidth(3), 1650); // wider where its text needs it

    s.results.ArrYll.erase();
    ui.prompter.answerMsg(vbOK, "No results in memory ");
    mnu_ShCntMem_Click(s.session);
    EXPECT_EQ(ui.prompter.last()->title, "Content in memory");
}

// The grid of a shown window, laid out as the user sees it.
static const grid::FlexGrid &shownGrid(QWidget *w)
{
    // The grid view catches up with its model, then the scroll area with the grid view.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto *view = w->findChild<grid::FlexGrid *>();
    EXPECT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    return *view;
}

TEST(ResultWindows, DapGridsAndTheContentViewShowTheirTextWhole)
{
    ui::GTestServices ui;
    Computed s;
    registerResultForms(ui.forms, s.session);
    s.flags.CalChos = kModeQuick;
    ui.forms.show(frmCompDALY::kFormName);
    auto *daly = ui.forms.form<frmCompDALY>(frmCompDALY::kFormName);
    EXPECT_EQ(vorntest::cutTexts(shownGrid(daly)), "");
    ui.forms.unload(frmCompDALY::kFormName);

    // Sensitivity mode with typed sets below the grid's bottom: the vertical scroll bar hides no column.
    s.flags.CalChos = kModeSensitivity;
    ui.forms.show(frmCompDALY::kFormName);
    daly = ui.forms.form<frmCompDALY>(frmCompDALY::kFormName);
    grid::FlexGridModel &g = daly->dapGrid();
    auto *typed = daly->findChild<grid::FlexGrid *>();
    ASSERT_NE(typed, nullptr);
    g.setRow(4);
    g.setCol(1);
    // Enter on the last set adds one; each new set gets its r typed before the next Enter.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(typed, Qt::Key_Return);
        QTest::keyClicks(typed, QStringLiteral("0.03"));
    }
    ASSERT_EQ(g.rows(), 17);
    const grid::FlexGrid &sens = shownGrid(daly);
    EXPECT_TRUE(sens.verticalScrollBar()->isVisible());
    EXPECT_EQ(vorntest::cutTexts(sens), "");
    ui.forms.unload(frmCompDALY::kFormName);

    // The loader's choice face: the Select column is in view.
    const Variant held = s.study.MtxDAP;
    s.study.MtxDAP = Variant();
    mns_lsr_Click(s.session);
    auto *loading = ui.forms.form<frmLoadStatus>(frmLoadStatus::kFormName);
    ASSERT_TRUE(loading->choiceFaceShown());
    EXPECT_EQ(vorntest::cutTexts(shownGrid(loading)), "");
    ui.forms.unload(frmLoadStatus::kFormName);

    // The content view with more units than its height shows, and a DAP set wider than its column's 1650 twips.
    s.study.MtxDAP = held;
    QStringList bpus;
    for (int i = 1; i <= 12; ++i)
        bpus << QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
    s.study.VctrBPULst = Variant(textList(bpus));
    mnu_ShCntMem_Click(s.session);
    auto *content = ui.forms.form<FrmShwCntMem>(FrmShwCntMem::kFormName);
    const grid::FlexGrid &view = shownGrid(content);
    EXPECT_EQ(view.model().textMatrix(1, 3), QStringLiteral("DAP 1: discount rate 0.03, K 1, Beta 0.04, C 0.1658"));
    EXPECT_EQ(vorntest::cutTexts(view), "");
    // Columns whose text fits keep their widths.
    EXPECT_EQ(view.model().colWidth(1), 1000);
    EXPECT_EQ(view.model().colWidth(2), 1500);
}

TEST(frmShowRslt, BpuViewNavigationAndDecimals)
{
    ui::GTestServices ui;
    Computed s;
    s.results.ArrYld.at({0, 0, 0, 0, 1, 2}) = Variant::null();
    s.results.ArrYld.at({0, 0, 0, 0, 2, 2}) = Variant(0.0);
    registerResultForms(ui.forms, s.session);
    showBpuDetail(s.session, rsltkind::IYLD);
    auto *w = ui.forms.form<frmShowRslt>(frmShowRslt::kFormName);
    grid::FlexGridModel &g = w->msflgADW();
    EXPECT_EQ(w->windowTitle(), "S1 - 2020 : IYLDs by Age,Sex and Cause");
    EXPECT_EQ(row(g, 0), (QStringList{"Causes", "Description"} + kYld));
    EXPECT_EQ(column(g, 0), (QStringList{"Causes", "A0101", "A0102", "A0103"}));
    EXPECT_EQ(g.textMatrix(1, 1), "Disease 1");
    EXPECT_EQ(g.textMatrix(1, 3), "");  // Null shows blank
    EXPECT_EQ(g.textMatrix(1, 4), "0"); // 0 shows as 0
    const double v = s.results.ArrYld.at({0, 0, 0, 2, 5, 2}).toDouble();
    EXPECT_EQ(g.textMatrix(3, 7), vb::CStr(Variant(vb::Round(v, 2))));
    EXPECT_EQ(w->lblBPU()->text(), "B01");
    EXPECT_EQ(w->cmvorn()->count(), 2);
    EXPECT_EQ(w->cmvorn()->itemText(1), "DAP 3: discount rate 0.03, K 0 (no age weights)");

    // No wrap at either end; the button pressed at the end disables itself.
    w->cmdNext_Click();
    EXPECT_EQ(w->lblBPU()->text(), "B02");
    EXPECT_TRUE(w->cmdNext()->isEnabled());
    w->cmdNext_Click();
    EXPECT_EQ(w->lblBPU()->text(), "B02");
    EXPECT_FALSE(w->cmdNext()->isEnabled());
    EXPECT_TRUE(w->cmdPrev()->isEnabled());
    // Another DAP set keeps the BPU.
    w->setListIndex(w->cmvorn(), 1);
    EXPECT_EQ(w->lblBPU()->text(), "B02");
    EXPECT_EQ(g.textMatrix(3, 7), vb::CStr(Variant(vb::Round(s.results.ArrYld.at({0, 1, 1, 2, 5, 2}).toDouble(), 2))));
    w->cmdFirst_Click();
    EXPECT_EQ(w->lblBPU()->text(), "B01");
    EXPECT_FALSE(w->cmdPrev()->isEnabled());

    // Decimals 0: whole numbers.
    s.settings.RsltDecPlcs = Variant(int16_t(0));
    showBpuDetail(s.session, rsltkind::IYLD);
    EXPECT_EQ(g.textMatrix(3, 7), vb::CStr(Variant(vb::Round(v, 0))));

    // A kind whose array is missing is refused.
    s.results.ArrDaly.erase();
    ui.prompter.answerMsg(vbOK);
    showBpuDetail(s.session, rsltkind::IDALY);
    EXPECT_EQ(ui.prompter.last()->text, "This Result cannot be shown as ArrDaly is not Formed");
    EXPECT_EQ(ui.prompter.last()->title, "Vorn Results");
}

TEST(frmShowRslt, SequelaRowsOpenAndCloseInBothViews)
{
    ui::GTestServices ui;
    Computed s;
    registerResultForms(ui.forms, s.session);
    showBpuDetail(s.session, rsltkind::IYLD);
    auto *w = ui.forms.form<frmShowRslt>(frmShowRslt::kFormName);
    grid::FlexGridModel &g = w->msflgADW();
    const QStringList before = column(g, 1);
    w->cmdNext_Click(); // BPU B02: the sequela rows are those of the BPU shown
    mouseDblClickCode(g, 2);
    ASSERT_EQ(g.rows(), 6);
    EXPECT_EQ(column(g, 0), (QStringList{"Causes", "A0101", "A0102", "", "", "A0103"}));
    EXPECT_EQ(g.textMatrix(3, 1), "S01(First sequela)");
    EXPECT_EQ(g.textMatrix(4, 1), "S02(Second sequela)");
    const VArray &S = s.results.ArrYld.at({0, 1, 0, 1, 0, 0}).array();
    EXPECT_EQ(g.textMatrix(4, 2 + 3), vb::CStr(Variant(vb::Round(S.at({1, 3, 2}).toDouble(), 2))));
    // A double-click elsewhere, or on a sequela row, changes nothing; on the code again it closes.
    g.userDblClick(grid::flex::LeftButton, 0, 1500, g.rowPos(2) + 10);
    mouseDblClickCode(g, 3);
    EXPECT_EQ(g.rows(), 6);
    mouseDblClickCode(g, 2);
    EXPECT_EQ(column(g, 1), before);
    // The last cause opens too; it has no sequelae here.
    ui.prompter.answerMsg(vbOK, "There is no Sqla Existing for this Cobcode");
    mouseDblClickCode(g, 3);
    EXPECT_EQ(g.rows(), 4);

    // YLL: the switch is off, double-clicks do nothing.
    showBpuDetail(s.session, rsltkind::YLL);
    mouseDblClickCode(g, 2);
    EXPECT_EQ(g.rows(), 4);

    // The PAG2 view sums every BPU; its sequela rows are summed too.
    showPag2Detail(s.session, 2);
    EXPECT_EQ(w->windowTitle(), "YLDs By Age Sex and Cause In the order of PAG2 Level");
    EXPECT_TRUE(w->cmdNext()->isHidden());
    const double sum = s.results.ArrYld.at({0, 0, 0, 2, 0, 2}).toDouble()
                       + s.results.ArrYld.at({0, 1, 0, 2, 0, 2}).toDouble();
    EXPECT_EQ(g.textMatrix(3, 2), vb::CStr(Variant(vb::Round(sum, 2))));
    mouseDblClickCode(g, 2);
    ASSERT_EQ(g.rows(), 6);
    const double seq = S.at({0, 0, 2}).toDouble()
                       + s.results.ArrYld.at({0, 0, 0, 1, 0, 0}).array().at({0, 0, 2}).toDouble();
    EXPECT_EQ(g.textMatrix(3, 2), vb::CStr(Variant(vb::Round(seq, 2))));
    // A BPU view after the PAG2 view opens the sequelae of its own BPU again.
    showBpuDetail(s.session, rsltkind::IYLD);
    EXPECT_FALSE(w->bPag2View());
    EXPECT_FALSE(w->cmdNext()->isHidden()) << "the BPU view steps through the BPUs again";
    EXPECT_FALSE(w->cmdFirst()->isHidden());
    EXPECT_EQ(w->lblBPU()->text(), "B01");
    mouseDblClickCode(g, 2);
    const VArray &S0 = s.results.ArrYld.at({0, 0, 0, 1, 0, 0}).array();
    EXPECT_EQ(g.textMatrix(3, 2), vb::CStr(Variant(vb::Round(S0.at({0, 0, 2}).toDouble(), 2))));
    w->close();
    EXPECT_FALSE(s.flags.SqlaDblClk);
}

TEST(frmShowRslt, InputViewsSumSequelaeAndPag2CountsFirstNullAsZero)
{
    ui::GTestServices ui;
    Computed s;
    const KernelInputs in = smallInputs();
    const Variant adwip(in.ArrADWIP);
    s.session.ArrADWIP = &adwip;
    s.flags.iRsltKind = rsltkind::DisabilityWeights;
    s.settings.RptDecPlcs = Variant(int16_t(3));
    registerResultForms(ui.forms, s.session);
    auto *w = ui.forms.form<frmShowRslt>(frmShowRslt::kFormName);
    w->Adwbpucollapse(in.ArrADWIP, 0, 4, 0);
    EXPECT_TRUE(w->cmvorn()->isHidden());
    EXPECT_EQ(w->windowTitle(), "Age Specific Disability Weights");
    // Cause 2 has two sequelae of weight 0.3: the view shows their sum.
    EXPECT_EQ(w->msflgADW().textMatrix(2, 2), "0.6");

    // PAG2: a Null of the first BPU counts 0, a Null of a later BPU adds nothing.
    s.results.ArrDaly.at({0, 0, 0, 0, 0, 2}) = Variant::null();
    s.results.ArrDaly.at({0, 1, 0, 0, 1, 2}) = Variant::null();
    showPag2Detail(s.session, 3);
    grid::FlexGridModel &g = w->msflgADW();
    EXPECT_EQ(g.textMatrix(1, 2), vb::CStr(Variant(vb::Round(s.results.ArrDaly.at({0, 1, 0, 0, 0, 2}).toDouble(), 2))));
    EXPECT_EQ(g.textMatrix(1, 3), vb::CStr(Variant(vb::Round(s.results.ArrDaly.at({0, 0, 0, 0, 1, 2}).toDouble(), 2))));
}

namespace {

// The cells whose text the grid cuts, as "row,col 'text'"; measured in the view's font with the 2 + 3 pixels the
// view keeps clear beside a text and one pixel for the rounding of column edges. Unlike cutTexts, for a grid that
// may scroll: columns scrolled out of view count too.
QStringList cutCells(const grid::FlexGrid &view)
{
    const grid::FlexGridModel &m = view.model();
    QFont bold = view.font();
    bold.setBold(true);
    QStringList cut;
    for (int c = 0; c < m.cols(); ++c) {
        const double px = m.colWidth(c) / view.twipsPerPixelX() - 1;
        for (int r = 0; r < m.rows(); ++r) {
            const QString text = m.textMatrix(r, c);
            if (QFontMetrics(m.boldAt(r, c) ? bold : view.font()).horizontalAdvance(text) + 5 > px)
                cut << QStringLiteral("%1,%2 '%3'").arg(r).arg(c).arg(text);
        }
    }
    return cut;
}

} // namespace

TEST(frmShowRslt, OpensInsideTheMdiAreaWithColumnsThatFitTheirTexts)
{
    ui::GTestServices ui;
    Computed s;
    // An MDI area smaller than the screen, as the main window's is.
    QMdiArea area;
    area.resize(640, 420);
    area.show();
    ui.forms.setMdiArea(&area);
    registerResultForms(ui.forms, s.session);
    // The grid as the program registers it: a child of the main window's MDI area.
    ComputeSession *session = &s.session;
    ui.forms.registerForm(QString::fromLatin1(frmShowRslt::kFormName), [session] { return new frmShowRslt(*session); },
                          {true});
    s.dbf.db().execute("UPDATE _DctBDM SET Disease = ? WHERE CobCd = 'A0102'",
                       {Variant(QStringLiteral("Lower respiratory infections and other diseases of the chest"))});
    s.dbf.db().execute("UPDATE _DctBDMSqla SET Sequela = ? WHERE SqlaCd = 'S02'",
                       {Variant(QStringLiteral("Chronic sequela of the lower respiratory infections, long form"))});
    s.results.ArrYld.at({0, 0, 0, 0, 1, 2}) = Variant(123456789.25);
    s.settings.Rdc1 = 300; // narrower than "Causes"
    // The first refill lists one short DAP set; the next one the long set too.
    const Variant bothDaps = s.study.MtxDAP;
    s.study.MtxDAP = Variant(dapRows({{"3", "0.03", "0", "", ""}}));
    showBpuDetail(s.session, rsltkind::IYLD);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // the window is up before the next refill
    s.study.MtxDAP = bothDaps;
    showBpuDetail(s.session, rsltkind::IYLD);

    auto *w = ui.forms.form<frmShowRslt>(frmShowRslt::kFormName);
    QMdiSubWindow *sub = ui.forms.subWindow(QString::fromLatin1(frmShowRslt::kFormName));
    ASSERT_NE(sub, nullptr);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QRect inside = area.viewport()->rect();
    EXPECT_TRUE(inside.contains(sub->geometry()))
        << "window at " << sub->x() << "," << sub->y() << " size " << sub->width() << "x" << sub->height();
    EXPECT_TRUE(inside.contains(sub->mapTo(&area, w->cmdSavAs()->geometry().bottomRight())));
    EXPECT_GE(sub->width(), inside.width() * 9 / 10) << "the window takes the area, as it takes the screen alone";

    const grid::FlexGrid &view = *w->gridView();
    const grid::FlexGridModel &g = view.model();
    EXPECT_EQ(cutCells(view).join("; ").toStdString(), "");
    EXPECT_GT(g.colWidth(0), 300);
    EXPECT_GT(g.colWidth(1), 4000);
    EXPECT_EQ(g.colWidth(2), 800); // wide enough: kept
    EXPECT_GT(g.colWidth(3), g.colWidth(4));
    const QComboBox *dap = w->cmvorn();
    EXPECT_GE(dap->width(), QFontMetrics(dap->font()).horizontalAdvance(dap->itemText(0)))
        << dap->itemText(0).toStdString();

    // The sequela rows' "code(name)" widens the description again; the window stays where it opened.
    mouseDblClickCode(w->msflgADW(), 2);
    ASSERT_EQ(g.textMatrix(4, 1).left(4), "S02(");
    EXPECT_EQ(cutCells(view).join("; ").toStdString(), "");
    EXPECT_TRUE(inside.contains(sub->geometry()));

    // The PAG2 view sums into larger numbers: they fit as well.
    s.results.ArrYld.at({0, 1, 0, 0, 1, 2}) = Variant(987654321.25);
    showPag2Detail(s.session, 2);
    EXPECT_EQ(g.textMatrix(1, 3), "1111111110.5");
    EXPECT_EQ(cutCells(view).join("; ").toStdString(), "");
    EXPECT_TRUE(inside.contains(sub->geometry()));
}

TEST(frmLoadStatus, TheDapChoiceAndTheOverwriteQuestion)
{
    ui::GTestServices ui;
    Computed s;
    registerResultForms(ui.forms, s.session);
    const Variant held = s.study.MtxDAP;

    // Results in memory: the content view and the question; No changes nothing.
    ui.prompter.answerMsg(vbNo,
                          "Data Already exists for the Following Specifications. \r\n  Do You wish to overwrite ");
    mns_lsr_Click(s.session);
    EXPECT_FALSE(ui.forms.isLoaded(FrmShwCntMem::kFormName));
    EXPECT_FALSE(ui.forms.isLoaded(frmLoadStatus::kFormName));

    // Yes: the choice face; OK without a mark asks again with a fresh grid.
    ui.prompter.answerMsg(vbYes).answerMsg(vbOK, "Please Select the DAP for loading Stored Results");
    mns_lsr_Click(s.session);
    auto *w = ui.forms.form<frmLoadStatus>(frmLoadStatus::kFormName);
    ASSERT_TRUE(w->choiceFaceShown());
    grid::FlexGridModel &g = w->dapGrid();
    g.setRow(3);
    g.setCol(2);
    emit g.click(); // not the selection column
    g.setCol(5);
    emit g.click();
    emit g.click(); // twice: back to False
    EXPECT_EQ(g.textMatrix(3, 5), "False");
    w->cmdOK()->click();
    EXPECT_TRUE(w->choiceFaceShown());
    EXPECT_FALSE(s.study.MtxDAP.isArray());

    // Nothing was stored: the loading reports what is missing, and memory keeps its results and their selection.
    emit g.click();
    ui.prompter.answerMsg(vbYes, kMissingDataQuestion).answerMsg(vbOK, "The stored results could not be loaded:");
    w->cmdOK()->click();
    EXPECT_EQ(s.study.MtxDAP.array().at({0, 0}).toString(), "2");
    w->Timer1().fireNow();
    EXPECT_TRUE(s.study.MtxDAP.array().sameAs(held.array()));
    EXPECT_TRUE(s.results.ArrYld.isAllocated());
    EXPECT_EQ(ui.sounds.calls().last(), "");
}
