// The program started through its splash on a fixture program folder: the menu patterns the initialiser and the
// File commands leave (ready, database failed, no setup file, closed, open refused, open accepted), File > New
// and its abandoning, and the error-list offer.
#include "GridTextCheck.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "app/FileCommands.h"
#include "app/ShellForms.h"
#include "app/frmSplash.h"
#include "app/frmgridtest.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "setup/frmVORNSetup.h"
#include "util/mnupopup.h"
#include <QMenu>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using vorn::ui::vbNo;
using vorn::ui::vbOK;
using vorn::ui::vbYes;

namespace {

const std::vector<ItemState> kReady = {{"mnu_study", true},
                                       {"mnu_Reports", true},
                                       {"mnu_Compute", true},
                                       {"mnu_res", true},
                                       {"mnu_tools", true},
                                       {"mnu_help", true},
                                       {"mnu_cgroups", true},
                                       {"Mnu_import", true},
                                       {"mnu_exp", true},
                                       {"Mnu_Purge", true},
                                       {"mnu_setup", true},
                                       {"Cls", true},
                                       {"Toolbar1:Setup", true},
                                       {"Toolbar1:Dictionaries", true},
                                       {"Toolbar1:Close Database", true},
                                       {"mnu_New", true},
                                       {"mnu_Open", true},
                                       {"mnu_exit", true},
                                       {"Toolbar1:Open File", true},
                                       {"Toolbar1:Exit", true}};

const std::vector<ItemState> kFailed = {{"mnu_study", false},
                                        {"mnu_Reports", false},
                                        {"mnu_Compute", false},
                                        {"mnu_res", false},
                                        {"mnu_tools", true},
                                        {"mnu_help", true},
                                        {"mnu_cgroups", false},
                                        {"Mnu_import", false},
                                        {"mnu_exp", false},
                                        {"Mnu_Purge", false},
                                        {"mnu_setup", true},
                                        {"Cls", false},
                                        {"Toolbar1:Setup", true},
                                        {"Toolbar1:Dictionaries", false},
                                        {"Toolbar1:Close Database", false},
                                        {"mnu_New", true},
                                        {"mnu_Open", true},
                                        {"mnu_exit", true}};

const std::vector<ItemState> kNoSetup = {{"mnu_study", false},
                                         {"mnu_Reports", false},
                                         {"mnu_Compute", false},
                                         {"mnu_res", false},
                                         {"mnu_tools", false},
                                         {"mnu_help", false},
                                         {"mnu_cgroups", false},
                                         {"Mnu_import", false},
                                         {"mnu_exp", false},
                                         {"Mnu_Purge", false},
                                         {"mnu_setup", false},
                                         {"Cls", false},
                                         {"Toolbar1:Dictionaries", false},
                                         {"mnu_New", true},
                                         {"mnu_Open", true},
                                         {"mnu_exit", true},
                                         {"Toolbar1:Open File", true},
                                         {"Toolbar1:Exit", true}};

// Closed: the database items off, Tools, Help and Preferences as they were (on after Ready).
const std::vector<ItemState> kClosedAfterReady = {{"mnu_study", false},
                                                  {"mnu_Reports", false},
                                                  {"mnu_Compute", false},
                                                  {"mnu_res", false},
                                                  {"mnu_tools", true},
                                                  {"mnu_help", true},
                                                  {"mnu_cgroups", false},
                                                  {"Mnu_import", false},
                                                  {"mnu_exp", false},
                                                  {"Mnu_Purge", false},
                                                  {"mnu_setup", true},
                                                  {"Cls", false},
                                                  {"Toolbar1:Setup", true},
                                                  {"Toolbar1:Dictionaries", false},
                                                  {"Toolbar1:Close Database", false}};

const std::vector<ItemState> kOpenRefusedAfterReady = {{"mnu_study", true},
                                                       {"mnu_Reports", false},
                                                       {"mnu_Compute", false},
                                                       {"mnu_res", false},
                                                       {"mnu_tools", true},
                                                       {"mnu_help", true},
                                                       {"mnu_cgroups", false},
                                                       {"Mnu_import", false},
                                                       {"mnu_exp", false},
                                                       {"Mnu_Purge", false},
                                                       {"mnu_setup", true},
                                                       {"Cls", false},
                                                       {"Toolbar1:Setup", false},
                                                       {"Toolbar1:Dictionaries", false},
                                                       {"Toolbar1:Close Database", true}};

const std::vector<ItemState> kOpenAccepted = {{"mnu_study", true},
                                              {"mnu_Reports", false},
                                              {"mnu_Compute", false},
                                              {"mnu_res", false},
                                              {"mnu_tools", true},
                                              {"mnu_help", true},
                                              {"mnu_cgroups", true},
                                              {"Mnu_import", true},
                                              {"mnu_exp", true},
                                              {"Mnu_Purge", true},
                                              {"mnu_setup", true},
                                              {"Cls", true},
                                              {"Toolbar1:Setup", true},
                                              {"Toolbar1:Dictionaries", true},
                                              {"Toolbar1:Close Database", true}};

QByteArray bytesOf(const QString &path)
{
    return vorntest::readFileBytes(path);
}

} // namespace

