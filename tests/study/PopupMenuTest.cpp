// The grids' pop-up menus and the comments editor: presets laid out by the target grid, Study Setup told of a
// preset on its grids, "&Del Row" by grid name, cut, remove and paste of partial blocks, the edit menu on a wired
// grid's right button, and comments stored.
#include "StudyTestBed.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "GTestServices.h"
#include "study/DEFINESTUDY1.h"
#include "util/frmComments.h"
#include "util/mnupopup.h"
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

using namespace vorn;

namespace {

struct PopupBed {
    ui::GTestServices svc;
    GridClipState clip;
    mnupopup *menus = nullptr;
    QString pick; // the item the user chooses

    PopupBed()
    {
        registerPopupMenus(clip);
        menus = popupMenus();
        menus->setMenuChooser([this](QMenu &m) { return m.findChild<QAction *>(pick); });
    }
};

std::unique_ptr<grid::FlexGrid> ageGrid(const char *name, int rows)
{
    auto g = std::make_unique<grid::FlexGrid>();
    g->setObjectName(QString::fromLatin1(name));
    grid::FlexGridModel &m = g->model();
    m.setRows(rows);
    m.setCols(1);
    m.setFixedRows(1);
    m.setFixedCols(0);
    m.setTextMatrix(0, 0, QStringLiteral("YLL"));
    for (int r = 1; r < rows; ++r)
        m.setTextMatrix(r, 0, QString::number(r * 3));
    return g;
}

QStringList cells(const grid::FlexGrid &g, int col)
{
    QStringList out;
    for (int r = 0; r < g.model().rows(); ++r)
        out << g.model().textMatrix(r, col);
    return out;
}

// A 3 x 3 data grid below a header row and beside a row-number column.
std::unique_ptr<grid::FlexGrid> dataGrid()
{
    auto g = std::make_unique<grid::FlexGrid>();
    g->setObjectName(QStringLiteral("flexData"));
    g->declare(grid::GridContract::editable(grid::textCells()));
    grid::FlexGridModel &m = g->model();
    m.setRows(4);
    m.setCols(4);
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c)
            m.setTextMatrix(r, c, QStringLiteral("%1%2").arg(QChar(u'a' + c - 1)).arg(r));
    return g;
}

} // namespace

TEST(PopupPresets, TheLayoutFollowsTheTargetGridNotTheWindowsThatAreOpen)
{
    PopupBed bed;
    QStringList told;
    QObject::connect(bed.menus, &mnupopup::ageGroupPresetApplied,
                     [&](grid::FlexGrid *, const QString &name) { told << name; });

    auto study = ageGrid("rptgrid", 12);
    bed.pick = QStringLiteral("mnu_five_age");
    bed.menus->DoAgeGrp(*study, 2);
    EXPECT_EQ(cells(*study, 0), (QStringList{"YLL", "0", "5", "15", "45", "60"}));

    study = ageGrid("rptgrid", 12);
    bed.pick = QStringLiteral("mnu_seven_age");
    bed.menus->DoAgeGrp(*study, 2);
    EXPECT_EQ(cells(*study, 0), (QStringList{"YLL", "0", "5", "15", "30", "45", "60", "70", "", "", "", ""}));

    // The YLL calculator's age grid has no header row; the DALY calculator's have one.
    auto yllCalc = ageGrid("AgeDef", 3);
    bed.pick = QStringLiteral("mnu_five_age");
    bed.menus->DoAgeGrp(*yllCalc, 2);
    EXPECT_EQ(cells(*yllCalc, 0), (QStringList{"0", "5", "15", "45", "60"}));
    auto dalyCalc = ageGrid("AgeDefYllCal", 3);
    bed.menus->DoAgeGrp(*dalyCalc, 2);
    EXPECT_EQ(cells(*dalyCalc, 0), (QStringList{"YLL", "0", "5", "15", "45", "60"}));

    EXPECT_EQ(told, (QStringList{"rptgrid", "rptgrid"}));

    // The left button does nothing.
    auto untouched = ageGrid("Rptgrid2", 3);
    bed.menus->DoAgeGrp(*untouched, 1);
    EXPECT_EQ(cells(*untouched, 0), (QStringList{"YLL", "3", "6"}));
}

