// The key rules every window shares, typed where each was seen to fail: Esc takes back a typed cell and closes only
// with no edit open (asking once about unstored units), Tab follows the boxes as they stand on the screen, Ctrl+A
// selects in a number box, no navigation key with or without a modifier picks in a combo that copies data, typing
// replaces a unit's name, a paste adds the rows it needs, and the help window closes on Esc.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "GridWalk.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "dictionary/FRMBULDMAINCLDIC.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/HelpLauncher.h"
#include "study/DEFINESTUDY1.h"
#include "study/defpopunits.h"
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace vorn;

namespace {

void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    typing::settle();
}

// Every navigation key, bare and with each modifier, pressed on a closed combo box: its choice stays, and so
// does what the window shows (probed by shown()).
void pressEveryNavigationKey(QComboBox *combo, const std::function<QStringList()> &shown)
{
    const Qt::Key keys[] = {Qt::Key_Up,   Qt::Key_Down, Qt::Key_Left,   Qt::Key_Right,
                            Qt::Key_Home, Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown};
    const Qt::KeyboardModifiers mods[] = {Qt::NoModifier,  Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::AltModifier, Qt::MetaModifier,  Qt::ControlModifier | Qt::ShiftModifier};
    const int index = combo->currentIndex();
    const QStringList before = shown();
    for (Qt::Key k : keys)
        for (Qt::KeyboardModifiers m : mods) {
            if (m == Qt::AltModifier && (k == Qt::Key_Up || k == Qt::Key_Down))
                continue; // opens the list, which is how a choice is made
            combo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(combo, k, m);
            typing::settle();
            combo->hidePopup();
            EXPECT_EQ(combo->currentIndex(), index)
                << combo->objectName().toStdString() << ": key " << int(k) << " with modifiers " << int(m);
            EXPECT_EQ(shown(), before) << combo->objectName().toStdString() << ": key " << int(k) << " with modifiers "
                                       << int(m) << " changed the window";
        }
}

} // namespace

TYPED_WINDOW_TEST(SharedKeyRulesTyping, StudySetupTabsDownTheFieldsUndoesAnAgeCellAndKeepsItsLists, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    bool ran = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *win) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(s, nullptr);
        ran = true;
        typing::settle();

        // A new study: Tab goes from the id to the year, then down to the title, then past the mark to the
        // built-in DAP sets beside them, which say a key typed there is not taken; Ctrl+A selects the year.
        typing::click(s->OPTDEFNSTD);
        typing::click(s->txtstdid);
        typing::typeText(QStringLiteral("NEW1"));
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), s->txtryear);
        typing::typeText(QStringLiteral("2001"));
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), s->txtstdtitle) << "Tab goes down the fields";
        typing::typeText(QStringLiteral("A title"));
        EXPECT_EQ(s->txtstdtitle->text(), "A title");
        EXPECT_EQ(s->txtryear->text(), "2001") << "what is typed after Tab lands in the year box";
        typing::press(Qt::Key_Tab);
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), s->flexBuiltInDAP) << "the grids follow the fields";
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("is read-only: it can be copied"));
        typing::typeText(QStringLiteral("A"));
        EXPECT_EQ(run.ui.prompter.texts().size(), 1) << "a key the DAP sets do not take is refused, saying so";
        typing::click(s->txtryear);
        typing::press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(s->txtryear->selectedText(), "2001") << "Ctrl+A selects in the year box";
        s->hide();
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    EXPECT_TRUE(ran);
    run.ui.forms.clearModalHooks();
}

TYPED_WINDOW_TEST(SharedKeyRulesTyping, StudySetupSchemeAgeCellAndCombos, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    bool ran = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *win) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(s, nullptr);
        ran = true;
        typing::settle();

        // The scheme tab: Tab runs down the level boxes as they are shown, PAG2 first.
        clickTab(s->SSTabDstudy, 2);
        typing::click(s->TXTPAG2);
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), s->tXTPAG1);
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), s->txtbpu);

        // The age tab: a typed cell taken back by Esc; the window stays, and closes on the next Esc only.
        clickTab(s->SSTabDstudy, 1);
        grid::FlexGrid &ages = *s->rptgrid;
        const grid::FlexGridModel &a = ages.model();
        ASSERT_GT(a.rows(), a.fixedRows());
        typing::clickCell(ages, a.fixedRows(), a.fixedCols());
        const QString before = a.textMatrix(a.row(), a.col());
        typing::typeText(QStringLiteral("7"));
        ASSERT_NE(a.textMatrix(a.row(), a.col()), before) << "the age cell takes typing";
        typing::press(Qt::Key_Escape);
        EXPECT_TRUE(s->isVisible()) << "Esc in a typed age cell closed the window";
        EXPECT_EQ(a.textMatrix(a.row(), a.col()), before);

        // The sequela tab: no navigation key, bare or with a modifier, moves the list.
        clickTab(s->SSTabDstudy, 4);
        ASSERT_GT(s->LstSqlacd->count(), 1);
        pressEveryNavigationKey(s->LstSqlacd, [s] { return QStringList{s->txtsqla->text()}; });

        const QPointer<QWidget> window(s);
        typing::press(Qt::Key_Escape);
        EXPECT_TRUE(!window || !window->isVisible()) << "Esc with no edit open closes the window";
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    EXPECT_TRUE(ran);
    run.ui.forms.clearModalHooks();
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
}

