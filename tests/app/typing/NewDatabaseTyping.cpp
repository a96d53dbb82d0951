// A new database made by File > New and its first study typed into Study Setup, as a new user makes them: the
// window File > New opens is typed through by Tab, applied, and left with Esc.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "study/DEFINESTUDY1.h"
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace vorn;

namespace {

void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    typing::settle();
}

// An age-group set typed into a grid from its first cell: each age, Enter down the column.
void typeAges(grid::FlexGrid &g, const QStringList &ages)
{
    typing::clickCell(g, 1, 0);
    for (qsizetype i = 0; i < ages.size(); ++i) {
        typing::typeText(ages[i]);
        typing::press(Qt::Key_Return);
    }
}

// The program started on the demo folder, File > New answered with a fresh database file; the Study Setup File >
// New opens, or null.
DEFINESTUDY1 *fileNew(shelltest::ShellRun &run, FRMMAINMENU &w, const QString &fresh)
{
    run.ui.prompter.answerFile(fresh);
    if (!typing::trigger(w, {QStringLiteral("File"), QStringLiteral("New")}))
        return nullptr;
    typing::settle();
    return qobject_cast<DEFINESTUDY1 *>(run.ui.forms.loaded(QString::fromLatin1(formname::DEFINESTUDY1)));
}

} // namespace

