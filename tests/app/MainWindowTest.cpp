// The main window as a frame: its menu tree and toolbar, Exit, closing, Help, the About window, and what it looks like.
#include "ShellFixture.h"
#include "TestDirs.h"
#include "app/FRMMAINMENU.h"
#include "app/MenuTree.h"
#include "app/ShellForms.h"
#include "app/frmAbout.h"
#include "platform/ui/FormRegistry.h"
#include "GTestServices.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridContract.h"
#include "platform/ui/Twips.h"
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

// Tests the main window first as a bare frame built on an empty AppState, then as part of a
// program that ShellRun starts on a fixture folder. The later tests click menu items and toolbar
// buttons or send keys, and read the outcome from the recorded forms, boxes, clipboard, help calls
// and the count of program ends. That count grows within a test, since asking to exit leaves the
// window in place, so its expected values build on one another.
TEST(FRMMAINMENU, MenuTreeAndToolbarAsDesigned)
{
    ui::GTestServices services;
    AppState state;
    ScopedAppState scope(state);
    FRMMAINMENU w;
    EXPECT_EQ(w.windowTitle(), "VORN- Burden of Disease Estimator");
    EXPECT_EQ(ui::forms().mdiArea(), w.mdiArea());

    QSet<QString> names;
    // Items are looked up by name, so a name used twice would make one of them unreachable; the
    // set catches that before the captions are compared.
    for (const MenuItemDef &d : menuTree()) {
        EXPECT_FALSE(names.contains(d.name)) << d.name;
        names.insert(d.name);
        QAction *a = w.item(d.name);
        ASSERT_NE(a, nullptr) << d.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(d.caption));
        EXPECT_TRUE(a->isEnabled()) << "everything is enabled in the design";
    }
    EXPECT_EQ(names.size(), 148);
    const std::pair<const char *, const char *> shortcuts[] = {
        {"mnu_New", "Ctrl+N"},  {"mnu_Open", "Ctrl+O"},   {"mnu_cgroups", "Ctrl+D"}, {"mnu_setup", "Ctrl+F"},
        {"mnu_exit", "Ctrl+X"}, {"mnu_SSetup", "Ctrl+S"}, {"mnu_BPUES", "Ctrl+U"},   {"mnu_studyInp", "Ctrl+I"},
        {"mnu_Daly", "F9"},     {"mnu_vornh", "F1"}};
    int withShortcut = 0;
    // A shortcut is a C string whose first character is tested, so an item without one has an
    // empty text. The total of 10 equals the length of the list above, which shows that no other
    // item has a shortcut.
    for (const MenuItemDef &d : menuTree())
        withShortcut += *d.shortcut ? 1 : 0;
    EXPECT_EQ(withShortcut, 10);
    for (auto [item, keys] : shortcuts)
        EXPECT_EQ(w.item(item)->shortcut(), QKeySequence(QString::fromLatin1(keys))) << item;
    // Spellings and spacing as users know them.
    EXPECT_EQ(w.itemCaption("mnu_sens"), "DALYs -  &Sensitivity Analysis");
    EXPECT_EQ(w.itemCaption("mnu_BpPDalyAgSxCa"), "PD&ALY  by Age, Sex and Cause");
    EXPECT_EQ(w.itemCaption("mnu_impbpu"), "&Basic Populatuion Units (BPU)");
    EXPECT_EQ(w.itemCaption("mnu_Pg2yllAgSxCa"), " Y&LLs By Age Sex and Cause");
    // The leaf of a sub-menu sits in that sub-menu.
    EXPECT_TRUE(w.item("mnu_Pag1Results")->menu()->actions().contains(w.item("mnu_pag1Graphs")));

    QToolBar *tb = w.Toolbar1();
    QStringList keys, tips;
    // The toolbar also carries the progress bar, so only actions that hold a key as their data are
    // counted as buttons.
    for (QAction *a : tb->actions())
        if (a->data().isValid())
            keys << a->data().toString(), tips << a->toolTip();
    EXPECT_EQ(keys, QStringList({"Setup", "Open File", "Dictionaries", "Close Database", "Exit"}));
    EXPECT_EQ(tips, QStringList({"File Preferences", "Open Database", "Dictionaries", "Close Database", "Exit"}));
    EXPECT_EQ(w.ProgressBar1()->parentWidget(), tb);
    EXPECT_EQ(w.ProgressBar1()->maximum(), 100);
    EXPECT_TRUE(w.isProgressShown());
    // The timer is set to one millisecond but stands still: building the window alone does not
    // begin the start-up work.
    EXPECT_FALSE(w.Timer1().isEnabled());
    EXPECT_EQ(w.Timer1().interval(), 1);
}

