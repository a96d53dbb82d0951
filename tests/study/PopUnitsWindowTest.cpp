// The population units and age-interval windows in the running program: Study > Population Units opens the
// window on the current study; a unit typed, mapped by a drop and applied is stored and reloaded; the presets
// window fills the grid the pop-up menu was opened on.
#include "ShellFixture.h"
#include "app/ShellForms.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "study/FiveYrAg.h"
#include "study/defpopunits.h"
#include "util/mnupopup.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace vorn;
using namespace shelltest;

namespace {

// Keys as a person types them, into the widget that shows the grid (its editing contract takes them).
void type(grid::FlexGridModel &m, int row, int col, const QString &text)
{
    m.setRow(row);
    m.setCol(col);
    // The widget is found as the model's parent. If that were no FlexGrid, the ASSERT would leave
    // this helper alone and the calling test would run on.
    auto *view = qobject_cast<grid::FlexGrid *>(m.parent());
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(view, text);
}

// The payload a drag of this entry would carry, built without a mouse. It is null when the list
// does not hold the id; otherwise the caller owns it, and a temporary in a call lasts until that
// call has returned.
std::unique_ptr<QMimeData> dragOf(UnitList *list, const QString &id)
{
    const auto items = list->findItems(id, Qt::MatchExactly);
    return std::unique_ptr<QMimeData>(items.isEmpty() ? nullptr : list->mimeData(items));
}

// A second study whose units the "Pick ... from an existing study" combos offer.
void addStudyWithUnits(const QString &path)
{
    db::Database db;
    // The caller runs this before ShellRun, so the study is in the file when the program starts.
    // The rows go down the hierarchy: BPU X1 under PAG1 Z1 under PAG2 Q2.
    db.open(path);
    using V = vb::Variant;
    db.execute(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, PAGSch, Slct) VALUES ('S2', 2000, 'Two', "
                              "'SC1', 0)"));
    db.execute(QStringLiteral("INSERT INTO _DctPAG2 (BDSId, PAG2Id, PAG2Name) VALUES ('S2', 'Q2', 'Other')"));
    db.execute(QStringLiteral("INSERT INTO _DctPAG1 (BDSId, PAG1Id, PAG1Name, PAG2Id) VALUES ('S2', 'Z1', 'Zed', "
                              "'Q2')"));
    db.execute(QStringLiteral("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty, PAG1Id) VALUES (?, ?, ?, ?, ?)"),
               {V("S2"), V("X1"), V("Other unit"), V(int16_t(1)), V("Z1")});
}

// Starts the program and opens the window through its menu item, then looks it up among the loaded
// forms. A missing main window, menu item or form gives null, which the caller has to check before
// using the pointer.
defpopunits *openPopUnits(ShellRun &run)
{
    FRMMAINMENU *w = run.start();
    if (!w)
        return nullptr;
    QAction *item = w->item(QStringLiteral("mnu_BPUES"));
    if (!item)
        return nullptr;
    item->trigger();
    return qobject_cast<defpopunits *>(run.ui.forms.loaded(QString::fromLatin1(formname::defpopunits)));
}

void clickItem(QListWidget *list, const QString &text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    // An item view takes its mouse events on the viewport, and visualItemRect is given in the
    // viewport's coordinates, so the centre hits the entry.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

} // namespace

TEST(PopUnitsWindow, KeysAndTheWheelOverAStudyComboNeverCopyItsUnits)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    addStudyWithUnits(pf.dbPath());
    ShellRun run(pf.path);
    defpopunits *u = openPopUnits(run);
    ASSERT_NE(u, nullptr);
    grid::FlexGridModel &bpus = u->MSFGBPU->model();
    type(bpus, 2, 1, " typed");
    const QString typed = bpus.textMatrix(2, 1);

    // shown reads the cells or the field that a copy from another study would overwrite, so one
    // loop can check three tabs.
    struct Case {
        QTabWidget *tabs;
        int tab;
        QRadioButton *option;
        QComboBox *combo;
        std::function<QString()> shown;
    };
    const Case cases[] = {
        {u->SSBPU, 0, u->BPUUEXISTING, u->CMBBPU, [&] { return bpus.textMatrix(1, 0) + bpus.textMatrix(2, 1); }},
        {u->SSBPU, 1, u->PAGUFEXIST, u->CMBPAG1, [&] { return u->MSFLPAG1->model().textMatrix(1, 0); }},
        {u->SSBPU, 3, u->OPTUFEXISPAG2, u->Cmbpag2, [&] { return u->TXTPAG2id->text(); }},
    };
    for (const Case &c : cases) {
        // The page has to be in front and the option chosen before the combo is visible; on a
        // hidden combo the key and wheel checks would prove nothing.
        c.tabs->setCurrentIndex(c.tab);
        QTest::mouseClick(c.option, Qt::LeftButton);
        ASSERT_TRUE(c.combo->isVisible()) << c.combo->objectName().toStdString();
        const QString before = c.shown();
        c.combo->setFocus();
        // S begins S2, and a plain QComboBox would select that entry by keyboard search; Down, End
        // and PageDown would move its selection.
        for (Qt::Key k : {Qt::Key_S, Qt::Key_X, Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown})
            QTest::keyClick(c.combo, k);
        // An angle delta of -120 is one notch towards the user, which moves a plain combo to the
        // next entry.
        QWheelEvent wheel(QPointF(5, 5), c.combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c.combo, &wheel);
        EXPECT_EQ(c.combo->currentIndex(), -1) << c.combo->objectName().toStdString();
        EXPECT_EQ(c.shown(), before) << c.combo->objectName().toStdString();
    }
    EXPECT_EQ(bpus.textMatrix(2, 1), typed) << "the typed name is kept";

    // A choice made in the list itself still copies.
    u->SSBPU->setCurrentIndex(0);
    u->CMBBPU->setCurrentIndex(u->CMBBPU->findText("S2"));
    // setCurrentIndex does not send activated, which QComboBox keeps for choices made by the user,
    // so the test sends it itself.
    emit u->CMBBPU->activated(u->CMBBPU->currentIndex());
    EXPECT_EQ(bpus.textMatrix(1, 0), "X1");
}