// The first study of a new database typed by Tab and applied, then its age groups and scheme: the complete study
// closes the window. Study > Setup then defines a second study, marked current by Space and applied; Esc after
// that Apply closes the window without asking.
TYPED_WINDOW_TEST(NewDatabaseTyping, EscAfterApplyingAStudyInANewDatabaseCloses, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ui::ScriptedPrompter &prompts = run.ui.prompter;
    prompts.setReportUnusedAnswers(false);
    DEFINESTUDY1 *s = fileNew(run, *w, QDir(folder.path).filePath(QStringLiteral("fresh.mdb")));
    ASSERT_NE(s, nullptr) << "File > New opens Study Setup";
    ASSERT_TRUE(s->isVisible());
    const QPointer<QWidget> first(s);

    typing::click(s->OPTDEFNSTD);
    typing::press(Qt::Key_Tab);
    typing::typeText(QStringLiteral("NEW1"));
    typing::press(Qt::Key_Tab);
    typing::typeText(QStringLiteral("2010"));
    typing::press(Qt::Key_Tab);
    typing::typeText(QStringLiteral("First of a new file"));
    prompts.answerMsg(ui::vbOK, QString()).answerMsg(ui::vbOK, QString()).answerMsg(ui::vbOK, QString());
    typing::click(s->cmdApply);
    typing::settle();
    ASSERT_TRUE(first && first->isVisible());
    prompts.reset();

    // The age groups: each set typed, Apply; leaving the tab asks nothing more once applied.
    clickTab(s->SSTabDstudy, 1);
    typeAges(*s->rptgrid, {"0", "5", "15"});
    typeAges(*s->Rptgrid2, {"0", "5", "15"});
    typeAges(*s->Rptgrid3, {"0", "5", "10", "15", "20", "25"});
    prompts.answerMsg(ui::vbOK, QString()).answerMsg(ui::vbOK, QString());
    typing::click(s->cmdApply);
    typing::settle();
    ASSERT_TRUE(first && first->isVisible()) << prompts.texts().join(" | ").toStdString();

    // The scheme: its id and level names typed by Tab, Apply completes the study and closes the window.
    clickTab(s->SSTabDstudy, 2);
    typing::click(s->Txtpagsch);
    typing::typeText(QStringLiteral("RG1"));
    typing::retype(s->txtbpu, QStringLiteral("District"));
    typing::retype(s->tXTPAG1, QStringLiteral("Province"));
    typing::retype(s->TXTPAG2, QStringLiteral("Country"));
    prompts.answerMsg(ui::vbOK, QString()).answerMsg(ui::vbOK, QString()).answerMsg(ui::vbOK, QString());
    typing::click(s->cmdApply);
    typing::settle();
    ASSERT_TRUE(!first || !first->isVisible()) << prompts.texts().join(" | ").toStdString();
    ASSERT_FALSE(run.state.db.bNewDB);
    prompts.reset();

    // Study > Setup on the new file: a second study defined, marked current with Space, applied, then Esc.
    bool ran = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *win) {
        auto *d = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(d, nullptr);
        ran = true;
        typing::settle();
        typing::click(d->OPTDEFNSTD);
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("NEW2"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("2011"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("Second of a new file"));
        typing::press(Qt::Key_Tab);
        typing::press(Qt::Key_Space);
        EXPECT_TRUE(d->chkcurstud->isChecked());
        prompts.answerMsg(ui::vbOK).answerMsg(ui::vbOK);
        typing::click(d->cmdApply);
        typing::settle();
        const QStringList applied = prompts.texts();
        prompts.reset();
        // Leaving the age and scheme tabs asks "Apply Changes": Yes, and what that Apply says is answered.
        prompts.answerMsg(ui::vbYes, QStringLiteral("Apply Changes"))
            .answerMsg(ui::vbOK, QStringLiteral("Please enter Age sex group definitions"))
            .answerMsg(ui::vbYes, QStringLiteral("Apply Changes"))
            .answerMsg(ui::vbOK, QStringLiteral("PAGSch is blank"));
        clickTab(d->SSTabDstudy, 1);
        clickTab(d->SSTabDstudy, 2);
        clickTab(d->SSTabDstudy, 3);
        clickTab(d->SSTabDstudy, 0);
        prompts.expectNoUnexpected();
        prompts.reset();
        const QPointer<QWidget> window(d);
        prompts.answerMsg(ui::vbYes, QString());
        typing::press(Qt::Key_Escape);
        typing::settle();
        EXPECT_EQ(prompts.texts().join(" | "), "")
            << "Esc asked after Apply (" << applied.join(" | ").toStdString() << ")";
        EXPECT_TRUE(!window || !window->isVisible()) << "Esc (and its Yes) left the window open";
        if (window && window->isVisible())
            window->hide();
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    EXPECT_TRUE(ran);
}

// The first study of a new database typed by Tab and applied, its age groups and scheme not yet given: Esc asks
// only the window's own question about the missing minimum, whose No abandons the new file and closes.
TYPED_WINDOW_TEST(NewDatabaseTyping, EscAfterTheFirstApplyAsksOnlyAboutTheMinimum, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ui::ScriptedPrompter &prompts = run.ui.prompter;
    prompts.setReportUnusedAnswers(false);
    DEFINESTUDY1 *s = fileNew(run, *w, QDir(folder.path).filePath(QStringLiteral("fresh.mdb")));
    ASSERT_NE(s, nullptr) << "File > New opens Study Setup";
    const QPointer<QWidget> window(s);
    typing::click(s->OPTDEFNSTD);
    typing::press(Qt::Key_Tab);
    typing::typeText(QStringLiteral("NEW1"));
    typing::press(Qt::Key_Tab);
    typing::typeText(QStringLiteral("2010"));
    typing::press(Qt::Key_Tab);
    typing::typeText(QStringLiteral("First of a new file"));
    prompts.answerMsg(ui::vbOK).answerMsg(ui::vbOK).answerMsg(ui::vbOK);
    typing::click(s->cmdApply);
    typing::settle();
    ASSERT_TRUE(window && window->isVisible());
    prompts.reset();
    prompts.answerMsg(ui::vbNo, QStringLiteral("minimum parameters"));
    typing::press(Qt::Key_Escape);
    typing::settle();
    EXPECT_EQ(prompts.texts().size(), 1) << prompts.texts().join(" | ").toStdString();
    prompts.expectNoUnexpected();
    EXPECT_TRUE(!window || !window->isVisible()) << "No to the minimum question left the window open";
}
