// Study Setup inside the running program: File > New opens it modeless on the new database and its first study
// switches the main window's menus; closing it early abandons the new database; Study > Setup opens it modally
// on the open database with its effects reaching the main window and the program's state; the computation and
// content-in-memory windows open inside the main window.
#include "ShellFixture.h"
#include "TestDirs.h"
#include "app/FileCommands.h"
#include "app/MenuTree.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "results/ComputeHost.h"
#include "results/FrmShwCntMem.h"
#include "results/frmCompDALY.h"
#include "study/DEFINESTUDY1.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

namespace {

const QString kStudySetup = QString::fromLatin1(formname::DEFINESTUDY1);

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types an age-group set into a grid as the user would: one entry a row from row 1.
void typeSet(grid::FlexGrid *g, const QStringList &entries)
{
    grid::FlexGridModel &m = g->model();
    m.setRow(1);
    m.setCol(0);
    // Typed as a person types: each age, then Enter down the column (the grid grows by it).
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QTest::keyClicks(g, entries[i]);
        if (i + 1 < entries.size())
            QTest::keyClick(g, Qt::Key_Return);
    }
}

// A started program on the fixture study, File > New answered with a fresh database file.
struct NewDatabaseRun {
    ProgramFolder pf;
    std::unique_ptr<ShellRun> run;
    FRMMAINMENU *w = nullptr;
    QByteArray original;
    QString fresh;

    NewDatabaseRun()
    {
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        run = std::make_unique<ShellRun>(pf.path);
        w = run->start();
        original = bytesOf(pf.setupFile());
        fresh = pf.dbPath(QStringLiteral("fresh.mdb"));
        run->ui.prompter.answerFile(fresh);
        if (w)
            w->menuClicked(QStringLiteral("mnu_New"));
    }
    DEFINESTUDY1 *window() const { return qobject_cast<DEFINESTUDY1 *>(run->ui.forms.loaded(kStudySetup)); }
};

} // namespace

TEST(StudySetupInShell, FileNewOpensItModelessAndTheFirstStudySwitchesTheMainWindow)
{
    NewDatabaseRun r;
    ASSERT_NE(r.w, nullptr);
    DEFINESTUDY1 *s = r.window();
    ASSERT_NE(s, nullptr) << "File > New opens Study Setup";
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->isModal());
    EXPECT_EQ(r.run->ui.forms.modalDepth(), 0) << "modeless: File > New has returned";
    for (int tab = 0; tab < 5; ++tab)
        EXPECT_EQ(s->SSTabDstudy->isTabEnabled(tab), tab <= 2) << "tab " << tab;
    EXPECT_TRUE(s->OPTDEFNSTD->isChecked());
    EXPECT_TRUE(s->chkcurstud->isChecked()) << "the first study of a new database is current";
    EXPECT_EQ(s->env().db.dbMain.path(), QFileInfo(r.fresh).absoluteFilePath()) << "it works on the program's state";
    EXPECT_FALSE(r.w->Timer1().isEnabled());

    // Results were in memory from the old database: a new study setup empties them.
    r.run->state.results.ArrDaly = vb::VArray::make1D(1);

    ui::ScriptedPrompter &p = r.run->ui.prompter;
    s->txtstdid->setText(QStringLiteral("ST1"));
    s->txtstdid_LostFocus();
    s->txtryear->setText(QStringLiteral("2000"));
    s->txtryear_LostFocus();
    s->txtstdtitle->setText(QStringLiteral("First study"));
    p.answerMsg(ui::vbOK, QStringLiteral("Another study is now current: the results in memory are put away."));
    p.answerMsg(ui::vbOK, QStringLiteral(" There are no records defined in Population Aggregate Scheme"));
    s->CmdApply_Click();

    s->SSTabDstudy->setCurrentIndex(1);
    typeSet(s->rptgrid, {"0", "5", "15"});
    typeSet(s->Rptgrid2, {"0", "5", "15"});
    typeSet(s->Rptgrid3, {"0", "5", "10", "15", "20", "25"});
    s->CmdApply_Click();

    s->SSTabDstudy->setCurrentIndex(2);
    s->Txtpagsch->setText(QStringLiteral("RG1"));
    s->txtbpu->setText(QStringLiteral("District"));
    s->tXTPAG1->setText(QStringLiteral("Province"));
    s->TXTPAG2->setText(QStringLiteral("Country"));
    p.answerMsg(ui::vbOK, QStringLiteral("New Database Created."));
    s->CmdApply_Click();

    EXPECT_FALSE(r.run->state.db.bNewDB);
    EXPECT_FALSE(r.run->ui.forms.isLoaded(kStudySetup)) << "the complete first study closes the window";
    EXPECT_TRUE(QFileInfo::exists(r.fresh));
    EXPECT_TRUE(QString::fromUtf8(bytesOf(r.pf.setupFile())).contains("txtVORNObj=fresh.mdb"));
    expectItems(*r.w,
                {{"mnu_study", true},
                 {"mnu_tools", true},
                 {"mnu_help", true},
                 {"mnu_setup", true},
                 {"Mnu_import", true},
                 {"mnu_exp", true},
                 {"Mnu_Purge", true},
                 {"Cls", true},
                 {"mnu_cgroups", true},
                 {"mnu_Reports", true},
                 {"mnu_studyInp", false},
                 {"mnu_Compute", false},
                 {"mnu_res", false},
                 {"Toolbar1:Setup", true},
                 {"Toolbar1:Dictionaries", true},
                 {"Toolbar1:Close Database", true}},
                "after the first study");
    EXPECT_EQ(r.w->itemCaption(QString::fromLatin1(kLevelItemPag1)), "Province");
    EXPECT_EQ(r.w->itemCaption(QString::fromLatin1(kLevelItemBpu)), "District");
    EXPECT_EQ(r.w->itemCaption(QString::fromLatin1(kLevelItemPag2)), "Country");
    EXPECT_FALSE(r.run->state.results.ArrDaly.isAllocated());
    EXPECT_EQ(r.run->state.studySetup.sTxtNameforInputs, "First study");
}