TEST(Startup, SplashThenLoadPatternThenReadyWithTheStudyLoaded)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);

    startProgram();
    auto *splash = run.ui.forms.form<frmSplash>(QString::fromLatin1(formname::frmSplash));
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->Timer1.interval(), 2500);
    EXPECT_TRUE(splash->Timer1.isEnabled());
    EXPECT_EQ(run.main(), nullptr);
    splash->Timer1.fireNow();

    FRMMAINMENU *w = run.main();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmSplash)));
    if (w->Timer1().isEnabled()) {
        // Before the initialiser: only View, Compute and Results are off.
        expectItems(*w,
                    {{"mnu_Reports", false},
                     {"mnu_Compute", false},
                     {"mnu_res", false},
                     {"mnu_study", true},
                     {"mnu_tools", true},
                     {"Cls", true},
                     {"Toolbar1:Close Database", true}},
                    "after load");
    }
    run.runArmedInitialiser();

    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    expectItems(*w, kReady, "ready");
    EXPECT_EQ(w->itemCaption("mnu_pag2"), "Country");
    EXPECT_EQ(w->itemCaption("mnu_Pag1Results"), "Province");
    EXPECT_EQ(w->itemCaption("mnu_bpu"), "Region");
    EXPECT_EQ(run.state.ctx.sBDSId, "S1");
    EXPECT_TRUE(run.state.ctx.VctrBPULst.isArray());
    EXPECT_TRUE(run.state.ctx.ArrBltInDAP.isArray());
    EXPECT_EQ(run.state.settings.vwc1, 900); // the shipped widths, or their start values
    EXPECT_TRUE(run.state.db.dbMain.isOpen());
    EXPECT_FALSE(w->isProgressShown());
    EXPECT_EQ(w->ProgressBar1()->value(), 7);
    // The busy sound is named by the setup file, which the first run reads after starting the sound.
    EXPECT_EQ(run.ui.sounds.calls(), QStringList({"", ""}));
    EXPECT_TRUE(QFileInfo::exists(QDir(pf.out).filePath("vrnstru.log")));
    EXPECT_EQ(run.programEnded, 0);
}

TEST(Startup, DatabaseFailedSwitchesTheDatabaseMenusOff)
{
    ProgramFolder pf;
    pf.writeSetup(pf.dbDir, QStringLiteral("gone.mdb"));
    ShellRun run(pf.path);
    run.state.ctx.MtxDAP = vb::Variant(vb::VArray::make2D(1, 5));
    run.state.settings.sLBussy = QStringLiteral("busy.wav"); // as an earlier run left it
    run.state.errors.StoreError(5, QStringLiteral("an earlier error"), QStringLiteral("test"));
    // One fact, one box: the database named is not there.
    run.ui.prompter.answerMsg(vbOK, QStringLiteral("that Vorn.stp names is not there"));

    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(run.ui.prompter.boxes().size(), 1u) << run.ui.prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(run.ui.prompter.texts().join(' ').contains("File > Preferences"));
    expectItems(*w, kFailed, "failed");
    EXPECT_FALSE(run.state.ctx.MtxDAP.isArray());
    EXPECT_FALSE(run.state.menu.bChkDB);
    // The busy sound plays out, the bar is hidden, no error-list question, the list kept.
    EXPECT_EQ(run.ui.sounds.playing(), "busy.wav");
    EXPECT_FALSE(w->isProgressShown());
    EXPECT_EQ(run.state.errors.count(), 1);
}

