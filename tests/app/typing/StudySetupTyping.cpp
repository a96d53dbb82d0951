// Study Setup typed through, opened modally from Study > Setup on the demo study: the level names of the
// aggregation scheme typed over with Backspace and Tab, Apply; a cause's tick toggled by a double-click; keys
// typed into the sequela list that must not move it; Esc closing the window. Then what is stored.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "GridTextCheck.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "study/DEFINESTUDY1.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/UiServices.h"
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <utility>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace vorn;

namespace {

QString stored(db::Database &db, const QString &sql)
{
    db::Recordset rs = db.openRecordset(sql);
    return rs.eof() ? QStringLiteral("<none>") : rs.value(0).toString();
}

} // namespace

TYPED_WINDOW_TEST(StudySetupTyping, RenamesTheLevelsTogglesACauseAndKeepsTheSequelaList, "Study Setup")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    db::Database &db = run.state.db.dbMain;
    const QString firstCause = stored(db, QStringLiteral("SELECT CobCd FROM _DctBDM ORDER BY rowid"));
    const QString tickBefore = stored(db,
                                      QStringLiteral("SELECT DEMO FROM _DctBDM WHERE CobCd = '%1'").arg(firstCause));
    bool ran = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *win) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(s, nullptr);
        ran = true;
        typing::settle();
        // The built-in DAP grid shows its sets whole: every column and every row, no text cut.
        EXPECT_EQ(vorntest::cutTexts(*s->flexBuiltInDAP), "");
        const grid::FlexGridModel &dap = s->flexBuiltInDAP->model();
        EXPECT_TRUE(s->flexBuiltInDAP->cellRect(dap.rows() - 1, 0).bottom() <= s->flexBuiltInDAP->viewport()->height())
            << "every built-in DAP set is in view";

        // The scheme tab: the level names typed over, Tab from one box to the next, Apply.
        s->SSTabDstudy->setCurrentIndex(2);
        typing::settle();
        typing::retype(s->txtbpu, QStringLiteral("Wardx"));
        typing::press(Qt::Key_Backspace);
        EXPECT_EQ(s->txtbpu->text(), "Ward");
        typing::press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), s->txtbpu) << "Tab moves on";
        typing::retype(s->tXTPAG1, QStringLiteral("County"));
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("is stored with the level names Ward, County"));
        typing::click(s->cmdApply);

        // The causes tab: a double-click on the first cause's tick toggles it.
        s->SSTabDstudy->setCurrentIndex(3);
        typing::settle();
        QTableView *causes = s->DbGridCauseGrps;
        const QModelIndex tick = causes->model()->index(0, 2);
        const QPoint at = causes->visualRect(tick).center();
        QTest::mouseClick(causes->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(causes->viewport(), Qt::LeftButton, {}, at);
        typing::settle();

        // The sequela tab: keys typed into the closed list are discarded.
        s->SSTabDstudy->setCurrentIndex(4);
        typing::settle();
        if (s->LstSqlacd->count() > 1) {
            const QString shown = s->txtsqla->text();
            const int index = s->LstSqlacd->currentIndex();
            s->LstSqlacd->setFocus();
            typing::typeText(QStringLiteral("zq"));
            typing::press(Qt::Key_Down);
            typing::press(Qt::Key_End);
            EXPECT_EQ(s->LstSqlacd->currentIndex(), index) << "a typed key moved the sequela list";
            EXPECT_EQ(s->txtsqla->text(), shown);
        } else {
            ADD_FAILURE() << "the demo study has sequelae to list";
        }

        // Esc with no edit open closes the window (which may delete itself as it closes).
        const QPointer<QWidget> window(s);
        typing::press(Qt::Key_Escape);
        EXPECT_TRUE(!window || !window->isVisible());
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    EXPECT_TRUE(ran);
    run.ui.prompter.expectNoUnexpected();

    EXPECT_EQ(stored(db, QStringLiteral("SELECT BPU FROM _DfnBPUPAGDscrptrs d JOIN _DctBDS s ON s.PAGSch = d.PAGSch "
                                        "WHERE s.BDSId = 'DEMO'")),
              "Ward");
    EXPECT_EQ(stored(db, QStringLiteral("SELECT PAG1 FROM _DfnBPUPAGDscrptrs d JOIN _DctBDS s ON s.PAGSch = d.PAGSch "
                                        "WHERE s.BDSId = 'DEMO'")),
              "County");
    EXPECT_NE(stored(db, QStringLiteral("SELECT DEMO FROM _DctBDM WHERE CobCd = '%1'").arg(firstCause)), tickBefore)
        << "the double-click toggled the stored tick of " << firstCause.toStdString();
}

namespace {

// Study > Setup opened on the demo study, the steps run in the window while it is shown modally.
void typeStudySetup(const std::function<void(DEFINESTUDY1 *, shelltest::ShellRun &)> &steps)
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
        steps(s, run);
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    EXPECT_TRUE(ran);
}

} // namespace

