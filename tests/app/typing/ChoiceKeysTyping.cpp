// Every choice a double-click makes, made by the keyboard: Space on the cell (and Return in a list that takes no
// typing) in Inputs' district list, the DALY window's DAP sets, Study Setup's studies, the sequela map and
// Population Units' map lists; a key the list refuses says which keys choose.
#include "DemoProgram.h"
#include "InputsTyping.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "results/frmCompDALY.h"
#include "study/DEFINESTUDY1.h"
#include "study/defpopunits.h"
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace vorn;

namespace {

QString stored(db::Database &db, const QString &sql)
{
    db::Recordset rs = db.openRecordset(sql);
    return rs.eof() ? QStringLiteral("<none>") : rs.value(0).toString();
}

} // namespace

TYPED_WINDOW_TEST(ChoiceKeysTyping, SpaceAndReturnSelectADistrictInInputs, "Inputs: Select District")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        grid::FlexGrid &list = *in.msflgBPU;
        const grid::FlexGridModel &m = list.model();
        // The second tab must start disabled, or finding it enabled further down would not show
        // that selecting the district opened it.
        ASSERT_FALSE(in.SSTabInputs->isTabEnabled(1));
        typing::clickCell(list, 1, 0);
        // A digit is refused, saying how a row is chosen; the row stays unselected.
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("Space, Return or a double-click on it selects"));
        typing::typeText(QStringLiteral("7"));
        EXPECT_EQ(m.textMatrix(1, 2), "0");
        // Column 2 holds the row's selection as text, "0" or "-1". Space turns it on here and
        // Return turns the same row off again below, so both keys toggle.
        typing::press(Qt::Key_Space);
        EXPECT_EQ(m.textMatrix(1, 2), "-1") << "Space selects the district";
        EXPECT_TRUE(in.SSTabInputs->isTabEnabled(1)) << "the sheets open for it";
        EXPECT_EQ(m.row(), 1);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(m.textMatrix(1, 2), "0") << "Return deselects it, the cell staying where it is";
        EXPECT_EQ(m.row(), 1);
        // This step relies on Return having left the cell on row 1: Down then reaches row 2. Had
        // Return moved the cell on as well, Down would land a row too far and the check on row 2
        // would fail.
        typing::press(Qt::Key_Down);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(m.textMatrix(2, 2), "-1") << "Return selects the next district";
    });
}

TYPED_WINDOW_TEST(ChoiceKeysTyping, SpaceAndReturnChooseTheDapSetThatIsComputed, "DALY Computation")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Compute"), QStringLiteral("DALYs - Quick")}));
    auto *win = typing::openWindow<frmCompDALY>(QString::fromLatin1(frmCompDALY::kFormName));
    ASSERT_NE(win, nullptr);
    auto *grid = win->findChild<grid::FlexGrid *>();
    ASSERT_NE(grid, nullptr);
    grid::FlexGridModel &g = grid->model();
    const int select = typing::columnOf(g, QStringLiteral("Select"));
    typing::clickCell(*grid, 1, select);
    typing::press(Qt::Key_Space);
    EXPECT_EQ(g.textMatrix(1, select), "True");
    // Return on another set's Select marks it instead (one set in quick mode), and the cell stays.
    typing::press(Qt::Key_Down);
    typing::press(Qt::Key_Return);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.textMatrix(1, select), "False");
    EXPECT_EQ(g.textMatrix(2, select), "True");
    const QString chosen = g.textMatrix(2, 0); // the window closes as it computes
    // The answer is queued before the click because the completion box comes up while the
    // computation runs.
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    typing::click(typing::buttonNamed(win, QStringLiteral("Compute DALYs")));
    typing::settle();
    ASSERT_TRUE(run.state.results.ArrDaly.isAllocated()) << run.ui.prompter.texts().join(" | ").toStdString();
    // Element (0, 0) of the DAP array is the identifier of the set computed, the same text the
    // grid shows in column 0 of the marked row.
    EXPECT_EQ(run.state.ctx.MtxDAP.array().at({0, 0}).toString(), chosen);
}