TEST(Startup, NoSetupFileAsksTheSetupQuestion)
{
    {
        ProgramFolder pf;
        ShellRun run(pf.path);
        run.ui.prompter.answerMsg(vbYes, QStringLiteral("The VORN.STP file containing the paths"));
        FRMMAINMENU *w = run.start();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(run.ui.prompter.boxes().size(), 1u);
        const auto &box = run.ui.prompter.boxes()[0];
        EXPECT_EQ(box.title, "VORN Setup Error");
        EXPECT_EQ(box.buttons, ui::vbYesNo);
        EXPECT_EQ(box.icon, ui::vbExclamation);
        EXPECT_TRUE(box.text.endsWith(
            "VORN application.Select 'YES' to generate/update a 'VORN.STP' file and 'NO' to abort the application."));
        expectItems(*w, kNoSetup, "no setup");
        EXPECT_FALSE(w->isProgressShown());
        EXPECT_FALSE(w->Timer1().isEnabled());
        EXPECT_EQ(run.programEnded, 0);
    }
    {
        ProgramFolder pf;
        ShellRun run(pf.path);
        run.ui.prompter.answerMsg(vbNo, QStringLiteral("The VORN.STP file containing the paths"));
        run.start();
        EXPECT_EQ(run.programEnded, 1);
        EXPECT_EQ(run.ui.prompter.boxes().size(), 1u);
        EXPECT_TRUE(run.ui.sounds.calls().size() == 1) << "nothing after the No";
    }
}

TEST(FileClose, ClosedPatternAndTheNextStartFindsNoDatabase)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    {
        ShellRun run(pf.path);
        FRMMAINMENU *w = run.start();
        ASSERT_NE(w, nullptr);
        w->menuClicked("Cls");
        expectItems(*w, kClosedAfterReady, "closed");
        EXPECT_FALSE(run.state.db.dbMain.isOpen());
        EXPECT_TRUE(run.state.settings.txtVORNObj.isEmpty());
        EXPECT_EQ(run.state.ctx.sBDSId, "S1") << "the study context stays";
        EXPECT_FALSE(w->Timer1().isEnabled());
        EXPECT_TRUE(QString::fromUtf8(bytesOf(pf.setupFile())).contains("txtVORNObj=\r\n"));
    }
    {
        ShellRun run(pf.path);
        run.ui.prompter.answerMsg(vbOK, QStringLiteral("No study database is set up yet"));
        FRMMAINMENU *w = run.start();
        ASSERT_NE(w, nullptr);
        expectItems(*w, kFailed, "restart after close");
    }
}

TEST(FileClose, ToolbarCloseLeavesTheSetupFileSoTheNextStartOpensTheDatabase)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    {
        ShellRun run(pf.path);
        FRMMAINMENU *w = run.start();
        ASSERT_NE(w, nullptr);
        const QByteArray before = bytesOf(pf.setupFile());
        w->Toolbar1_ButtonClick("Close Database");
        expectItems(*w,
                    {{"mnu_study", false},
                     {"mnu_setup", false},
                     {"Toolbar1:Setup", false},
                     {"Cls", false},
                     {"Toolbar1:Close Database", false},
                     {"mnu_tools", true}},
                    "toolbar closed");
        EXPECT_TRUE(run.state.settings.txtwklocation.isEmpty());
        EXPECT_TRUE(run.state.settings.txtVORNObj.isEmpty());
        EXPECT_FALSE(run.state.db.dbMain.isOpen());
        EXPECT_EQ(bytesOf(pf.setupFile()), before);
        w->Toolbar1_ButtonClick("No such key"); // does nothing
    }
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    expectItems(*w, kReady, "restart after toolbar close");
}

