// The key rules all windows share, on a small window of real widgets: Esc in a typed cell takes it back and only
// Esc with no edit open closes; Tab follows the controls' places, and through a grid's row where the grid asks for
// it; a combo that copies data picks on no navigation key; a number cell refuses a letter with a message naming it.
#include "GTestServices.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/NumberBox.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/TabOrder.h"
#include "util/ChoiceCombo.h"
#include "util/GridEdit.h"
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace vorn;
using vorn::grid::FlexGrid;
using vorn::grid::FlexGridModel;

namespace {

// Refused keys are shown through the installed prompter, as the windows show them.

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A window with a typed number grid (one heading row "Male", a fixed column of age groups) and, laid out above
// it in a grid layout, three boxes made in the reverse of their on-screen order.
struct Window {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QLineEdit *bottom = new QLineEdit(w.get());
    QLineEdit *middle = new QLineEdit(w.get());
    QLineEdit *top = new QLineEdit(w.get());
    FlexGrid *grid = new FlexGrid(w.get());
    Window()
    {
        top->setObjectName(QStringLiteral("top"));
        middle->setObjectName(QStringLiteral("middle"));
        bottom->setObjectName(QStringLiteral("bottom"));
        auto *l = new QGridLayout(w.get());
        l->addWidget(top, 0, 0);
        l->addWidget(middle, 1, 0);
        l->addWidget(bottom, 2, 0);
        l->addWidget(grid, 3, 0);
        FlexGridModel &m = grid->model();
        m.setRows(3);
        m.setCols(3);
        m.setFixedRows(1);
        m.setFixedCols(1);
        m.setTextMatrix(0, 1, QStringLiteral("Male"));
        m.setTextMatrix(0, 2, QStringLiteral("Female"));
        m.setTextMatrix(1, 0, QStringLiteral("0-4"));
        m.setTextMatrix(2, 0, QStringLiteral("5-9"));
        m.setTextMatrix(1, 1, QStringLiteral("12"));
        grid->declare(grid::GridContract::editable(grid::numberIn(0, 1e6)));
        ui::KeyPreview::closeOnEscape(w.get());
        ui::tabInScreenOrder(w.get());
        w->resize(400, 400);
        w->show();
        settle();
    }
    void clickCell(int row, int col)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
        settle();
    }
};

} // namespace

TEST(SharedKeyRules, EscTakesBackATypedCellAndClosesOnlyWithNoEditOpen)
{
    ui::GTestServices ui;
    Window win;
    QPointer<QWidget> w(win.w.get());
    const FlexGridModel &m = win.grid->model();
    int openings = 0, takenBack = 0;
    QObject::connect(win.grid, &FlexGrid::editOpened, [&] { ++openings; });
    QObject::connect(win.grid, &FlexGrid::editTakenBack, [&] { ++takenBack; });

    win.clickCell(1, 1);
    QTest::keyClicks(win.grid, QStringLiteral("34"));
    EXPECT_EQ(m.textMatrix(1, 1), "34"); // typing replaces
    EXPECT_TRUE(win.grid->hasOpenEdit());
    QTest::keyClick(win.grid, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(w && w->isVisible()) << "Esc in a typed cell closed the window";
    EXPECT_EQ(m.textMatrix(1, 1), "12");
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(takenBack, 1);

    // Typed and entered, the cell is no edit any more: Esc closes.
    win.clickCell(2, 2);
    QTest::keyClicks(win.grid, QStringLiteral("5"));
    QTest::keyClick(win.grid, Qt::Key_Return);
    EXPECT_FALSE(win.grid->hasOpenEdit());
    QTest::keyClick(win.grid, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_EQ(m.textMatrix(2, 2), "5");
}

TEST(SharedKeyRules, ALetterInANumberCellIsRefusedWithAMessageNamingTheCell)
{
    ui::GTestServices ui;
    Window win;
    win.clickCell(2, 1);
    const QString before = win.grid->model().textMatrix(2, 1);
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The cell Male, 5-9 takes a number: \"e\""));
    QTest::keyClicks(win.grid, QStringLiteral("1e5"));
    // Not "15" nor "1": the cell keeps its text while what is typed holds the refused key.
    EXPECT_EQ(win.grid->model().textMatrix(2, 1), before);
    EXPECT_TRUE(win.grid->hasOpenEdit());
    EXPECT_EQ(ui.prompter.texts().size(), 1);
    QTest::keyClick(win.grid, Qt::Key_Backspace);
    QTest::keyClick(win.grid, Qt::Key_Backspace);
    EXPECT_EQ(win.grid->model().textMatrix(2, 1), "1"); // mended: the cell holds what is typed
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}