TYPED_WINDOW_TEST(SharedKeyRulesTyping, PopulationUnitsUndoesATypedCellAsksOnceAndKeepsItsUnits, "Population Units")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Population Units")}));
    auto *u = typing::openWindow<defpopunits>(QStringLiteral("defpopunits"));
    ASSERT_NE(u, nullptr);
    grid::FlexGrid &bpus = *u->MSFGBPU;
    const grid::FlexGridModel &b = bpus.model();
    ASSERT_EQ(b.textMatrix(1, 1), "District 1");

    // The window lies over the main window.
    EXPECT_TRUE(w->frameGeometry().contains(u->frameGeometry())) << "Population Units opened outside the main window";

    // Typed straight into the name cell, the text is replaced; Esc takes it back and the window stays, unchanged.
    typing::clickCell(bpus, 1, 1);
    typing::typeText(QStringLiteral("North"));
    EXPECT_EQ(b.textMatrix(1, 1), "North") << "typing replaces the name";
    typing::press(Qt::Key_Escape);
    EXPECT_TRUE(u->isVisible()) << "Esc in a typed cell closed the window";
    EXPECT_EQ(b.textMatrix(1, 1), "District 1");
    EXPECT_FALSE(u->dirty()) << "the edit taken back leaves nothing unstored";

    // No navigation key in the combo of studies to copy from copies another study's units over the grid.
    typing::click(u->BPUUEXISTING);
    ASSERT_TRUE(u->CMBBPU->isVisible());
    pressEveryNavigationKey(u->CMBBPU, [&] { return gridwalk::textsOf(b); });

    // A block pasted on the last row adds the rows it needs.
    const int rows = b.rows();
    typing::clickCell(bpus, rows - 1, 0);
    ui::clipboard().setText(QStringLiteral("B07\tDistrict 7\t7\r\nB08\tDistrict 8\t8\r\n"));
    typing::press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(b.rows(), rows + 1) << "the paste added the row it needed";
    EXPECT_EQ(b.textMatrix(rows, 0), "B08");
    EXPECT_EQ(b.textMatrix(rows, 1), "District 8");

    // With units typed and not applied, Esc asks once; No keeps the window and the units, Yes closes it.
    typing::clickCell(bpus, rows, 2);
    typing::typeText(QStringLiteral("9"));
    typing::press(Qt::Key_Return);
    run.ui.prompter.answerMsg(ui::vbNo, QStringLiteral("lose them"));
    typing::press(Qt::Key_Escape);
    EXPECT_TRUE(u->isVisible());
    EXPECT_EQ(b.textMatrix(rows, 0), "B08");
    const QPointer<QWidget> window(u);
    run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("lose them"));
    typing::press(Qt::Key_Escape);
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(run.ui.prompter.texts().size(), 2) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());
}

TYPED_WINDOW_TEST(SharedKeyRulesTyping, DictionaryCauseTabTabsFromCodeToDescriptionAndPickersHoldTheirChoice,
                  "Dictionary Editor")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    bool ran = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::FRMBULDMAINCLDIC), [&](QWidget *win) {
        auto *ed = qobject_cast<FRMBULDMAINCLDIC *>(win);
        ASSERT_NE(ed, nullptr);
        ran = true;
        typing::settle();
        clickTab(ed->SSTab1, 3);
        grid::FlexGrid &causes = *ed->MSFlexsgrptab;
        const grid::FlexGridModel &c = causes.model();
        const int last = c.rows() - 1;
        typing::clickCell(causes, last, 3);
        typing::typeText(QStringLiteral("Q09"));
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &causes) << "Tab left the code cell for another control";
        EXPECT_EQ(c.col(), 4) << "Tab goes on to the description";
        typing::typeText(QStringLiteral("A cause"));
        EXPECT_EQ(c.textMatrix(last, 4), "A cause");
        typing::press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), &causes) << "from the description Tab leaves the grid";

        pressEveryNavigationKey(ed->cmbclstrcode, [&] { return gridwalk::textsOf(c); });
        ed->hide();
    });
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_cgroups"))));
    EXPECT_TRUE(ran);
    run.ui.forms.clearModalHooks();
}