TEST(FileOpen, RefusedFileLeavesSettingsAndDatabase)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    const QString bogus = pf.dbPath("notes.mdb");
    ASSERT_TRUE(vorntest::writeTextFile(bogus, "just some text\r\n"));

    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QByteArray before = bytesOf(pf.setupFile());
    run.state.ctx.MtxDAP = vb::Variant(vb::VArray::make2D(1, 5));

    run.ui.prompter.answerFile(bogus)
        .answerMsg(vbOK) // the structure check's own refusal
        .answerMsg(vbOK,
                   QStringLiteral(
                       "The file chosen by you does not appear to be a VORN Database. Please open a "
                       "valid VORN Database or use File->New menu to create a valid database. Click OK to continue"));
    w->menuClicked("mnu_Open");

    const auto &file = run.ui.prompter.boxes().front();
    EXPECT_EQ(file.file.title, "Open VORN Database...");
    EXPECT_EQ(file.file.filter, "Access Database (*.mdb)|*.mdb");
    EXPECT_EQ(file.file.flags, 4100);
    EXPECT_EQ(file.file.initialDir, pf.dbDir);
    EXPECT_EQ(run.ui.prompter.last()->icon, ui::vbExclamation);
    expectItems(*w, kOpenRefusedAfterReady, "open refused");
    EXPECT_FALSE(run.state.ctx.MtxDAP.isArray());
    EXPECT_EQ(run.state.settings.txtVORNObj, "study.mdb");
    EXPECT_EQ(run.state.db.dbMain.path(), QFileInfo(pf.dbPath()).absoluteFilePath());
    EXPECT_EQ(bytesOf(pf.setupFile()), before);
    EXPECT_FALSE(w->Timer1().isEnabled());
}

TEST(FileOpen, AcceptedFileIsNamedAsChosenAndLoadedByTheNextInitialiserRun)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    const QString other = pf.dbPath("Other.MDB");
    ProgramFolder::buildStudy(other, false, QStringLiteral("T1"));

    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);

    run.ui.prompter.answerFile(other);
    w->menuClicked("mnu_Open");
    EXPECT_EQ(run.ui.prompter.boxes().size(), 1u) << run.ui.prompter.texts().join(" | ").toStdString();
    expectItems(*w, kOpenAccepted, "open accepted");
    // The name keeps its case: on this file system another case is another file.
    EXPECT_EQ(run.state.settings.txtVORNObj, "Other.MDB");
    EXPECT_TRUE(QString::fromUtf8(bytesOf(pf.setupFile())).contains("txtVORNObj=Other.MDB"));
    EXPECT_EQ(run.state.db.dbMain.path(), QFileInfo(other).absoluteFilePath());
    EXPECT_TRUE(w->Timer1().isEnabled());

    EXPECT_TRUE(run.runArmedInitialiser());
    expectItems(*w, kReady, "after the re-run");
    EXPECT_EQ(run.state.ctx.sBDSId, "T1");

    // Cancelled: nothing changes.
    const QByteArray before = bytesOf(pf.setupFile());
    run.ui.prompter.cancelFile();
    w->menuClicked("mnu_Open");
    expectItems(*w, kReady, "open cancelled");
    EXPECT_EQ(bytesOf(pf.setupFile()), before);
}