TEST(StudySetupInShell, ClosedBeforeTheFirstStudyAbandonsTheNewDatabaseOrStaysOpen)
{
    NewDatabaseRun r;
    ASSERT_NE(r.w, nullptr);
    DEFINESTUDY1 *s = r.window();
    ASSERT_NE(s, nullptr);
    ui::ScriptedPrompter &p = r.run->ui.prompter;

    // Yes: the user goes on with the study; nothing is undone.
    p.answerMsg(ui::vbYes, QStringLiteral("You have not entered the minimum parameters required to conduct a study"));
    s->close();
    EXPECT_TRUE(r.run->ui.forms.isVisible(kStudySetup));
    EXPECT_TRUE(QFileInfo::exists(r.fresh));
    // Study > Setup meanwhile asks the same question; staying brings the open window forward, no second one.
    p.answerMsg(ui::vbYes, QStringLiteral("You have not entered the minimum parameters required to conduct a study"));
    r.w->menuClicked(QStringLiteral("mnu_SSetup"));
    ASSERT_EQ(r.window(), s);
    EXPECT_TRUE(s->isVisible());

    p.answerMsg(ui::vbNo, QStringLiteral("You have not entered the minimum parameters required to conduct a study"));
    s->close();
    EXPECT_FALSE(r.run->ui.forms.isLoaded(kStudySetup));
    EXPECT_FALSE(QFileInfo::exists(r.fresh)) << "the new database is deleted";
    EXPECT_EQ(bytesOf(r.pf.setupFile()), r.original) << "the setup file is copied back";
    EXPECT_FALSE(r.run->state.db.bNewDB);
    EXPECT_TRUE(r.w->Timer1().isEnabled()) << "the initialiser is re-armed";
    EXPECT_TRUE(r.run->runArmedInitialiser());
    EXPECT_EQ(r.run->state.db.dbMain.path(), QFileInfo(r.pf.dbPath()).absoluteFilePath());
    EXPECT_EQ(r.run->state.ctx.sBDSId, "S1");
}