// The grid's editing contract, by real keys on a declared grid: typing replaces and Enter goes down the column,
// a paste is checked cell by cell like typing (refused whole, naming the cell) and grows a grid that grows, a grid
// of figures refuses typing, cut, paste and Delete with a word, copy and Ctrl+A stay.
TEST(GridContract, TypingEnterAndPasteFollowTheDeclaration)
{
    ui::GTestServices ui;
    Window win;
    FlexGridModel &m = win.grid->model();
    win.grid->declare(grid::GridContract::editable(grid::numberIn(0, 100), true));

    win.clickCell(1, 1);
    QTest::keyClicks(win.grid, QStringLiteral("65"));
    QTest::keyClick(win.grid, Qt::Key_Return);
    EXPECT_EQ(m.textMatrix(1, 1), "65");
    EXPECT_EQ(m.row(), 2); // down the same column
    EXPECT_EQ(m.col(), 1);
    QTest::keyClicks(win.grid, QStringLiteral("7"));
    QTest::keyClick(win.grid, Qt::Key_Return);
    EXPECT_EQ(m.rows(), 4); // Enter on the last row adds one
    win.clickCell(1, 1);
    QTest::keyClicks(win.grid, QStringLiteral("60"));
    EXPECT_EQ(m.textMatrix(1, 1), "60"); // not 6560

    // Over the range, as typed and as pasted: refused with the cell named, nothing changed.
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The cell Male, 0-4 takes a number from 0 to 100: 600"));
    QTest::keyClicks(win.grid, QStringLiteral("0"));
    EXPECT_EQ(m.textMatrix(1, 1), "65");       // the text from before the edit, while "600" is shown
    QTest::keyClick(win.grid, Qt::Key_Escape); // the open edit taken back
    EXPECT_EQ(m.textMatrix(1, 1), "65");
    struct Paste {
        const char *text;
        const char *refusal; // empty: taken
    };
    const Paste pastes[] = {
        {"1\t2\r\n3\tx\r\n", "Female, 5-9 takes a number: \"x\""},
        {"1\t200\r\n", "Female, 0-4 takes a number from 0 to 100: 200"},
        {"1\t2\t3\r\n", "3 columns wide"},
    };
    for (const Paste &p : pastes) {
        SCOPED_TRACE(p.text);
        win.clickCell(1, 1);
        const QString before = m.clip();
        ui.prompter.answerMsg(ui::vbOK, QString::fromLatin1(p.refusal));
        ui.clipboard.setText(QString::fromLatin1(p.text));
        QTest::keyClick(win.grid, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(m.clip(), before);
        EXPECT_EQ(m.textMatrix(1, 1), "65");
    }
    // The grid's own heading row is left out; five rows from the last one add four.
    win.clickCell(2, 1);
    ui.clipboard.setText(QStringLiteral("Male\tFemale\r\n1\t2\r\n3\t4\r\n4\t5\r\n5\t6\r\n6\t7\r\n"));
    QTest::keyClick(win.grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.rows(), 7);
    EXPECT_EQ(m.textMatrix(2, 1), "1");
    EXPECT_EQ(m.textMatrix(6, 2), "7");
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}

TEST(GridContract, FiguresAreCopiedNeverChangedAndEveryRefusalSaysSo)
{
    ui::GTestServices ui;
    Window win;
    FlexGridModel &m = win.grid->model();
    win.grid->declare(grid::GridContract::figures());
    win.clickCell(1, 1);
    for (auto [k, mod] : {std::pair{Qt::Key_7, Qt::NoModifier}, std::pair{Qt::Key_X, Qt::ControlModifier},
                          std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_Delete, Qt::NoModifier}}) {
        ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The cell Male, 0-4 is read-only"));
        ui.clipboard.setText(QStringLiteral("9\t9"));
        QTest::keyClick(win.grid, k, mod);
        EXPECT_EQ(m.textMatrix(1, 1), "12") << int(k);
    }
    QTest::keyClick(win.grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ui.clipboard.text(), "12\r\n");
    QTest::keyClick(win.grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m.selTop(), 1);
    EXPECT_EQ(m.selBottom(), 2);
    EXPECT_EQ(m.selLeft(), 1);
    EXPECT_EQ(m.selRight(), 2);
    // A right click outside the selection makes its cell the current one, for the pop-up menu to act on.
    win.clickCell(1, 1);
    QTest::mouseClick(win.grid->viewport(), Qt::RightButton, {}, win.grid->cellRect(2, 2).center());
    settle();
    EXPECT_EQ(m.row(), 2);
    EXPECT_EQ(m.col(), 2);
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}