TEST(PopupPresets, StudySetupIsToldOfAPresetOnItsGridAndDelRowReachesItsKeyHandler)
{
    PopupBed bed;
    studytest::StudyTestBed study;
    auto w = std::make_unique<DEFINESTUDY1>(study.env());
    bed.pick = QStringLiteral("mnu_seven_age");
    w->Rptgrid2->model().userMouseDown(2, 0, 100, 300);
    EXPECT_TRUE(w->setupState.BRemoveRow);
    EXPECT_EQ(w->setupState.gridname, "Rptgrid2");
    EXPECT_EQ(w->setupState.gridmousecol, 0);
    EXPECT_TRUE(w->setupState.bPendingChanges);
    EXPECT_EQ(w->Rptgrid2->model().textMatrix(7, 0), "70");

    // "&Del Row" on a grid named in another case reaches the window's key handler, which asks.
    grid::FlexGrid named;
    named.setObjectName(QStringLiteral("RptGrid"));
    bed.pick = QStringLiteral("rptdelrow");
    bed.svc.prompter.answerMsg(ui::vbCancel, QStringLiteral("Are you sure to delete the row ?"));
    bed.menus->DodelRow(named, 2);
    int mapKeys = 0;
    bed.menus->setDelRowHandler(QStringLiteral("MAPGRID"), [&](int key, int shift) {
        EXPECT_EQ(key, 46);
        EXPECT_EQ(shift, 0);
        ++mapKeys;
    });
    grid::FlexGrid map, other;
    map.setObjectName(QStringLiteral("mapgrid"));
    other.setObjectName(QStringLiteral("OtherGrid"));
    bed.menus->DodelRow(map, 2);
    bed.menus->DodelRow(other, 2);
    EXPECT_EQ(mapKeys, 1);
}

TEST(PopupPresets, SingleYearAndModelRegions)
{
    PopupBed bed;
    auto out = ageGrid("FlexOPAgGrps", 2);
    bed.pick = QStringLiteral("mnu_SingleYr");
    bed.menus->doIntpltrAgeGrps(*out, 2, 80, 0);
    EXPECT_EQ(out->model().rows(), 81);
    EXPECT_EQ(out->model().textMatrix(80, 0), "79");
    bed.menus->interpolatorOpenInterval = [] { return 1; };
    bed.menus->doIntpltrAgeGrps(*out, 2, 80, 0);
    EXPECT_EQ(out->model().rows(), 82);
    EXPECT_EQ(out->model().textMatrix(81, 0), "80");
    EXPECT_EQ(out->model().textMatrix(0, 0), "YLL");

    auto dp = dataGrid();
    bed.pick = QStringLiteral("mnu_north");
    bed.menus->DoDemPrm(*dp, 1);
    EXPECT_EQ(dp->model().textMatrix(1, 0), "");
    bed.menus->DoDemPrm(*dp, 2);
    EXPECT_EQ(dp->model().textMatrix(1, 0), "North");
}

TEST(PopupEdit, CutAndRemoveOfSomeColumnsKeepTheOthersAndPasteKeepsTheCellBeyond)
{
    PopupBed bed;
    auto g = dataGrid();
    grid::FlexGridModel &m = g->model();
    bed.pick = QStringLiteral("mnu_PasteLocal");
    bed.menus->doPop(*g); // nothing copied yet: nothing happens
    EXPECT_EQ(m.textMatrix(1, 1), "a1");

    // Column a of rows 1-2 only: the cells are emptied, the rows and columns b, c stay.
    m.setRow(1);
    m.setCol(1);
    m.setRowSel(2);
    m.setColSel(1);
    bed.pick = QStringLiteral("pop_cut");
    bed.menus->doPop(*g);
    EXPECT_EQ(m.rows(), 4);
    EXPECT_EQ(cells(*g, 1), (QStringList{"", "", "", "a3"}));
    EXPECT_EQ(cells(*g, 2), (QStringList{"", "b1", "b2", "b3"}));
    ASSERT_TRUE(bed.clip.ArrLocalClip.isArray());

    // Remove keeps the buffer; Paste Local still pastes the cut block.
    m.setRow(3);
    m.setCol(2);
    m.setRowSel(3);
    m.setColSel(2);
    bed.pick = QStringLiteral("pop_remove");
    bed.menus->doPop(*g);
    EXPECT_EQ(m.textMatrix(3, 2), "");
    EXPECT_EQ(m.textMatrix(3, 3), "c3");
    m.setRow(1);
    m.setCol(3);
    bed.pick = QStringLiteral("mnu_PasteLocal");
    bed.menus->doPop(*g);
    EXPECT_EQ(cells(*g, 3), (QStringList{"", "a1", "a2", "c3"}));

    // Clipboard text ends every cell with a TAB: the cell right of the pasted block keeps its text.
    bed.svc.clipboard.setText(QStringLiteral("x\ty\t\r\n"));
    m.setRow(2);
    m.setCol(1);
    bed.pick = QStringLiteral("mnu_PclipBoard");
    bed.menus->doPop(*g);
    EXPECT_EQ(m.textMatrix(2, 1), "x");
    EXPECT_EQ(m.textMatrix(2, 2), "y");
    EXPECT_EQ(m.textMatrix(2, 3), "a2");

    // Copy To ClipBoard also fills the local buffer.
    m.setRow(1);
    m.setCol(2);
    m.setRowSel(1);
    m.setColSel(2);
    bed.pick = QStringLiteral("mnu_cpClipbrd");
    bed.menus->doPop(*g);
    EXPECT_EQ(bed.svc.clipboard.text(), "b1\r\n");
    EXPECT_EQ(bed.clip.ArrLocalClip.array()(0, 0).toString(), "b1");
}