TEST(FileNew, AbandonRestoresTheSetupFileAndDeletesTheNewDatabase)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    int studySetupShown = 0;
    run.state.hooks.showStudySetupForNewDatabase = [&] { ++studySetupShown; };
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QByteArray original = bytesOf(pf.setupFile());
    const QString fresh = pf.dbPath("fresh.mdb");

    run.ui.prompter.answerFile(fresh);
    const QString startFolder = run.state.settings.sWkLocation;
    ASSERT_FALSE(startFolder.isEmpty());
    w->menuClicked("mnu_New");
    const auto &dialog = run.ui.prompter.boxes().front();
    EXPECT_EQ(dialog.kind, ui::ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(dialog.file.title, "New Database");
    EXPECT_EQ(dialog.file.filter, "Access Database (*.mdb)|*.mdb"); // the same as File > Open's
    EXPECT_EQ(dialog.file.initialDir, startFolder);
    EXPECT_EQ(bytesOf(QDir(pf.temp).filePath("Vorn.stp")), original) << "the backup";
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QString::fromUtf8(bytesOf(pf.setupFile())).contains("txtVORNObj=fresh.mdb"));
    EXPECT_EQ(run.state.db.dbMain.path(), QFileInfo(fresh).absoluteFilePath());
    EXPECT_TRUE(run.state.db.bNewDB);
    EXPECT_FALSE(w->Timer1().isEnabled()) << "disarmed until Study Setup re-arms it";
    EXPECT_EQ(run.state.settings.txtVORNObj, "fresh.mdb") << "the setup file was read back";
    EXPECT_EQ(studySetupShown, 1);

    ASSERT_TRUE(AbandonNewDatabase(run.state, *w));
    EXPECT_EQ(bytesOf(pf.setupFile()), original);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_FALSE(run.state.db.bNewDB);
    EXPECT_TRUE(w->Timer1().isEnabled());

    EXPECT_TRUE(run.runArmedInitialiser());
    expectItems(*w, kReady, "after abandoning");
    EXPECT_EQ(run.state.settings.txtVORNObj, "study.mdb");
    EXPECT_EQ(run.state.db.dbMain.path(), QFileInfo(pf.dbPath()).absoluteFilePath());
    EXPECT_EQ(run.state.ctx.sBDSId, "S1");
}

TEST(FileNew, CancelledOrUnsafeTemporaryFolderTouchesNothingBeyondTheBackup)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    int studySetupShown = 0;
    run.state.hooks.showStudySetupForNewDatabase = [&] { ++studySetupShown; };
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QByteArray original = bytesOf(pf.setupFile());

    run.ui.prompter.cancelFile();
    w->menuClicked("mnu_New");
    EXPECT_TRUE(QFileInfo::exists(QDir(pf.temp).filePath("Vorn.stp")));
    EXPECT_EQ(bytesOf(pf.setupFile()), original);
    EXPECT_FALSE(run.state.db.bNewDB);
    EXPECT_EQ(studySetupShown, 0);
    expectItems(*w, kReady, "new cancelled");

    // A temporary folder that is the program folder would have the backup step delete the live setup file.
    run.state.settings.txtTempArea = pf.path;
    run.ui.prompter.answerMsg(vbOK, QStringLiteral("cannot hold the copy of the setup file"));
    w->menuClicked("mnu_New");
    EXPECT_EQ(bytesOf(pf.setupFile()), original);
    EXPECT_FALSE(run.state.db.bNewDB);
    EXPECT_EQ(run.state.db.dbMain.path(), QFileInfo(pf.dbPath()).absoluteFilePath());
}

