// Window behaviours a person meets, typed through the program as main starts it: Esc asks once before typed work
// is lost (Study Setup, Preferences, the interpolator, Life Table entry), a click ticks a cause, a wheel passing over a number box leaves it, Cancel stops an export of every table.
#include "DemoProgram.h"
#include "LifeTableEntryProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "demography/frmInterpolate.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/LifeTableForms.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "setup/frmVORNSetup.h"
#include "study/DEFINESTUDY1.h"
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <functional>

using namespace vorn;

namespace {

// The fragment both matches the queued answers to the question and counts how often it was asked,
// so every window tested with escAsksOnceThenCloses has to use these words in its question.
const QString kLose = QStringLiteral("lose them");

// Counts over everything the prompter has recorded so far, so a caller takes the count before and
// after a step and compares the difference.
int questionsAsked(const ui::ScriptedPrompter &p)
{
    int n = 0;
    for (const QString &t : p.texts())
        n += t.contains(kLose) ? 1 : 0;
    return n;
}

// With work typed into window: Esc asks; No keeps the window and the work (kept() says so), Yes closes it. Esc
// goes to the control that has the focus, as a person's key does.
void escAsksOnceThenCloses(ui::ScriptedPrompter &prompter, QWidget *window, const std::function<bool()> &kept)
{
    // Taken at entry because one program run may call this more than once: in the Study Setup test
    // the second call starts from 2, not 0.
    const int before = questionsAsked(prompter);
    // The answer is queued before the key is pressed, so that it is waiting when the question
    // comes up.
    prompter.answerMsg(ui::vbNo, kLose);
    typing::press(Qt::Key_Escape);
    typing::settle();
    // A failed ASSERT leaves this helper only, and the calling test goes on. It stands before
    // kept(), which reads the window's own controls and so needs the window still there.
    ASSERT_TRUE(window->isVisible()) << "No closed the window";
    EXPECT_TRUE(kept()) << "No dropped the typed work";
    EXPECT_EQ(questionsAsked(prompter), before + 1);
    // Closing may delete the window or only hide it. The QPointer turns null on deletion, so the
    // check below never touches a dead widget and accepts either outcome.
    const QPointer<QWidget> alive(window);
    prompter.answerMsg(ui::vbYes, kLose);
    typing::press(Qt::Key_Escape);
    typing::settle();
    EXPECT_TRUE(!alive || !alive->isVisible()) << "Yes kept the window";
    // One question for the No and one for the Yes. A window that asked again while closing, for
    // instance from its close event, would push the count past 2.
    EXPECT_EQ(questionsAsked(prompter), before + 2) << "asked once per Esc";
}

} // namespace