TEST(PopupEdit, AWiredGridOpensTheEditMenuOnItsRightButtonOnlyWhileItsWindowLives)
{
    PopupBed bed;
    auto g = dataGrid();
    grid::FlexGridModel &m = g->model();
    auto window = std::make_unique<QObject>();
    popUpOnRightButton(window.get(), g.get());
    bed.pick = QStringLiteral("pop_remove");
    m.setRow(1);
    m.setCol(1);
    m.userMouseDown(grid::flex::MiddleButton, 0, 10, 10);
    EXPECT_EQ(m.textMatrix(1, 1), "a1");
    m.userMouseDown(grid::flex::RightButton, 0, 10, 10);
    EXPECT_EQ(m.textMatrix(1, 1), "");

    // The window gone, its grid's right button no longer reaches the menu.
    window.reset();
    m.setCol(2);
    m.userMouseDown(grid::flex::RightButton, 0, 10, 10);
    EXPECT_EQ(m.textMatrix(1, 2), "b1");
}

TEST(PopupComments, SavedCommentsAreStoredOneRowEachAndOthersNot)
{
    PopupBed bed;
    studytest::StudyTestBed study;
    bed.menus->commentDatabase = [&] { return &study.db.dbMain; };
    auto g = dataGrid();
    g->model().setTextMatrix(0, 2, QStringLiteral("A header longer than twenty characters"));
    g->model().setRow(2);
    g->model().setCol(2);
    bed.pick = QStringLiteral("pop_comment");
    auto type = [&](const QString &text, bool save) {
        bed.svc.forms.setModalHook(QString::fromLatin1(kFrmDocumentForm), [text, save](QWidget *w) {
            auto *d = qobject_cast<frmDocument *>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Comments");
            EXPECT_TRUE(d->txtText->toPlainText().isEmpty());
            d->txtText->setPlainText(text);
            if (save)
                d->Command1_Click();
            else
                d->reject();
        });
    };
    type(QStringLiteral("  checked with the source  "), true);
    bed.svc.prompter.answerMsg(ui::vbOK, QStringLiteral("cut to 20"));
    bed.menus->doPop(*g);
    type(QStringLiteral("second"), true);
    bed.svc.prompter.answerMsg(ui::vbOK, QStringLiteral("cut to 20"));
    bed.menus->doPop(*g);
    type(QStringLiteral("   "), true);
    bed.menus->doPop(*g);
    // A typed comment closed unsaved is lost only after the one question.
    type(QStringLiteral("closed, not saved"), false);
    bed.svc.prompter.answerMsg(ui::vbYes, QStringLiteral("lose them"));
    bed.menus->doPop(*g);
    // The comment is about the cell right-clicked, not the current one, and names where it lies.
    grid::FlexGridModel &m = g->model();
    m.setTextMatrix(1, 0, QStringLiteral("M0-4"));
    m.setTextMatrix(0, 1, QStringLiteral("Male"));
    type(QStringLiteral("about a1"), true);
    popUpOnRightButton(g.get(), g.get());
    m.userMouseDown(grid::flex::RightButton, 0, m.colPos(1) + 20, m.rowPos(1) + 20);
    EXPECT_EQ(
        study.column(QStringLiteral("SELECT FldName || '|' || FldValue || '|' || Comment FROM UserComments "
                                    "ORDER BY rowid")),
        (QStringList{"A header longer than|b2|A header longer than twenty characters, row 2: checked with the source",
                     "A header longer than|b2|A header longer than twenty characters, row 2: second",
                     "Male|a1|Male, M0-4: about a1"}));
    EXPECT_EQ(study.count(QStringLiteral("SELECT COUNT(*) FROM UserComments WHERE Cmt_Dt_tm > 40000")), 3);

    // No open database: the comment cannot go anywhere, and the user is told.
    study.db.dbMain.close();
    type(QStringLiteral("lost?"), true);
    bed.svc.prompter.answerMsg(ui::vbOK, QStringLiteral("No study database is open"));
    bed.menus->doPop(*g);
}

// A comment on a grid of a document window is placed by that window's title, not the main window's around it.
TEST(PopupComments, TheCommentsPlaceIsTheGridsOwnWindow)
{
    ui::GTestServices svc;
    QMainWindow main;
    main.setWindowTitle("VORN - the main window");
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto *doc = new QWidget;
    doc->setWindowTitle("IDALY by age, sex and cause");
    auto *g = new grid::FlexGrid(doc);
    g->model().setRows(3);
    g->model().setCols(3);
    g->model().setTextMatrix(0, 1, "Males");
    g->model().setTextMatrix(1, 0, "A01");
    area->addSubWindow(doc);
    main.show();
    const QString place = commentPlace(*g, 1, 1);
    EXPECT_TRUE(place.startsWith("IDALY by age, sex and cause")) << place.toStdString();
    EXPECT_FALSE(place.contains("main window")) << place.toStdString();
}