TEST(StudySetupInShell, StudyMenuOpensItModallyOnTheOpenDatabase)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(run.state.ctx.sBDSId, "S1");
    run.state.results.ArrYll = vb::VArray::make1D(1);

    int shown = 0;
    run.ui.forms.setModalHook(kStudySetup, [&](QWidget *form) {
        ++shown;
        auto *s = qobject_cast<DEFINESTUDY1 *>(form);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isModal());
        EXPECT_TRUE(s->OPTEXSTD->isChecked()) << "the database's studies are offered";
        EXPECT_EQ(s->txtstdid->text(), "S1");
        // Its effects reach the main window and the program's state.
        StudySetupHooks &h = s->env().hooks;
        h.setMenuEnabled(QStringLiteral("mnu_res"), false);
        h.setToolbarButtonEnabled(QStringLiteral("Dictionaries"), false);
        h.armInitialiser();
        if (run.state.results.ArrYll.isAllocated())
            run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("the results in memory are put away"));
        h.resetResultArrays();
        EXPECT_FALSE(w->isItemEnabled(QStringLiteral("mnu_res")));
        EXPECT_FALSE(w->isItemEnabled(toolbarItemName(QStringLiteral("Dictionaries"))));
        EXPECT_TRUE(w->Timer1().isEnabled());
        EXPECT_FALSE(run.state.results.ArrYll.isAllocated());
        EXPECT_FALSE(h.abandonNewDatabase()) << "no new database: nothing to abandon";
        s->close();
    });
    w->menuClicked(QStringLiteral("mnu_SSetup"));
    w->menuClicked(QStringLiteral("mnu_SSetup"));
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(run.ui.forms.isLoaded(kStudySetup));
    EXPECT_EQ(run.state.studySetup.sTxtNameforInputs, "Study one");
    EXPECT_TRUE(QFileInfo::exists(pf.dbPath())) << "the open database is never abandoned";
    EXPECT_EQ(run.state.ctx.sBDSId, "S1");
}

// Saves the main window with the Study Setup File > New opened, as the user sees them: to $VORN_SCREENSHOT_STUDY
// when set (and, on a real X display such as Xvfb, the whole screen to $VORN_SCREENSHOT_STUDY_SCREEN), else into
// a temporary folder.
TEST(StudySetupInShell, Screenshot)
{
    NewDatabaseRun r;
    ASSERT_NE(r.w, nullptr);
    DEFINESTUDY1 *s = r.window();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    QCoreApplication::processEvents(); // pending layouts and paints, before the grab renders the window
    const QImage shot = s->grab().toImage();
    ASSERT_FALSE(shot.isNull());

    auto dir = vorntest::makeTempDir();
    const QString path = qEnvironmentVariableIsSet("VORN_SCREENSHOT_STUDY")
                             ? qEnvironmentVariable("VORN_SCREENSHOT_STUDY")
                             : dir->filePath("studysetup.png");
    EXPECT_TRUE(shot.save(path, "PNG"));
    if (QGuiApplication::platformName() == "xcb" && qEnvironmentVariableIsSet("VORN_SCREENSHOT_STUDY_SCREEN")) {
        EXPECT_TRUE(s->screen()->grabWindow(0).save(qEnvironmentVariable("VORN_SCREENSHOT_STUDY_SCREEN"), "PNG"));
    }
    // Closing it would ask about the unfinished first study: keep the new database.
    r.run->ui.prompter.answerMsg(ui::vbNo, QStringLiteral("You have not entered the minimum parameters"));
    s->close();
}

// The computation and result windows are the main window's children, made over the program's state.
TEST(ResultWindowsInShell, ComputeAndContentInMemoryOpenInsideTheMainWindow)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(run.state.ctx.VctrBPULst.isArray());

    w->menuClicked(QStringLiteral("mnu_Daly"));
    const QString compute = QString::fromLatin1(formname::frmCompDALY);
    ASSERT_TRUE(qobject_cast<frmCompDALY *>(run.ui.forms.loaded(compute)));
    EXPECT_NE(run.ui.forms.subWindow(compute), nullptr) << "a child of the main window";
    EXPECT_EQ(run.state.menu.CalChos, 1);
    EXPECT_EQ(*run.state.computeHost->session.CalChos, 1) << "the window reads the main window's mode";

    run.state.results.ArrYld = vb::VArray::make1D(1);
    run.state.results.ArrYll = vb::VArray::make1D(1);
    run.state.results.ArrDaly = vb::VArray::make1D(1);
    run.state.ctx.MtxDAP = vb::Variant(vb::VArray::make2D(1, 5));
    w->menuClicked(QStringLiteral("mnu_ShCntMem"));
    const QString content = QString::fromLatin1(formname::FrmShwCntMem);
    ASSERT_TRUE(qobject_cast<FrmShwCntMem *>(run.ui.forms.loaded(content)));
    EXPECT_NE(run.ui.forms.subWindow(content), nullptr);
}