// Opens the same modal window three times in one run. Each time the hook is set before the menu
// item is triggered, and does the typing while the window is open. An ASSERT inside a hook ends
// that hook, not the test.
TYPED_WINDOW_TEST(WindowRulesTyping, StudySetupAsksBeforeATypedStudyOrTypedAgesAreLost, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QString form = QString::fromLatin1(formname::DEFINESTUDY1);

    // A new study typed on the study tab.
    run.ui.forms.setModalHook(form, [&](QWidget *win) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(s, nullptr);
        typing::settle();
        typing::click(s->OPTDEFNSTD);
        typing::click(s->txtstdid);
        typing::typeText(QStringLiteral("NZ"));
        typing::press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), s->txtryear) << "Tab after the id goes to the year";
        // If Tab went elsewhere the failure is already noted. The click puts the focus right so
        // that the year is still typed into its own box and the rest of the test stays meaningful.
        if (QApplication::focusWidget() != s->txtryear)
            typing::click(s->txtryear);
        typing::typeText(QStringLiteral("2022"));
        typing::retype(s->txtstdtitle, QStringLiteral("New zone"));
        escAsksOnceThenCloses(run.ui.prompter, s, [&] { return s->txtstdid->text() == "NZ"; });
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    // Answering Yes must really drop the study: the window is gone, and no row with the typed id
    // may have reached the table on the way out.
    EXPECT_EQ(run.state.db.dbMain.openRecordset(QStringLiteral("SELECT COUNT(*) FROM _DctBDS WHERE BDSId = 'NZ'"))
                  .value(0)
                  .toInt(),
              0);

    // An age group typed on the age-group tab.
    run.ui.forms.setModalHook(form, [&](QWidget *win) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(s, nullptr);
        typing::settle();
        s->SSTabDstudy->setCurrentIndex(1);
        typing::settle();
        // Both answers are queued before the click on Optdfnage, and each is tied to its question
        // by a piece of the text.
        run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("age definitions already exists"))
            .answerMsg(ui::vbOK, QStringLiteral("redefine it"));
        typing::click(s->Optdfnage);
        grid::FlexGrid &ages = *s->Rptgrid3;
        // One typed cell is enough to count as work. The same cell is read back from the grid's
        // model after the No.
        typing::typeCell(ages, 1, 0, QStringLiteral("0"));
        escAsksOnceThenCloses(run.ui.prompter, s, [&] { return ages.model().textMatrix(1, 0) == "0"; });
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));

    // Nothing typed: Esc closes at once.
    run.ui.forms.setModalHook(form, [&](QWidget *win) {
        typing::settle();
        // With the focus on the window itself Esc does not pass through an edit box or grid first,
        // so this tests the window's own answer to the key.
        win->setFocus();
        EXPECT_TRUE(typing::escapeCloses(win));
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    // Two questions for the typed study and two for the typed age group. The third opening, with
    // nothing typed, must add none.
    EXPECT_EQ(questionsAsked(run.ui.prompter), 4);
    run.ui.prompter.expectNoUnexpected();
}

TYPED_WINDOW_TEST(WindowRulesTyping, StudySetupTicksACauseOnASingleClick, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    db::Database &db = run.state.db.dbMain;
    // The first cause in rowid order is taken to be the one the table view shows in its first row,
    // which is the row clicked below.
    const QString cause
        = db.openRecordset(QStringLiteral("SELECT CobCd FROM _DctBDM ORDER BY rowid")).value(0).toString();
    // Reads the tick from the database and not from the view, so a click counts only once it has
    // been stored.
    auto tick = [&] {
        return db.openRecordset(QStringLiteral("SELECT DEMO FROM _DctBDM WHERE CobCd = ?"), {vb::Variant(cause)})
            .value(0)
            .toBool();
    };
    // The checks compare with this starting value, so the test does not depend on whether the
    // cause starts out ticked.
    const bool before = tick();
    run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *win) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(s, nullptr);
        s->SSTabDstudy->setCurrentIndex(3);
        typing::settle();
        QTableView *causes = s->DbGridCauseGrps;
        // visualRect gives viewport coordinates, which is why the clicks go to the viewport and
        // not to the table view itself.
        const QPoint at = causes->visualRect(causes->model()->index(0, 2)).center();
        QTest::mouseClick(causes->viewport(), Qt::LeftButton, {}, at);
        typing::settle();
        EXPECT_NE(tick(), before) << "a single click on the tick did not tick it";
        QTest::mouseClick(causes->viewport(), Qt::LeftButton, {}, at);
        typing::settle();
        EXPECT_EQ(tick(), before) << "a second click takes the tick off again";
        // A double-click toggles once and applies.
        QTest::mouseClick(causes->viewport(), Qt::LeftButton, {}, at);
        // The tick stood at its starting value before this pair of clicks, so ending on the other
        // value shows an odd number of toggles. Had the click and the double-click each toggled
        // it, the tick would be back where it began.
        QTest::mouseDClick(causes->viewport(), Qt::LeftButton, {}, at);
        typing::settle();
        EXPECT_NE(tick(), before);
        // Esc is pressed from the table, as after a person's click. No answer is queued, so a
        // question here would show up in expectNoUnexpected.
        causes->setFocus();
        EXPECT_TRUE(typing::escapeCloses(s));
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    run.ui.prompter.expectNoUnexpected();
}

TYPED_WINDOW_TEST(WindowRulesTyping, PreferencesAsksBeforeEditsAreLostAndAPassingWheelChangesNothing, "Preferences")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const QString stp = QDir(folder.path).filePath(QStringLiteral("Vorn.stp"));
    // The whole settings file is kept as bytes, so that any write during the test shows, not just
    // one to the edited setting.
    const QByteArray before = vorntest::readFileBytes(stp);
    run.ui.forms.setModalHook(QString::fromLatin1(formname::frmVORNSetup), [&](QWidget *win) {
        auto *p = qobject_cast<frmVORNSetup *>(win);
        ASSERT_NE(p, nullptr);
        p->SSTab1->setCurrentIndex(0);
        typing::settle();
        // The wheel turned over the sample percentage while the focus is elsewhere: no change.
        QSpinBox *pct = p->txtSampPct;
        const int was = pct->value();
        // The focus goes to another box first, because the rule concerns a wheel turning over a
        // number box the person is not editing.
        typing::click(p->txtBussy);
        const QPoint at = pct->rect().center();
        // An angle delta of 120 is one notch of an ordinary wheel (eighths of a degree, so 15
        // degrees), enough to step a spin box that accepts it.
        QWheelEvent wheel(QPointF(at), QPointF(pct->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pct, &wheel);
        typing::settle();
        EXPECT_EQ(pct->value(), was) << "a passing wheel changed the sample percentage";
        // The wheel must not hand the box the focus either, or the next notch would arrive at a
        // focused box and change it.
        EXPECT_NE(QApplication::focusWidget(), pct);

        typing::retype(p->txtBussy, QStringLiteral("other.wav"));
        escAsksOnceThenCloses(run.ui.prompter, p, [&] { return p->txtBussy->text() == "other.wav"; });
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Preferences")}));
    EXPECT_EQ(vorntest::readFileBytes(stp), before) << "the dropped edit was written";
    run.ui.prompter.expectNoUnexpected();
}

TYPED_WINDOW_TEST(WindowRulesTyping, InterpolatorAsksBeforeTypedFiguresAreLost, "Interpolator")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("Interpolator")}));
    auto *ip = typing::openWindow<frmInterpolate>(QStringLiteral("frmInterpolate"));
    ASSERT_NE(ip, nullptr);
    // The button asks for the upper age in an input box, so the reply must be queued before the
    // click.
    run.ui.prompter.answerInput(QStringLiteral("80"), QStringLiteral("Enter the Upper Age limit"));
    typing::click(typing::buttonNamed(ip, QStringLiteral("Enter upper Age Limit")));
    grid::FlexGrid &source = ip->sourceGrid();
    typing::typeCell(source, 1, 1, QStringLiteral("1200"));
    escAsksOnceThenCloses(run.ui.prompter, ip, [&] { return source.model().textMatrix(1, 1) == "1200"; });
    run.ui.prompter.expectNoUnexpected();
}