TYPED_WINDOW_TEST(ChoiceKeysTyping, ReturnMakesAStudyCurrent, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    db::Database &db = run.state.db.dbMain;
    // Added before Setup opens so that its grid lists a second study. Slct is 0, so the study is
    // not current until the key press makes it so.
    db.execute(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES ('OTHER', 2020, "
                              "'Another study', 'DEMO', 0)"));
    // An ASSERT inside the hook leaves only the lambda, and a hook that is not called checks
    // nothing. The flag, tested after the menu command, catches the second case.
    bool ran = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *form) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(form);
        ASSERT_NE(s, nullptr);
        ran = true;
        typing::settle();
        grid::FlexGridModel &m = s->dbgrid2->model();
        // Stays -1 when no row has the code in column 1, and the check after the loop then stops
        // before a cell that isn't there is clicked.
        int row = -1;
        for (int r = m.fixedRows(); r < m.rows(); ++r)
            if (m.textMatrix(r, 1) == QLatin1String("OTHER"))
                row = r;
        ASSERT_GT(row, 0);
        typing::clickCell(*s->dbgrid2, row, 3);
        // The new current study holds nothing yet: the initialiser its choice arms says so.
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Please define Age definitions"))
            .answerMsg(ui::vbOK, QStringLiteral("There are no Records"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(m.textMatrix(row, 5), "True");
        s->close();
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    ASSERT_TRUE(ran);
    // Only the first row returned is read, so a former study still flagged as current could come
    // back here in place of OTHER.
    EXPECT_EQ(stored(db, QStringLiteral("SELECT BDSId FROM _DctBDS WHERE Slct <> 0")), "OTHER");
}

TYPED_WINDOW_TEST(ChoiceKeysTyping, SpaceMapsACauseToTheSequela, "Dictionary Editor")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    db::Database &db = run.state.db.dbMain;
    // Declared outside the hook because the mapping is looked up again after the editor is hidden.
    QString sequela, cause;
    bool reached = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::FRMBULDMAINCLDIC), [&](QWidget *form) {
        auto *ed = qobject_cast<FRMBULDMAINCLDIC *>(form);
        ASSERT_NE(ed, nullptr);
        typing::settle();
        reached = true;
        auto *tabs = ed->findChild<QTabWidget *>();
        ASSERT_NE(tabs, nullptr);
        inputstyping::clickTab(tabs, 4);
        // The click chooses the sequela that the cause will be mapped to; its code is read back
        // from the editor for the queries.
        typing::clickCell(*ed->MSFlxSequelaDct, 1, 1);
        sequela = ed->selectedSequela();
        grid::FlexGrid &cobs = *ed->MsflxdtCobcd;
        int target = -1;
        // Stops at the first cause that has a code and no mapping to this sequela. With rows 1 and
        // 2 counting "1" and row 3 counting "0", target becomes 3. Starting from a count of "0"
        // matters: for a cause already mapped, the final "1" would prove nothing about Space.
        // Blank codes are passed over before the query is run.
        for (int r = 1; r < cobs.model().rows() && target < 0; ++r) {
            const QString c = cobs.model().textMatrix(r, 1).trimmed();
            if (!c.isEmpty()
                && stored(db, QStringLiteral("SELECT COUNT(*) FROM _MapBDMSqla WHERE SqlaCd = '%1' AND cobcd = '%2'")
                                  .arg(sequela, c))
                       == QLatin1String("0"))
                target = r;
        }
        ASSERT_GT(target, 0);
        cause = cobs.model().textMatrix(target, 1).trimmed();
        typing::clickCell(cobs, target, 1);
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Space, Return or a double-click on it maps"));
        typing::typeText(QStringLiteral("x"));
        typing::press(Qt::Key_Space);
        // Neither OK nor Apply is clicked before the form is hidden, and the mapping is then
        // expected in the database.
        ed->hide();
    });
    // The menu path is looked up from the item's name, so the test does not depend on the
    // captions.
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_cgroups"))));
    ASSERT_TRUE(reached);
    EXPECT_EQ(stored(db, QStringLiteral("SELECT COUNT(*) FROM _MapBDMSqla WHERE SqlaCd = '%1' AND cobcd = '%2'")
                             .arg(sequela, cause)),
              "1");
}

TYPED_WINDOW_TEST(ChoiceKeysTyping, SpaceTakesAnItemOfAMapList, "Population Units")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Population Units")}));
    auto *u = typing::openWindow<defpopunits>(QStringLiteral("defpopunits"));
    ASSERT_NE(u, nullptr);
    u->SSBPU->setCurrentIndex(2);
    typing::settle();
    // An empty list would leave no current item, and reading its text below would go through a
    // null pointer.
    ASSERT_GT(u->List1->count(), 0);
    // The key press needs the list to have the focus, and the last item is made current so that
    // Space has a definite one to take.
    u->List1->setFocus();
    u->List1->setCurrentRow(u->List1->count() - 1);
    // Copied before Space is pressed, so the comparison holds whether or not the list keeps the
    // item once it is taken.
    const QString unit = u->List1->currentItem()->text();
    typing::press(Qt::Key_Space);
    EXPECT_EQ(u->pag1->text(), unit);
    u->close();
}