// Goes through the menu item, the toolbar button and the window's own closing in turn. The first
// two only ask for the end and leave the window open; closing also unloads the forms and frees the
// results.
TEST(FRMMAINMENU, ExitAndCloseEndTheProgramWithoutAQuestion)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);

    w->menuClicked("mnu_exit");
    EXPECT_EQ(run.programEnded, 1);
    w->Toolbar1_ButtonClick("Exit");
    EXPECT_EQ(run.programEnded, 2);
    EXPECT_TRUE(w->isVisible()) << "Exit runs no unload handler";

    w->menuClicked("mnu_avorn");
    EXPECT_TRUE(run.ui.forms.isVisible(QString::fromLatin1(formname::frmAbout)));
    // One element is enough to make the arrays allocated, so that their release by the closing can
    // be seen.
    run.state.results.ArrDaly = vb::VArray::make1D(1);
    run.state.results.ArrYld = vb::VArray::make1D(1);
    // The About window opened above is still loaded here, which gives the closing a form to
    // unload.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(run.state.results.ArrDaly.isAllocated());
    EXPECT_FALSE(run.state.results.ArrYld.isAllocated());
    EXPECT_TRUE(run.ui.forms.loadedForms().isEmpty());
    EXPECT_EQ(run.programEnded, 3);
    EXPECT_TRUE(run.ui.prompter.boxes().empty());
}

// Ctrl+X is both the shortcut of File > Exit and the key for Cut, so the focus must decide between
// them. The test sends the same key once to a grid and once to the area around it.
TEST(FRMMAINMENU, CtrlXCAndVInAGridOfAWindowInsideTheMainWindowCutCopyAndPasteNeverExit)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    w->item(QStringLiteral("mnu_yllcal"))->trigger();
    QMdiSubWindow *sub = w->findChild<QMdiArea *>()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    // A grid cell that takes typing (label columns and built-in sets do not).
    grid::FlexGrid *g = nullptr;
    int c = -1;
    // Takes the first visible grid with a row below its fixed ones and a cell that is not
    // read-only; once g is set, the remaining grids are skipped.
    for (auto *candidate : sub->findChildren<grid::FlexGrid *>()) {
        const grid::FlexGridModel &cm = candidate->model();
        if (!candidate->isVisible() || cm.rows() <= cm.fixedRows() || g)
            continue;
        for (int col = cm.fixedCols(); col < cm.cols() && !g; ++col)
            if (!grid::cellReadOnly(cm, cm.fixedRows(), col)) {
                g = candidate;
                c = col;
            }
    }
    ASSERT_NE(g, nullptr) << "a grid of the YLL calculator that takes typing";
    grid::FlexGridModel &m = g->model();
    const int r = m.fixedRows();
    // A known figure makes the three key strokes traceable: copied, it is on the clipboard as "42"
    // with a line end, cut, the cell is empty, and pasted, it is "42" again without the line end.
    m.setTextMatrix(r, c, QStringLiteral("42"));
    // The click makes the cell the current one, and the window is made active because shortcuts
    // depend on the active window and its focus.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(r, c).center());
    QApplication::setActiveWindow(w);
    g->setFocus();
    // If the click had missed, the keys would work on another row and the checks below would
    // mislead.
    ASSERT_EQ(m.row(), r);

    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(run.ui.clipboard.text(), "42\r\n");
    QTest::keyClick(g, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(run.programEnded, 0) << "Ctrl+X in a grid is Cut, not File > Exit";
    EXPECT_EQ(m.textMatrix(r, c), "");
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.textMatrix(r, c), "42") << "the cut figure pasted back";

    // Outside a grid Ctrl+X is still File > Exit.
    QApplication::setActiveWindow(w);
    // Moves the focus out of the grid, so the same key now reaches the menu shortcut.
    w->findChild<QMdiArea *>()->setFocus();
    QTest::keyClick(w->findChild<QMdiArea *>(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(run.programEnded, 1);
}

// First the help file is taken from the program folder and handed to the viewer; then the viewer
// is made to fail, and the reason it gives must appear word for word inside the message.
TEST(FRMMAINMENU, HelpStartsTheViewerOnTheHelpFileOrSaysWhy)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    w->menuClicked("mnu_vornh");
    ASSERT_EQ(run.ui.help.launched().size(), 1);
    EXPECT_EQ(run.ui.help.launched()[0], pf.file("vornhelp.hlp"));

    // Set only after the successful call, so one started program covers both outcomes. The answer
    // is queued before the click that brings up the box.
    run.ui.help.setFailure(QStringLiteral("the help file was not found"));
    run.ui.prompter.answerMsg(ui::vbOK,
                              QStringLiteral("Error while showing Help and it is the help file was not found"));
    w->menuClicked("mnu_vornh");
    EXPECT_EQ(run.ui.prompter.last()->title, "Error in Help");
    EXPECT_EQ(run.ui.prompter.last()->icon, ui::vbInformation);
}