// Delete on whole rows of a grid whose Delete removes rows asks first where they hold more than one text, No the
// default: nothing brings them back. A cut keeps them on the clipboard and asks nothing; a row holding one entry
// goes as Delete on that cell would empty it.
TEST(GridContract, DeleteAsksBeforeItRemovesRowsThatHoldFigures)
{
    ui::GTestServices ui;
    Window win;
    FlexGridModel &m = win.grid->model();
    grid::GridContract rows = grid::GridContract::editable(grid::numberIn(0, 1e6), true);
    rows.deleteRemovesRows = true;
    win.grid->declare(rows);
    auto selectFirstRow = [&] {
        win.clickCell(1, 1);
        QTest::keyClick(win.grid, Qt::Key_Right, Qt::ShiftModifier);
    };
    selectFirstRow();
    ui.prompter.answerMsg(ui::vbNo, QStringLiteral("Remove row 1 with what they hold?"));
    QTest::keyClick(win.grid, Qt::Key_Delete);
    EXPECT_EQ(ui.prompter.last()->defaultButton, ui::vbDefaultButton2);
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.textMatrix(1, 1), "12") << "No keeps the row and its figures";
    selectFirstRow();
    ui.prompter.answerMsg(ui::vbYes, QStringLiteral("Remove row 1"));
    QTest::keyClick(win.grid, Qt::Key_Delete);
    EXPECT_EQ(m.rows(), 2);
    EXPECT_EQ(m.textMatrix(1, 0), "5-9");
    // A cut takes the row left without a question, onto the clipboard.
    m.setTextMatrix(1, 1, QStringLiteral("7"));
    selectFirstRow();
    const qsizetype asked = ui.prompter.boxes().size();
    QTest::keyClick(win.grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ui.prompter.boxes().size(), asked);
    EXPECT_EQ(ui.clipboard.text(), "7\t\r\n");
    EXPECT_TRUE(ui.prompter.unexpected().empty());
}

TEST(SharedKeyRules, TabFollowsTheScreenAndCrossesAGridRowWhereAsked)
{
    ui::GTestServices ui;
    Window win;
    win.top->setFocus(Qt::TabFocusReason);
    settle();
    QStringList reached;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(reached.join(','), "middle,bottom,") << "Tab went in the order the boxes were made";
    EXPECT_EQ(QApplication::focusWidget(), win.grid);

    // A grid that takes typing: Tab through the row's cells, then on; Shift+Tab back. It asks nothing of the
    // window: every grid that takes typing has the rule.
    win.grid->declare(grid::GridContract::editable(grid::numberIn(0, 1e6)));
    win.clickCell(1, 1);
    QTest::keyClick(win.grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), win.grid);
    EXPECT_EQ(win.grid->model().col(), 2);
    QTest::keyClick(win.grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), win.grid);
    win.clickCell(1, 2);
    QTest::keyClick(win.grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(win.grid->model().col(), 1);
    QTest::keyClick(win.grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), win.bottom);

    // A cell that takes no typing is passed over; a grid of figures is one stop.
    grid::GridContract firstKept = grid::GridContract::editable(grid::numberIn(0, 1e6));
    firstKept.column(1, grid::readOnlyCells());
    win.grid->declare(firstKept);
    win.clickCell(1, 2);
    QTest::keyClick(win.grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), win.bottom) << "Shift+Tab stopped on a read-only cell";
    win.grid->declare(grid::GridContract::figures());
    win.clickCell(1, 1);
    QTest::keyClick(win.grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), win.grid);
}