TEST(PopUnitsWindow, SetTakesTheEntriesChosenBySingleClicksAndSaysWhatIsMissing)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    defpopunits *u = openPopUnits(run);
    ASSERT_NE(u, nullptr);
    grid::FlexGridModel &bpus = u->MSFGBPU->model();
    bpus.setRows(4);
    type(bpus, 3, 0, "B3");
    u->SSBPU->setCurrentIndex(2);
    // The stored study already maps B1 and B2, so B3 alone is left to place.
    ASSERT_EQ(u->lstbpu->count(), 1);

    // The answer is queued before the click because the box comes up while the click is being
    // handled. The number of pending answers falls to 0 once the box has taken it.
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Choose a Region in the first list and its Province"));
    QTest::mouseClick(u->bpuset, Qt::LeftButton);
    EXPECT_EQ(run.ui.prompter.pendingAnswers(), 0) << "Set with nothing chosen says what to choose";

    clickItem(u->lstbpu, "B3");
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Choose the Province of B3"));
    QTest::mouseClick(u->bpuset, Qt::LeftButton);
    EXPECT_EQ(run.ui.prompter.pendingAnswers(), 0);

    clickItem(u->List1, "A1");
    // No answer is queued here: both halves are chosen, so Set adds the pair as row 3, after the
    // header, B1 and B2, and B3 leaves the list.
    QTest::mouseClick(u->bpuset, Qt::LeftButton);
    grid::FlexGridModel &map = u->MapGrid->model();
    ASSERT_EQ(map.rows(), 4);
    EXPECT_EQ(map.textMatrix(3, 0), "B3");
    EXPECT_EQ(map.textMatrix(3, 1), "A1");
    EXPECT_EQ(u->lstbpu->count(), 0);
}