// A new study filled by Tab alone, as a person fills it: down the left column's fields (id, year, title, the
// mark), then the grids, then the buttons; each field takes what is typed into it.
TYPED_WINDOW_TEST(StudySetupTyping, TabFillsANewStudyDownTheFieldsThenTheGrids, "Study Setup")
{
    typeStudySetup([&](DEFINESTUDY1 *s, shelltest::ShellRun &run) {
        typing::click(s->OPTDEFNSTD);
        const auto tabTo = [](QWidget *expected, const char *what) {
            typing::press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), expected)
                << "Tab went to "
                << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing")
                << ", not to " << what;
        };
        tabTo(s->txtstdid, "the study id");
        typing::typeText(QStringLiteral("NEWS"));
        tabTo(s->txtryear, "the reference year");
        typing::typeText(QStringLiteral("2005"));
        tabTo(s->txtstdtitle, "the study title");
        typing::typeText(QStringLiteral("Typed by Tab"));
        tabTo(s->chkcurstud, "the mark as current");
        typing::press(Qt::Key_Space);
        tabTo(s->flexBuiltInDAP, "the built-in DAP grid");
        tabTo(s->flexAddlDAP, "the additional DAP grid");
        tabTo(s->cmdApply, "Apply");
        tabTo(s->cmdCancel, "Close");
        EXPECT_EQ(s->txtstdid->text(), "NEWS");
        EXPECT_EQ(s->txtryear->text(), "2005");
        EXPECT_EQ(s->txtstdtitle->text(), "Typed by Tab");
        EXPECT_TRUE(s->chkcurstud->isChecked());

        const QPointer<QWidget> window(s);
        run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("lose them"));
        typing::press(Qt::Key_Escape);
        EXPECT_TRUE(!window || !window->isVisible());
        run.ui.prompter.expectNoUnexpected();
    });
}

namespace {

// A real box, answered by a key once it shows: the window that owns it is kept, so the test sees who asked.
struct RealBoxes {
    ui::QtPrompter real;
    ui::Prompter *saved = nullptr;
    QStringList owners, texts;
    RealBoxes() : saved(std::exchange(ui::uiServices().prompter, &real)) {}
    ~RealBoxes() { ui::uiServices().prompter = saved; }
    // Each box shown from now on is answered with this key.
    void answerWith(Qt::Key key)
    {
        auto *poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            owners << (box->parentWidget() ? box->parentWidget()->window()->objectName() : QStringLiteral("<none>"));
            texts << box->text().simplified();
            QTest::keyClick(box, key);
        });
        poll->start();
        m_poll = poll;
    }
    QPointer<QTimer> m_poll;
    void stop() { delete m_poll; }
};

} // namespace

// Boxes shown by Study Setup, open and modal, as a person meets them: each belongs to the window and, once
// answered, the keys go back to the control that had them, so typing goes on without a click.
TYPED_WINDOW_TEST(StudySetupTyping, KeysComeBackToTheWindowAfterItsBoxes, "Study Setup")
{
    typeStudySetup([&](DEFINESTUDY1 *s, shelltest::ShellRun &) {
        RealBoxes boxes;
        boxes.answerWith(Qt::Key_Return);
        // A new study typed and applied: "Study ... is added" shows; the keys then stay in the window.
        typing::click(s->OPTDEFNSTD);
        typing::click(s->txtstdid);
        typing::typeText(QStringLiteral("KB"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("2005"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("Keys after a box"));
        typing::click(s->cmdApply);
        typing::settle();
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts.last().contains("is added")) << boxes.texts.join(" | ").toStdString();
        for (const QString &o : boxes.owners)
            EXPECT_EQ(o, s->objectName()) << "a box of Study Setup belongs to the main window";
        EXPECT_EQ(QApplication::activeWindow(), s) << "the window is active again after its box";
        EXPECT_EQ(QApplication::focusWidget(), s->cmdApply) << "the keys go back where they were";
        boxes.stop();
        const QPointer<QWidget> window(s);
        typing::press(Qt::Key_Escape);
        EXPECT_TRUE(!window || !window->isVisible()) << "Esc typed after the box reached the window";
        if (window && window->isVisible())
            window->hide();
    });
}

namespace {

void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    typing::settle();
}

// The pop-up menus shown from now on: their items kept, each closed with Esc.
struct PopUps {
    QList<QStringList> items;
    QList<QPoint> places;
    QTimer poll;
    PopUps()
    {
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            QStringList texts;
            for (QAction *a : menu->actions())
                texts << a->text();
            items << texts;
            places << menu->geometry().topLeft();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        poll.start(5);
    }
};

} // namespace

