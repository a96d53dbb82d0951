// The key rules all windows share, on a small window of real widgets: Esc in a typed cell takes it back and only
// Esc with no edit open closes; Tab follows the controls' places, and through a grid's row where the grid asks for
// it; a combo that copies data picks on no navigation key; a number cell refuses a letter with a message naming it.
#include "GTestServices.h"
#include "platform/ui/Notice.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/TabOrder.h"
#include "util/ChoiceCombo.h"
#include "util/GridEdit.h"
#include <QComboBox>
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
vorn::ui::PrompterNotices shownBoxes;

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
        QObject::connect(&m, &FlexGridModel::keyPress, [&m](int &k) { WriteKeyOnGrid(k, m, true, shownBoxes); });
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
    EXPECT_EQ(m.textMatrix(1, 1), "1234");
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
    ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The cell Male, 5-9 takes a number: \"e\""));
    QTest::keyClicks(win.grid, QStringLiteral("1e5"));
    EXPECT_EQ(win.grid->model().textMatrix(2, 1), "15");
    EXPECT_EQ(ui.prompter.texts().size(), 1);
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

    // Tab through the row's cells, then on; Shift+Tab back.
    win.grid->setTabThroughCells(true);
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