TEST(PopUnitsWindow, OpensFromTheMenuAndAppliesAUnitMappedByADrop)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    QAction *item = w->item(QStringLiteral("mnu_BPUES"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto *u = qobject_cast<defpopunits *>(run.ui.forms.loaded(QString::fromLatin1(formname::defpopunits)));
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->isVisible());
    EXPECT_FALSE(u->isModal());
    grid::FlexGridModel &bpus = u->MSFGBPU->model();
    EXPECT_EQ(bpus.textMatrix(1, 0), "B1");
    EXPECT_EQ(bpus.textMatrix(2, 0), "B2");
    EXPECT_EQ(u->TXTPAG2id->text(), "P2");
    EXPECT_EQ(u->MapGrid->model().textMatrix(2, 1), "A1");

    // A new unit typed at the end; coming back to the window keeps it.
    bpus.setRows(4);
    type(bpus, 3, 0, "B3");
    type(bpus, 3, 1, "Unit three");
    // Typing into the id again replaces it, and stops at five characters, saying so.
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("takes at most 5 characters"));
    type(bpus, 3, 0, "B34567");
    EXPECT_EQ(bpus.textMatrix(3, 0), "B3") << "no text cut short that was never typed";
    // The cell shows B3 again, but the six typed characters are still held: Backspace takes off
    // the 7, and the remaining B3456 fits and goes into the cell.
    QTest::keyClick(u->MSFGBPU, Qt::Key_Backspace);
    EXPECT_EQ(bpus.textMatrix(3, 0), "B3456");
    // Called directly in place of a real window switch. A reload from the database here would lose
    // the new row, which is not stored yet.
    u->Form_Activate();
    EXPECT_EQ(bpus.textMatrix(3, 0), "B3456");

    u->SSBPU->setCurrentIndex(2);
    EXPECT_EQ(u->lstbpu->count(), 1) << "only the unmapped unit";
    EXPECT_FALSE(u->txtbpu->dropUnit(dragOf(u->List1, "A1").get())) << "a PAG1 is no BPU";
    EXPECT_TRUE(u->txtbpu->dropUnit(dragOf(u->lstbpu, "B3456").get()));
    EXPECT_TRUE(u->pag1->dropUnit(dragOf(u->List1, "A1").get()));
    EXPECT_EQ(u->txtbpu->text(), "B3456");
    u->bpuset->click();
    EXPECT_EQ(u->MapGrid->model().textMatrix(3, 0), "B3456");

    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Population Units updated successfully"));
    u->cmdApply->click();
    // The row is read back from the database, because the grid would show B3456 even if nothing
    // had been written.
    db::Recordset rs = run.state.db.dbMain.openRecordset(
        QStringLiteral("SELECT BPUName, PAG1Id FROM _DctBPU WHERE BDSId = 'S1' AND BPUID = 'B3456'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(1).toString(), "A1");
    ASSERT_TRUE(run.state.ctx.VctrBPULst.isArray());
    EXPECT_EQ(run.state.ctx.VctrBPULst.array().ubound(1), 2) << "InitBPU sees the three units";
    EXPECT_FALSE(u->dirty());
}

TEST(PopUnitsWindow, PresetsFillTheGridThePopupMenuWasOpenedOn)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    ASSERT_NE(run.start(), nullptr);
    mnupopup *menus = popupMenus();
    ASSERT_NE(menus, nullptr);
    // A grid in no window is enough, as the menu works on the grid it is given. With one column
    // and no fixed column, the ages go into column 0, below the header PND.
    grid::FlexGrid target;
    target.setObjectName(QStringLiteral("Rptgrid3"));
    target.model().setObjectName(QStringLiteral("Rptgrid3"));
    target.model().setCols(1);
    target.model().setFixedCols(0);
    target.model().setTextMatrix(0, 0, QStringLiteral("PND"));
    // The chooser stands in for the user: it picks the action by its object name instead of
    // waiting for a click on an open menu.
    menus->setMenuChooser([](QMenu &m) -> QAction * {
        for (QAction *a : m.actions())
            if (a->objectName() == QLatin1String("mnu_five_agegroup"))
                return a;
        return nullptr;
    });
    int shown = 0;
    // The hook acts as the user of the modal window, so the choice and the Apply click have to be
    // made inside it. shown counts its runs, since the checks in a hook that is not reached would
    // pass unnoticed.
    run.ui.forms.setModalHook(QString::fromLatin1(kFiveYrAgForm), [&](QWidget *w) {
        ++shown;
        auto *f = qobject_cast<FiveYrAg *>(w);
        ASSERT_NE(f, nullptr);
        f->Opt014->setChecked(true);
        f->cMDaGEAPPLY->click();
    });
    menus->doFiveYear(target, 0);
    EXPECT_EQ(shown, 1);
    const grid::FlexGridModel &m = target.model();
    // The starts 0 and 1, then 5 to 85 in steps of five, make 2 + 17 = 19 rows, and the header
    // makes 20. Row 1 holds 0, row 2 holds 1 and row 19 holds 85.
    EXPECT_EQ(m.rows(), 20) << "header and 0, 1, 5, ..., 85";
    EXPECT_EQ(m.textMatrix(0, 0), "PND");
    EXPECT_EQ(m.textMatrix(2, 0), "1");
    EXPECT_EQ(m.textMatrix(19, 0), "85");
    EXPECT_EQ(run.state.settings.vFiveYrChoice.toDouble(), 1);
}

TEST(PopUnitsWindow, EscapeInTheF2EditorDropsTheEditAndKeepsTheWindow)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    w->item(QStringLiteral("mnu_BPUES"))->trigger();
    auto *u = qobject_cast<defpopunits *>(run.ui.forms.loaded(QString::fromLatin1(formname::defpopunits)));
    ASSERT_NE(u, nullptr);
    u->activateWindow();
    // setFocus gives a widget the keyboard once its window is active, so the test waits for that
    // before it sends F2.
    ASSERT_TRUE(QTest::qWaitForWindowActive(u->window()));
    grid::FlexGridModel &bpus = u->MSFGBPU->model();
    const QString before = bpus.textMatrix(1, 1);
    bpus.setRow(1);
    bpus.setCol(1);
    u->MSFGBPU->setFocus();
    QTest::keyClick(u->MSFGBPU, Qt::Key_F2);
    QLineEdit *box = u->findChild<QLineEdit *>("txtGrid");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), before);
    QTest::keyClicks(box, " changed");
    // Escape has to stop at the editor; passed on, it could close the window and lose the units
    // typed there.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(u->isVisible()) << "Esc in the editor closes no window";
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(bpus.textMatrix(1, 1), before);

    QTest::keyClick(u->MSFGBPU, Qt::Key_F2);
    ASSERT_TRUE(box->isVisible());
    // The same box serves the second edit, as it was hidden and not destroyed. It opens with the
    // old name, so selecting the text makes the typed name replace it.
    box->selectAll();
    QTest::keyClicks(box, "Unit one");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(bpus.textMatrix(1, 1), "Unit one");
    EXPECT_TRUE(u->dirty());
}