TEST(frmAbout, OpensInsideTheMainWindowAndOnlyEscOrOkCloseIt)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QString name = QString::fromLatin1(formname::frmAbout);

    w->menuClicked("mnu_avorn");
    auto *about = qobject_cast<frmAbout *>(run.ui.forms.loaded(name));
    ASSERT_NE(about, nullptr);
    ASSERT_NE(run.ui.forms.subWindow(name), nullptr) << "a child of the main window";
    EXPECT_EQ(about->lblTitle->text(), "VORN - Version 1.18");
    EXPECT_EQ(run.ui.forms.subWindow(name)->size(), ui::twipsToPixels(11800, 7400));
    // An ordinary key is sent first to show that the window does not close on just anything.
    QTest::keyClick(about->cmdOK, Qt::Key_A);
    EXPECT_TRUE(run.ui.forms.isLoaded(name));
    QTest::keyClick(about->cmdOK, Qt::Key_Escape);
    EXPECT_FALSE(run.ui.forms.isLoaded(name));

    w->menuClicked("mnu_avorn");
    // Closing unloaded the form, so the earlier pointer must not be used again; the new window is
    // looked up by name.
    about = qobject_cast<frmAbout *>(run.ui.forms.loaded(name));
    ASSERT_NE(about, nullptr);
    about->cmdOK->click();
    EXPECT_FALSE(run.ui.forms.isLoaded(name));
}

// Saves the window as the user sees it, started through the splash on a fixture folder, with the About window
// and the error list open: to $VORN_SCREENSHOT when set (and, on a real X display such as Xvfb, the whole screen
// to $VORN_SCREENSHOT_SCREEN), else into a temporary folder.
TEST(FRMMAINMENU, Screenshot)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    // The errors are stored, and the answer to the question about them queued, before run.start(),
    // because the question comes up during the start.
    run.state.errors.StoreError(
        3201, QStringLiteral("You cannot add or change a record because a related record is required"),
        QStringLiteral("InitCobcd"));
    run.state.errors.StoreError(13, QStringLiteral("Type mismatch"), QStringLiteral("LoadDmgphyPrmtrs"));
    run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("Few errors occured"));
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    w->menuClicked("mnu_avorn");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents(); // pending layouts and paints, before the grab renders the window
    const QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture is measured in device pixels: at a ratio of 2, a window of 1000 by 700 gives an
    // image of 2000 by 1400.
    EXPECT_EQ(shot.size(), w->size() * w->devicePixelRatio());

    auto dir = vorntest::makeTempDir();
    const QString path = qEnvironmentVariableIsSet("VORN_SCREENSHOT") ? qEnvironmentVariable("VORN_SCREENSHOT")
                                                                      : dir->filePath("vorn.png");
    EXPECT_TRUE(shot.save(path, "PNG"));
    if (QGuiApplication::platformName() == "xcb" && qEnvironmentVariableIsSet("VORN_SCREENSHOT_SCREEN")) {
        EXPECT_TRUE(w->screen()->grabWindow(0).save(qEnvironmentVariable("VORN_SCREENSHOT_SCREEN"), "PNG"));
    }
}