TEST(SharedKeyRules, TabReachesTheChosenOptionOfEachGroup)
{
    // A box, a group whose second option is chosen in code, a group with none chosen, a button; one under the other.
    ui::GTestServices ui;
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *box = new QLineEdit(&w);
    box->setObjectName(QStringLiteral("box"));
    layout->addWidget(box);
    auto group = [&](const char *name, int chosen) {
        auto *g = new QGroupBox(&w);
        auto *v = new QVBoxLayout(g);
        for (int i = 0; i < 3; ++i) {
            auto *r = new QRadioButton(g);
            r->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
            r->setChecked(i == chosen);
            v->addWidget(r);
        }
        layout->addWidget(g);
    };
    group("chosen", 1);
    group("none", -1);
    auto *ok = new QPushButton(QStringLiteral("OK"), &w);
    ok->setObjectName(QStringLiteral("ok"));
    layout->addWidget(ok);
    ui::tabInScreenOrder(&w);
    w.show();
    settle();
    box->setFocus(Qt::TabFocusReason);
    settle();
    QStringList reached;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(reached.join(','), "chosen1,none0,ok");
    // An arrow chooses the next option; Tab then comes back to it.
    QTest::keyClick(ok, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(ok, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "chosen1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "chosen2");
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "chosen2");
}

TEST(SharedKeyRules, NoNavigationKeyPicksInAComboThatCopiesData)
{
    ui::GTestServices ui;
    keepModifiedKeysFromCombos();
    QWidget w;
    auto *copying = new QComboBox(&w);
    auto *selector = new QComboBox(&w);
    for (QComboBox *c : {copying, selector}) {
        c->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        c->setCurrentIndex(1);
    }
    takeChoiceFromListOnly(copying);
    new QGridLayout(&w);
    w.layout()->addWidget(copying);
    w.layout()->addWidget(selector);
    w.show();
    settle();
    const Qt::Key keys[] = {Qt::Key_Up,   Qt::Key_Down, Qt::Key_Left,   Qt::Key_Right,
                            Qt::Key_Home, Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown};
    const Qt::KeyboardModifiers mods[] = {Qt::NoModifier,  Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::AltModifier, Qt::MetaModifier,  Qt::ControlModifier | Qt::ShiftModifier};
    for (Qt::Key k : keys)
        for (Qt::KeyboardModifiers m : mods) {
            if (m == Qt::AltModifier && (k == Qt::Key_Up || k == Qt::Key_Down))
                continue;
            for (QComboBox *c : {copying, selector}) {
                c->setFocus();
                QTest::keyClick(c, k, m);
                c->hidePopup();
            }
            EXPECT_EQ(copying->currentIndex(), 1) << "key " << int(k) << " modifiers " << int(m);
            if (m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
                EXPECT_EQ(selector->currentIndex(), 1) << "key " << int(k) << " modifiers " << int(m);
            }
            selector->setCurrentIndex(1);
        }
    // A plain arrow still steps a combo that is only a selector.
    selector->setCurrentIndex(1);
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_Down);
    EXPECT_EQ(selector->currentIndex(), 2);
}

// A number box's rule at every door, by real events: its own menu's Paste and a drop of a figure past its range
// are refused with a word and change nothing; a shortcut pressed straight after a refused key does not run and
// says why; the box left after the refused key gives back its value from when it was entered.
TEST(NumberBoxDoors, PasteDropAndACommandKeyPassTheRule)
{
    ui::GTestServices ui;
    Window win;
    QLineEdit *box = win.top;
    box->setText(QStringLiteral("0.5"));
    grid::takeNumbers(box, grid::numberIn(0, 1), QStringLiteral("Share"));

    // Paste chosen from the box's own pop-up menu, by its key.
    QGuiApplication::clipboard()->setText(QStringLiteral("7")); // the one the box's own menu reads
    box->setFocus();
    box->clear();
    const QPoint at = box->rect().center();
    QContextMenuEvent menuAt(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &menuAt);
    settle();
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (QString(a->text()).remove(QLatin1Char('&')).startsWith(QLatin1String("Paste")))
            paste = a;
    ASSERT_NE(paste, nullptr);
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box Share takes a number from 0 to 1: 7 is outside"));
    QTest::keyClick(menu, Qt::Key_P);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.prompter.texts().size() == 1; }, 2000));
    EXPECT_EQ(box->text(), "");

    // A drop.
    QMimeData mime;
    mime.setText(QStringLiteral("42"));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("42"));
    QApplication::sendEvent(box, &drop);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.prompter.texts().size() == 2; }, 2000));
    EXPECT_EQ(box->text(), "");
    box->setText(QStringLiteral("0.5"));

    // A refused key, then a command key: it does not run on the "0." the box took of "0.,".
    int ran = 0;
    QAction command(win.w.get());
    command.setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_F12));
    win.w->addAction(&command);
    QObject::connect(&command, &QAction::triggered, [&] { ++ran; });
    QTest::mouseClick(win.middle, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The decimal is typed with a point"));
    QTest::keyClicks(box, QStringLiteral("0.,"));
    EXPECT_EQ(box->text(), "0.");
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("holds only part of what was typed"));
    QTest::keyClick(box, Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(box->text(), "0.") << "the edit stays open";
    // Left by Tab: the value from before comes back.
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box Share keeps 0.5, as before"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->text(), "0.5");
    // A sound value: the command runs.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(ui.prompter.unexpected().empty()) << ui.prompter.texts().join('\n').toStdString();
}