TYPED_WINDOW_TEST(WindowRulesTyping, LifeTableEntryAsksBeforeTypedRatesAreLost, "Life Table Entry")
{
    lifetabletyping::EntryProgram p;
    shelltest::ShellRun &run = p.run;
    FrmLifeTableEntry *e = p.entry;
    ASSERT_NE(e, nullptr);
    // The age groups have to be generated first: they give the grid the rows that the rate is
    // typed into.
    typing::click(e->cmdGenAgeGrps);
    grid::FlexGrid &g = *e->datas;
    ASSERT_GE(g.model().rows(), 3);
    typing::typeCell(g, 1, 1, QStringLiteral("0.031"));
    escAsksOnceThenCloses(run.ui.prompter, e, [&] { return g.model().textMatrix(1, 1) == "0.031"; });
    run.ui.prompter.expectNoUnexpected();
}

TEST(WindowRulesTyping, CancelInTheFirstSaveAsStopsTheExportOfAllStudyData)
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    // A single Cancel is queued for the first file dialog.
    run.ui.prompter.cancelFile();
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("Study Data"),
                                     QStringLiteral("All Study Data")}));
    int dialogs = 0;
    for (const auto &b : run.ui.prompter.boxes())
        dialogs += b.kind == ui::ScriptedPrompter::Kind::SaveFile ? 1 : 0;
    // Exactly one: none would mean the export never asked for a file, and more would mean it went
    // on to the next table after the Cancel.
    EXPECT_EQ(dialogs, 1) << "one Cancel ends the export: " << run.ui.prompter.texts().join(" | ").toStdString();
}

// Document windows opened one after another (the area cascades each new one further down) stay inside the document
// area, their buttons in view.
TEST(WindowRulesTyping, DocumentWindowsOpenInsideTheDocumentArea)
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    // The window is cut to what the screen has free. On a screen of 800 by 600 starting at 0,0 the
    // rectangle from 20,20 shrinks from 900 by 640 to 780 by 580.
    w->setGeometry(QRect(QPoint(20, 20), QSize(900, 640)).intersected(w->screen()->availableGeometry()));
    typing::settle();
    const QList<QStringList> leaves = {
        {QStringLiteral("Tools"), QStringLiteral("Interpolator")},
        {QStringLiteral("Tools"), QStringLiteral("YLL Calculator")},
        {QStringLiteral("Tools"), QStringLiteral("Find Age at Death in an Open Interval")},
        {QStringLiteral("Tools"), QStringLiteral("Population Pyramid")},
    };
    // The windows stay open from one pass to the next, so each new one is placed with the earlier
    // ones already in the area.
    for (const QStringList &leaf : leaves) {
        ASSERT_TRUE(typing::trigger(*w, leaf)) << leaf.join(" > ").toStdString();
        typing::settle();
        QMdiArea *area = run.ui.forms.mdiArea();
        ASSERT_NE(area, nullptr);
        QMdiSubWindow *sub = area->activeSubWindow();
        ASSERT_NE(sub, nullptr) << leaf.join(" > ").toStdString();
        // A subwindow's geometry is relative to the viewport it lies in, so it is compared with
        // the viewport's own rectangle, which starts at 0,0.
        const QRect room = area->viewport()->rect();
        EXPECT_TRUE(room.contains(sub->geometry()))
            << leaf.join(" > ").toStdString() << " at " << sub->x() << "," << sub->y() << " " << sub->width() << "x"
            << sub->height() << " in " << room.width() << "x" << room.height();
    }
    run.ui.prompter.setReportUnusedAnswers(false);
}