TEST(ErrorList, OfferedAfterInitialisationAndShownInTheErrorWindow)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    run.state.errors.StoreError(3022, QStringLiteral("Duplicate key"), QStringLiteral("InitCobcd"));
    run.state.errors.StoreError(13, QStringLiteral("Type mismatch"), QStringLiteral("InitBPU"));
    run.ui.prompter.answerMsg(
        vbYes, QStringLiteral("Few errors occured during Initalization of Vorn Data, do you wish to view them"));

    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const auto *box = run.ui.prompter.last();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "Initalization of Vorn Data");
    EXPECT_EQ(box->buttons, ui::vbYesNo);
    EXPECT_EQ(box->icon, 0);
    EXPECT_TRUE(run.state.errors.isEmpty());

    auto *win = qobject_cast<frmgridtest *>(run.ui.forms.loaded(QString::fromLatin1(formname::frmgridtest)));
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle(), "Errors to be rectified");
    grid::FlexGridModel &g = win->MSFlexGrid1->model();
    ASSERT_EQ(g.rows(), 3);
    const QStringList header = {"S.No", "Error Number", "Error Description", "Error Source"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g.textMatrix(0, c), header[c]);
    EXPECT_EQ(g.colWidth(2), 4000);
    EXPECT_EQ(g.textMatrix(1, 0), "1");
    EXPECT_EQ(g.textMatrix(1, 1), "3022");
    EXPECT_EQ(g.textMatrix(1, 2), "Duplicate key");
    EXPECT_EQ(g.textMatrix(1, 3), "InitCobcd");
    EXPECT_EQ(g.textMatrix(2, 0), "2");
    EXPECT_EQ(g.textMatrix(2, 3), "InitBPU");

    // The list shows figures: a key typed into it is refused, saying so, and the figure stays; the right button
    // opens the grids' pop-up menu, the left one does not.
    g.setRow(2);
    g.setCol(1);
    const QString before = g.textMatrix(2, 1);
    run.ui.prompter.answerMsg(vbOK, QStringLiteral("is read-only"));
    QTest::keyClick(win->MSFlexGrid1, Qt::Key_7);
    EXPECT_EQ(g.textMatrix(2, 1), before);
    QStringList menus;
    ASSERT_NE(popupMenus(), nullptr);
    popupMenus()->setMenuChooser([&](QMenu &m) -> QAction * {
        menus << m.objectName();
        return nullptr;
    });
    g.userMouseDown(grid::flex::LeftButton, 0, 100, 300);
    g.userMouseDown(grid::flex::RightButton, 0, 100, 300);
    EXPECT_EQ(menus, QStringList({"mnu_pop"}));

    // Delete removes the current row without renumbering; the last row is refused silently; Esc closes.
    g.setRow(1);
    g.userKeyDown(grid::flex::key::Delete, 0);
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.textMatrix(1, 0), "2");
    g.userKeyDown(grid::flex::key::Delete, 0);
    EXPECT_EQ(g.rows(), 2);
    QTest::keyClick(win->MSFlexGrid1, Qt::Key_Escape);
    EXPECT_FALSE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmgridtest)));
}

TEST(ErrorList, TheErrorWindowShowsItsTextWholeOverTheMainWindow)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    // More entries than the window's height shows, and a description longer than its column's 4000 twips.
    run.state.errors.StoreError(-20, QStringLiteral("Error from FnArrADW : the epidemiological inputs are incomplete"),
                                QStringLiteral("FnArrADW"));
    for (int i = 0; i < 30; ++i)
        run.state.errors.StoreError(3022 + i, QStringLiteral("Duplicate key"), QStringLiteral("InitCobcd"));
    run.ui.prompter.answerMsg(
        vbYes, QStringLiteral("Few errors occured during Initalization of Vorn Data, do you wish to view them"));
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    auto *win = qobject_cast<frmgridtest *>(run.ui.forms.loaded(QString::fromLatin1(formname::frmgridtest)));
    ASSERT_NE(win, nullptr);
    for (int i = 0; i < 3; ++i) // the grid view catches up with its model, then the scroll area with the view
        QCoreApplication::processEvents();
    ASSERT_TRUE(win->isVisible());
    EXPECT_EQ(vorntest::cutTexts(*win->MSFlexGrid1), "");
    EXPECT_TRUE(win->MSFlexGrid1->verticalScrollBar()->isVisible());
    EXPECT_EQ(win->MSFlexGrid1->model().colWidth(3), 2000); // wide enough as it was

    // The window opens over the middle of the main window, not at the screen's corner, and inside the screen.
    const QRect screen = win->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(win->frameGeometry()));
    const QString name = QString::fromLatin1(formname::frmgridtest);
    run.ui.forms.unload(name);
    w->setGeometry(QRect(screen.topLeft() + QPoint(40, 30), QSize(screen.width() - 60, screen.height() - 50)));
    run.ui.forms.show(name);
    win = qobject_cast<frmgridtest *>(run.ui.forms.loaded(name));
    ASSERT_NE(win, nullptr);
    const QPoint off = win->frameGeometry().center() - w->frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
}

