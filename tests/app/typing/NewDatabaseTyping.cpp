// A new database made by File > New and its first study typed into Study Setup, as a new user makes them: the
// window File > New opens is typed through by Tab, applied, and left with Esc.
#include "DemoProgram.h"
#include "InputsTyping.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "study/DEFINESTUDY1.h"
#include <QCheckBox>
#include <functional>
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

// An age-group set typed into a grid from its first cell: each age, Enter down the column.
void typeAges(grid::FlexGrid &g, const QStringList &ages)
{
    typing::clickCell(g, 1, 0);
    for (qsizetype i = 0; i < ages.size(); ++i) {
        typing::typeText(ages[i]);
        typing::press(Qt::Key_Return);
    }
}

// The program started on the demo folder, File > New answered with a fresh database file; s is the Study Setup
// File > New opens, or null.
struct NewFileRun {
    demotest::DemoFolder folder;
    shelltest::ShellRun run{folder.path};
    FRMMAINMENU *w = run.start();
    DEFINESTUDY1 *s = nullptr;
    ui::ScriptedPrompter &prompts = run.ui.prompter;

    NewFileRun()
    {
        prompts.setReportUnusedAnswers(false);
        if (!w)
            return;
        prompts.answerFile(QDir(folder.path).filePath(QStringLiteral("fresh.mdb")));
        if (!typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("New")}))
            return;
        typing::settle();
        s = qobject_cast<DEFINESTUDY1 *>(run.ui.forms.loaded(QString::fromLatin1(formname::DEFINESTUDY1)));
    }
};

// "Define new Study" clicked, then its id, year and title typed with Tab from one to the next.
void typeNewStudy(DEFINESTUDY1 &s, const QString &id, const QString &year, const QString &title)
{
    typing::click(s.OPTDEFNSTD);
    typing::press(Qt::Key_Tab);
    typing::typeText(id);
    typing::press(Qt::Key_Tab);
    typing::typeText(year);
    typing::press(Qt::Key_Tab);
    typing::typeText(title);
}

// The three age-group sets typed, each down its grid.
void typeAgeGroups(DEFINESTUDY1 &s)
{
    typeAges(*s.rptgrid, {"0", "5", "15"});
    typeAges(*s.Rptgrid2, {"0", "5", "15"});
    typeAges(*s.Rptgrid3, {"0", "5", "10", "15", "20", "25"});
}

// A new scheme's id typed, then its level names typed over.
void typeScheme(DEFINESTUDY1 &s, const QString &id, const QStringList &levels)
{
    typing::click(s.Txtpagsch);
    typing::typeText(id);
    typing::retype(s.txtbpu, levels.value(0));
    typing::retype(s.tXTPAG1, levels.value(1));
    typing::retype(s.TXTPAG2, levels.value(2));
}

// The first study of the new file typed by Tab and applied, then its age groups and scheme, each applied: the
// complete study closes the window File > New opened.
void completeFirstStudy(NewFileRun &r)
{
    DEFINESTUDY1 &s = *r.s;
    const QPointer<QWidget> first(&s);
    typeNewStudy(s, QStringLiteral("NEW1"), QStringLiteral("2010"), QStringLiteral("First of a new file"));
    r.prompts.answerMsg(ui::vbOK).answerMsg(ui::vbOK).answerMsg(ui::vbOK);
    typing::click(s.cmdApply);
    typing::settle();
    EXPECT_TRUE(first && first->isVisible());
    inputstyping::clickTab(s.SSTabDstudy, 1);
    typeAgeGroups(s);
    r.prompts.answerMsg(ui::vbOK).answerMsg(ui::vbOK);
    typing::click(s.cmdApply);
    typing::settle();
    EXPECT_TRUE(first && first->isVisible()) << r.prompts.texts().join(" | ").toStdString();
    inputstyping::clickTab(s.SSTabDstudy, 2);
    typeScheme(s, QStringLiteral("RG1"), {"District", "Province", "Country"});
    r.prompts.answerMsg(ui::vbOK).answerMsg(ui::vbOK).answerMsg(ui::vbOK);
    typing::click(s.cmdApply);
    typing::settle();
    EXPECT_TRUE(!first || !first->isVisible()) << r.prompts.texts().join(" | ").toStdString();
    r.prompts.reset();
}

// A second study defined in Study Setup: id, year and title typed by Tab, Tab to the mark, Space ticks it, Apply.
void applySecondStudy(DEFINESTUDY1 &d, ui::ScriptedPrompter &prompts)
{
    typeNewStudy(d, QStringLiteral("NEW2"), QStringLiteral("2011"), QStringLiteral("Second of a new file"));
    typing::press(Qt::Key_Tab);
    typing::press(Qt::Key_Space);
    EXPECT_TRUE(d.chkcurstud->isChecked());
    prompts.answerMsg(ui::vbOK).answerMsg(ui::vbOK);
    typing::click(d.cmdApply);
    typing::settle();
}