// The keyboard reaches what the mouse reaches: Space ticks the cause whose tick has the focus, Shift+F10 and the
// Menu key open a grid's pop-up menu under its cell, and the scheme tab's options answer their Alt keys there.
TYPED_WINDOW_TEST(StudySetupTyping, TheKeyboardTicksCausesOpensGridMenusAndChoosesOptions, "Study Setup")
{
    typeStudySetup([&](DEFINESTUDY1 *s, shelltest::ShellRun &run) {
        // Causes: the name of the first cause clicked, Right to its tick, Space.
        clickTab(s->SSTabDstudy, 3);
        QTableView *causes = s->DbGridCauseGrps;
        const QModelIndex name = causes->model()->index(0, 1), tick = causes->model()->index(0, 2);
        const QVariant before = tick.data(Qt::DisplayRole);
        QTest::mouseClick(causes->viewport(), Qt::LeftButton, {}, causes->visualRect(name).center());
        typing::press(Qt::Key_Right);
        ASSERT_EQ(causes->currentIndex(), tick);
        typing::press(Qt::Key_Space);
        EXPECT_NE(tick.data(Qt::DisplayRole), before) << "Space on the focused tick toggles it";
        typing::press(Qt::Key_Space);
        EXPECT_EQ(tick.data(Qt::DisplayRole), before);

        // Age groups: the PND grid's menu by Shift+F10 and by the Menu key, under the current cell.
        clickTab(s->SSTabDstudy, 1);
        grid::FlexGrid &pnd = *s->Rptgrid3;
        const int row = pnd.model().fixedRows(), col = pnd.model().fixedCols();
        ASSERT_LT(row, pnd.model().rows());
        ASSERT_LT(col, pnd.model().cols());
        typing::clickCell(pnd, row, col);
        PopUps menus;
        typing::press(Qt::Key_F10, Qt::ShiftModifier);
        typing::press(Qt::Key_Menu);
        ASSERT_EQ(menus.items.size(), 2) << "a pop-up menu for each key";
        EXPECT_FALSE(menus.items[0].isEmpty());
        EXPECT_EQ(menus.items[1], menus.items[0]);
        const QRect cell(pnd.viewport()->mapToGlobal(pnd.cellRect(row, col).topLeft()), pnd.cellRect(row, col).size());
        EXPECT_TRUE(cell.contains(menus.places[0])) << "the menu opens under the cell";
        menus.poll.stop();

        // The scheme tab: Alt+D is the page's "Define New Schema", not the first tab; Alt+E picks an existing one.
        run.ui.prompter.answerMsg(ui::vbNo, QStringLiteral("Apply Changes"));
        clickTab(s->SSTabDstudy, 2);
        typing::press(Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(s->SSTabDstudy->currentIndex(), 2) << "Alt+D went to another tab";
        EXPECT_TRUE(s->OptPOPDN->isChecked());
        typing::press(Qt::Key_E, Qt::AltModifier);
        // A button's Alt key clicks it once its pressed look has shown, later and by a timer: wait for the click.
        EXPECT_TRUE(QTest::qWaitFor([&] { return s->Option2->isChecked(); }, 30000))
            << run.ui.prompter.texts().join(" | ").toStdString();
        EXPECT_EQ(s->SSTabDstudy->currentIndex(), 2);
        s->hide();
    });
}

// A new study typed by Tab, marked current and applied, its other tabs then looked at: what Apply stored leaves
// nothing for Esc to ask about, so Esc closes the window at once.
TYPED_WINDOW_TEST(StudySetupTyping, EscAfterApplyingANewStudyClosesWithoutAsking, "Study Setup")
{
    typeStudySetup([&](DEFINESTUDY1 *s, shelltest::ShellRun &run) {
        ui::ScriptedPrompter &prompts = run.ui.prompter;
        typing::click(s->OPTDEFNSTD);
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("NEWA"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("2006"));
        typing::press(Qt::Key_Tab);
        typing::typeText(QStringLiteral("Applied then left"));
        typing::press(Qt::Key_Tab);
        typing::press(Qt::Key_Space);
        ASSERT_TRUE(s->chkcurstud->isChecked());
        prompts.answerMsg(ui::vbOK, QStringLiteral("no records defined in Population Aggregate"))
            .answerMsg(ui::vbOK, QStringLiteral("It is now the current study."));
        typing::click(s->cmdApply);
        typing::settle();
        // Leaving the age and scheme tabs asks "Apply Changes": Yes, and what that Apply says is answered.
        prompts.answerMsg(ui::vbYes, QStringLiteral("Apply Changes"))
            .answerMsg(ui::vbOK, QStringLiteral("Please enter Age sex group definitions"))
            .answerMsg(ui::vbYes, QStringLiteral("Apply Changes"))
            .answerMsg(ui::vbOK, QStringLiteral("PAGSch is blank"));
        clickTab(s->SSTabDstudy, 1);
        clickTab(s->SSTabDstudy, 2);
        clickTab(s->SSTabDstudy, 3);
        clickTab(s->SSTabDstudy, 0);
        prompts.expectNoUnexpected();
        EXPECT_EQ(prompts.pendingAnswers(), 0);
        const QPointer<QWidget> window(s);
        prompts.reset();
        typing::press(Qt::Key_Escape);
        EXPECT_EQ(prompts.texts().join(" | "), "") << "Esc asked after Apply";
        EXPECT_TRUE(!window || !window->isVisible());
        if (window && window->isVisible())
            window->hide();
    });
}