// A result grid copies without a Tab before each line end, and a cut, a paste or Delete leaves it as it was.
TYPED_WINDOW_TEST(SharedKeyRulesTyping, AResultGridCopiesCleanRowsAndRefusesCutPasteAndDelete, "frmShowRslt")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    QAction *leaf = w->item(QStringLiteral("mnu_iDalyAgSxCa"));
    ASSERT_NE(leaf, nullptr);
    leaf->trigger();
    typing::settle();
    QWidget *win = run.ui.forms.loaded(QString::fromLatin1(formname::frmShowRslt));
    ASSERT_NE(win, nullptr);
    grid::FlexGrid *g = nullptr;
    for (grid::FlexGrid *each : win->findChildren<grid::FlexGrid *>())
        if (each->isVisibleTo(win) && each->isReadOnly())
            g = g ? g : each;
    ASSERT_NE(g, nullptr) << "the result grid is marked read-only";
    const grid::FlexGridModel &m = g->model();
    ASSERT_GT(m.rows(), m.fixedRows() + 1);
    ASSERT_GT(m.cols(), m.fixedCols() + 1);
    typing::clickCell(*g, m.fixedRows(), m.fixedCols());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      g->cellRect(m.fixedRows() + 1, m.fixedCols() + 1).center());
    typing::settle();
    const QStringList before = gridwalk::textsOf(m);
    typing::press(Qt::Key_C, Qt::ControlModifier);
    const QString copied = ui::clipboard().text();
    EXPECT_FALSE(copied.contains(QStringLiteral("\t\r\n"))) << copied.toStdString();
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 2) << copied.toStdString();
    EXPECT_EQ(copied.count(QLatin1Char('\t')), 2) << copied.toStdString();
    ui::clipboard().setText(QStringLiteral("1\t2\r\n3\t4\r\n"));
    // Each of paste, cut, Delete and a typed key is refused, saying the cell is read-only.
    for (int i = 0; i < 4; ++i)
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("is read-only: it can be copied"));
    typing::press(Qt::Key_V, Qt::ControlModifier);
    typing::press(Qt::Key_X, Qt::ControlModifier);
    typing::press(Qt::Key_Delete);
    typing::typeText(QStringLiteral("5"));
    EXPECT_EQ(gridwalk::textsOf(m), before) << "a result grid changed";
    EXPECT_EQ(run.ui.prompter.texts().size(), 4);
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());
}

// The help window, shown where no viewer program is known, closes on Esc as every window does.
TEST(SharedKeyRulesTyping, TheHelpWindowClosesOnEscape)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("vornhelp.html"));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><h1>Help</h1></body></html>");
    f.close();
    QString error;
    ASSERT_TRUE(ui::showHelpWindow(page, &error)) << error.toStdString();
    QPointer<QWidget> help = typing::shownWindow(QStringLiteral("vornHelpWindow"));
    ASSERT_FALSE(help.isNull());
    help->activateWindow();
    help->setFocus();
    typing::settle();
    QTest::keyClick(help, Qt::Key_Escape);
    typing::settle();
    EXPECT_TRUE(help.isNull() || !help->isVisible()) << "Esc left the help window open";
}

// Compute > DALE on a study whose DALYs were never computed says what to do first.
TEST(SharedKeyRulesTyping, DaleWithoutDalysSaysToComputeThemFirst)
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Compute the DALYs first"));
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_CmpDale"))));
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(run.ui.prompter.texts().join(' ').contains(QStringLiteral("Mtxdap")));
}

// The program started in a folder whose setup file names a study database that is not there says so.
TEST(SharedKeyRulesTyping, AMissingStudyDatabaseIsNamedAsMissing)
{
    shelltest::ProgramFolder pf;
    pf.writeSetup();
    ASSERT_FALSE(QFile::exists(pf.dbPath()));
    shelltest::ShellRun run(pf.path);
    run.ui.prompter.setReportUnusedAnswers(false);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("that Vorn.stp names is not there"))
        .answerMsg(ui::vbOK, QStringLiteral("Database not present"));
    run.start();
    const QString all = run.ui.prompter.texts().join(QStringLiteral(" | "));
    EXPECT_FALSE(all.contains(QStringLiteral("Wrong format"))) << all.toStdString();
}