TEST(ErrorList, OneEntryAskedInTheSingularAndAnEmptyEntryNotAtAll)
{
    struct Case {
        int number;
        bool asked;
    };
    for (const Case c : {Case{52, true}, Case{0, false}}) {
        ProgramFolder pf;
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        ShellRun run(pf.path);
        run.state.errors.StoreError(c.number, QStringLiteral("Bad file name or number"), QStringLiteral("test"));
        if (c.asked)
            run.ui.prompter.answerMsg(
                vbNo, QStringLiteral("An error occured during Initalization of Vorn Data, do you wish to view it"));
        FRMMAINMENU *w = run.start();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(run.ui.prompter.boxes().size(), c.asked ? 1u : 0u);
        EXPECT_TRUE(run.state.errors.isEmpty());
        EXPECT_FALSE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmgridtest)));
        EXPECT_EQ(run.ui.sounds.playing(), "");
        EXPECT_FALSE(w->Timer1().isEnabled());
    }
}

TEST(Initialiser, AnErrorRaisedInsideEndsItWithOneBox)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath(), true);
    ShellRun run(pf.path);
    int built = 0;
    run.state.hooks.Build4DArrPopData = [&]() -> vb::Variant {
        ++built;
        throw vb::VbError(vb::err::TypeMismatch, QStringLiteral("Type mismatch"));
    };
    run.state.hooks.Build4DArrSnglYr = [](const vb::Variant &v, const QString &) { return v; };
    run.state.hooks.Build4DArrDthData = [] { return vb::Variant(); };
    run.state.errors.StoreError(9, QStringLiteral("Subscript out of range"), QStringLiteral("test"));
    run.ui.prompter.answerMsg(vbOK);

    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(built, 1) << "the study has population and death rates";
    ASSERT_EQ(run.ui.prompter.boxes().size(), 1u);
    EXPECT_EQ(run.ui.prompter.boxes()[0].text, "Err number : 13     Type mismatch");
    EXPECT_EQ(run.ui.prompter.boxes()[0].title, "VORN");
    EXPECT_FALSE(w->Timer1().isEnabled());
    EXPECT_FALSE(w->isProgressShown());
    EXPECT_EQ(run.state.errors.count(), 1);
}

TEST(Initialiser, TheErrorWindowAskedForUnderTheModalPreferencesHidesThem)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);

    run.state.errors.StoreError(5, QStringLiteral("one"), QStringLiteral("a"));
    run.state.errors.StoreError(6, QStringLiteral("two"), QStringLiteral("b"));
    run.ui.forms.setModalHook(QString::fromLatin1(formname::frmVORNSetup), [&](QWidget *) {
        // Apply re-arms the initialiser, whose tick the dialog's own loop dispatches.
        w->setInitialiserArmed(true);
        run.ui.prompter.answerMsg(vbYes, QStringLiteral("Few errors occured"));
        w->Timer1().fireNow();
    });
    w->menuClicked("mnu_setup");
    EXPECT_FALSE(run.ui.forms.isVisible(QString::fromLatin1(formname::frmVORNSetup)));
    EXPECT_FALSE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmgridtest)));
    EXPECT_EQ(run.state.errors.count(), 2) << "the list keeps its entries";
    EXPECT_FALSE(w->Timer1().isEnabled());
}

TEST(Startup, RealTimersCarryTheProgramFromTheSplashToAReadyWindow)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    QElapsedTimer clock;
    clock.start();
    startProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.main() != nullptr; }, 30000));
    EXPECT_GE(clock.elapsed(), 2300) << "2.5 s, within the 5 % a coarse timer may fire early";
    FRMMAINMENU *w = run.main();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Timer1().isEnabled(); }, 30000));
    expectItems(*w, kReady, "real timers");
}

TEST(Startup, AClickOnTheSplashEndsTheProgramBeforeTheMainWindow)
{
    ProgramFolder pf;
    pf.writeSetup();
    ShellRun run(pf.path);
    startProgram();
    auto *splash = run.ui.forms.form<frmSplash>(QString::fromLatin1(formname::frmSplash));
    ASSERT_NE(splash, nullptr);
    QTest::mouseClick(splash->Frame1, Qt::LeftButton);
    EXPECT_FALSE(run.ui.forms.isLoaded(QString::fromLatin1(formname::frmSplash)));
    QCoreApplication::processEvents(); // the splash's own timer went with it: nothing left can start the window
    EXPECT_EQ(run.main(), nullptr);
    EXPECT_EQ(run.programEnded, 1) << "no window is left: the program ends";
}
