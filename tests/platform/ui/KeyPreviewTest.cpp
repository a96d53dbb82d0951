// KeyPreview on real widgets: which key presses reach the window's handler, in the old key codes, and the Esc
// closing of both scopes.
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace vorn::ui;

namespace {

// A control that keeps every key, as the grids do.
class KeyEater : public QWidget
{
public:
    explicit KeyEater(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    int eaten = 0;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        ++eaten;
        keys << e->key();
        e->accept();
    }
};

struct Window {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    KeyEater *eater = new KeyEater(w.get());
    KeyEater *list = new KeyEater(w.get());
    QPushButton *button = new QPushButton(QStringLiteral("OK"), w.get()); // passes Esc on to its window
    Window()
    {
        auto *l = new QVBoxLayout(w.get());
        l->addWidget(eater);
        l->addWidget(list);
        l->addWidget(button);
        w->show();
    }
};

} // namespace

TEST(KeyPreview, TheHandlerSeesTheOldKeyCodesBeforeTheControl)
{
    Window win;
    std::vector<std::pair<int, int>> seen;
    new KeyPreview(win.w.get(), [&](int code, int shift) {
        if (code != key::Shift && code != key::Control) // the modifiers' own presses
            seen.emplace_back(code, shift);
        return code == key::F2; // consumed: the control never sees it
    });
    QTest::keyClick(win.eater, Qt::Key_F2);
    QTest::keyClick(win.eater, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(win.eater, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(win.eater, Qt::Key_Delete, Qt::ControlModifier);
    const std::vector<std::pair<int, int>> expected{{113, 0}, {65, ShiftMask}, {101, 0}, {46, CtrlMask}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(win.eater->keys.contains(Qt::Key_F2));
    EXPECT_TRUE(win.eater->keys.contains(Qt::Key_A));
}

TEST(KeyPreview, EscClosesFromAnyControlOrOnlyWhatTheWindowItselfGets)
{
    struct Case {
        const char *name;
        KeyPreview::Scope scope;
        int target; // 0 the key-eating control, 1 the control that keeps Esc, 2 the button
        bool closes;
    };
    const Case cases[] = {
        {"preview, eating control", KeyPreview::Scope::Controls, 0, true},
        {"preview, control keeping Esc", KeyPreview::Scope::Controls, 1, false},
        {"preview, button", KeyPreview::Scope::Controls, 2, true},
        {"window, eating control", KeyPreview::Scope::Window, 0, false},
        {"window, button passing Esc on", KeyPreview::Scope::Window, 2, true},
    };
    for (const Case &c : cases) {
        Window win;
        KeyPreview::closeOnEscape(win.w.get(), c.scope, {win.list});
        QWidget *targets[] = {win.eater, win.list, win.button};
        QTest::keyClick(targets[c.target], Qt::Key_Return);
        EXPECT_TRUE(win.w->isVisible()) << c.name << ": another key closed the window";
        QTest::keyClick(targets[c.target], Qt::Key_Escape);
        EXPECT_EQ(!win.w->isVisible(), c.closes) << c.name;
        if (c.target == 1) {
            EXPECT_EQ(win.list->eaten, 2) << c.name << ": the control keeping Esc did not get it";
        }
    }
}