// Study > Setup on the new file once its first study is complete; steps run in the window while it is shown
// modally, a second study applied in it first.
void secondStudySetup(NewFileRun &r, const std::function<void(DEFINESTUDY1 &)> &steps)
{
    completeFirstStudy(r);
    ASSERT_FALSE(r.run.state.db.bNewDB);
    bool ran = false;
    r.run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *win) {
        auto *d = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(d, nullptr);
        ran = true;
        typing::settle();
        applySecondStudy(*d, r.prompts);
        steps(*d);
    });
    ASSERT_TRUE(typing::trigger(*r.w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    EXPECT_TRUE(ran);
}

// Esc with no edit open, after what applied said: the window closes and asks nothing.
void escClosesWithoutAsking(DEFINESTUDY1 &d, ui::ScriptedPrompter &prompts, const QStringList &applied)
{
    prompts.reset();
    const QPointer<QWidget> window(&d);
    prompts.answerMsg(ui::vbYes);
    typing::press(Qt::Key_Escape);
    typing::settle();
    EXPECT_EQ(prompts.texts().join(" | "), "") << "Esc asked after Apply (" << applied.join(" | ").toStdString() << ")";
    EXPECT_TRUE(!window || !window->isVisible()) << "Esc (and its Yes) left the window open";
    if (window && window->isVisible())
        window->hide();
}

} // namespace

// The first study of a new database typed by Tab and applied, then its age groups and scheme: the complete study
// closes the window. Study > Setup then defines a second study, marked current by Space and applied; Esc after
// that Apply closes the window without asking.
TYPED_WINDOW_TEST(NewDatabaseTyping, EscAfterApplyingAStudyInANewDatabaseCloses, "Study Setup")
{
    NewFileRun r;
    ASSERT_NE(r.w, nullptr);
    ASSERT_NE(r.s, nullptr) << "File > New opens Study Setup";
    ui::ScriptedPrompter &prompts = r.prompts;
    secondStudySetup(r, [&](DEFINESTUDY1 &d) {
        const QStringList applied = prompts.texts();
        prompts.reset();
        // Leaving the age and scheme tabs asks "Apply Changes": Yes, and what that Apply says is answered.
        prompts.answerMsg(ui::vbYes, QStringLiteral("Apply Changes"))
            .answerMsg(ui::vbOK, QStringLiteral("Please enter Age sex group definitions"))
            .answerMsg(ui::vbYes, QStringLiteral("Apply Changes"))
            .answerMsg(ui::vbOK, QStringLiteral("PAGSch is blank"));
        inputstyping::clickTab(d.SSTabDstudy, 1);
        inputstyping::clickTab(d.SSTabDstudy, 2);
        inputstyping::clickTab(d.SSTabDstudy, 3);
        inputstyping::clickTab(d.SSTabDstudy, 0);
        prompts.expectNoUnexpected();
        escClosesWithoutAsking(d, prompts, applied);
    });
}

// The first study of a new database typed by Tab and applied, its age groups and scheme not yet given: Esc asks
// only the window's own question about the missing minimum, whose No abandons the new file and closes.
TYPED_WINDOW_TEST(NewDatabaseTyping, EscAfterTheFirstApplyAsksOnlyAboutTheMinimum, "Study Setup")
{
    NewFileRun r;
    ASSERT_NE(r.w, nullptr);
    ASSERT_NE(r.s, nullptr) << "File > New opens Study Setup";
    DEFINESTUDY1 *s = r.s;
    ui::ScriptedPrompter &prompts = r.prompts;
    const QPointer<QWidget> window(s);
    typeNewStudy(*s, QStringLiteral("NEW1"), QStringLiteral("2010"), QStringLiteral("First of a new file"));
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

// A second study of a new database given its age groups and scheme as the window asks, each applied; Esc then
// closes the window without asking.
TYPED_WINDOW_TEST(NewDatabaseTyping, EscAfterApplyingEveryTabOfASecondStudyCloses, "Study Setup")
{
    NewFileRun r;
    ASSERT_NE(r.s, nullptr) << "File > New opens Study Setup";
    ui::ScriptedPrompter &prompts = r.prompts;
    secondStudySetup(r, [&](DEFINESTUDY1 &d) {
        inputstyping::clickTab(d.SSTabDstudy, 1);
        typeAgeGroups(d);
        prompts.answerMsg(ui::vbOK).answerMsg(ui::vbOK);
        typing::click(d.cmdApply);
        typing::settle();
        prompts.answerMsg(ui::vbYes).answerMsg(ui::vbOK).answerMsg(ui::vbOK);
        inputstyping::clickTab(d.SSTabDstudy, 2);
        typing::click(d.OptPOPDN);
        typeScheme(d, QStringLiteral("RG2"), {"Ward", "Region", "Nation"});
        prompts.answerMsg(ui::vbOK).answerMsg(ui::vbOK);
        typing::click(d.cmdApply);
        typing::settle();
        const QStringList applied = prompts.texts();
        EXPECT_TRUE(!applied.isEmpty() && applied.last().contains("is stored with the level names Ward"))
            << applied.join(" | ").toStdString();
        escClosesWithoutAsking(d, prompts, applied);
    });
}
