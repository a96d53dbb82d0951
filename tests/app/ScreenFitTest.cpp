// Every window on a small screen: the program started on the demo study with its DALYs computed, every menu leaf
// triggered, and each window the form registry shows (or shows modally) checked as it appears: it lies within the
// screen's available room, each of its buttons can be reached there (in view, or in a part that scrolls), and no
// label or control lies over another.
// The test runs on the screens its ctest entries give (the offscreen platform's screen file and a scale factor).
#include "DemoProgram.h"
#include "Overlaps.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "app/MenuTree.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>
#include <utility>

using namespace vorn;

namespace {

// Answers as a cautious user does: OK, else No or Cancel; dialogs cancelled.
class CautiousPrompter : public ui::Prompter
{
public:
    int msgBox(const QString &, int style, const QString &) override
    {
        switch (style & 7) {
        case ui::vbOKOnly: return ui::vbOK;
        case ui::vbYesNo: return ui::vbNo;
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        default: return ui::vbCancel;
        }
    }
    QString inputBox(const QString &, const QString &, const QString &, bool *cancelled) override
    {
        if (cancelled)
            *cancelled = true;
        return {};
    }
    ui::FileDialogResult getOpenFileName(const ui::FileDialogRequest &) override { return {}; }
    ui::FileDialogResult getSaveFileName(const ui::FileDialogRequest &) override { return {}; }
};

bool insideScrollingPart(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QScrollArea *>(p))
            return true;
    return false;
}

// The room a window has: the screen's available area, or the document area's for a window inside it (whose
// scroll bars reach a window reaching past it).
QRect roomOf(QWidget *window, QRect &placed)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        QMdiArea *area = sub->mdiArea();
        if (!area)
            return {};
        placed = sub->geometry();
        if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            placed.setSize(placed.size().boundedTo(area->viewport()->size()));
        return area->viewport()->rect();
    }
    placed = window->frameGeometry();
    return window->screen() ? window->screen()->availableGeometry() : QRect();
}

// What does not fit, in words; empty when the window and its buttons fit.
QStringList faultsOf(QWidget *window)
{
    QStringList out;
    QRect placed;
    const QRect room = roomOf(window, placed);
    if (!room.contains(placed))
        out << QStringLiteral("placed at %1,%2 %3x%4 in a room of %5x%6")
                   .arg(placed.x())
                   .arg(placed.y())
                   .arg(placed.width())
                   .arg(placed.height())
                   .arg(room.width())
                   .arg(room.height());
    const QRect seen = window->rect();
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty() || insideScrollingPart(b, window))
            continue;
        const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
        if (!seen.contains(r))
            out << QStringLiteral("its button \"%1\" lies outside it").arg(b->text().remove(QLatin1Char('&')));
    }
    return out;
}

void grabTo(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VORN_SCREEN_SHOTS");
    if (!dir.isEmpty())
        window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

TEST(ScreenFit, EveryWindowFitsTheScreenWithItsButtonsInReach)
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    CautiousPrompter cautious;
    ui::Prompter *scripted = std::exchange(ui::uiServices().prompter, &cautious);
    ui::FormRegistry &forms = run.ui.forms;

    std::map<QString, QStringList> faults;
    QSet<QString> checked;
    const auto check = [&](const QString &name, QWidget *shown) {
        const QPointer<QWidget> window(shown);
        typing::settle();
        if (!window || !window->isVisible())
            return;
        checked.insert(name);
        // Each page of a tab strip counts: the tallest or widest may be any of them.
        QTabWidget *tabs = window->findChild<QTabWidget *>();
        for (int t = 0; t < (tabs ? tabs->count() : 1); ++t) {
            if (tabs) {
                if (!tabs->isTabEnabled(t))
                    continue;
                tabs->setCurrentIndex(t);
                typing::settle();
                if (!window || !window->isVisible())
                    return;
            }
            for (const QString &f : faultsOf(window) + vorntest::overlapsIn(window))
                if (!faults[name].contains(f))
                    faults[name] << f;
        }
        if (tabs)
            tabs->setCurrentIndex(0);
        grabTo(window, name);
    };
    for (const QString &name : forms.registeredForms())
        forms.setModalHook(name, [&, name](QWidget *win) {
            const QPointer<QWidget> shown(win);
            check(name, win);
            if (shown && shown->isVisible())
                shown->hide();
        });
    check(QStringLiteral("main window"), w);

    QStringList leaves = menuLeafNames();
    leaves.removeAll(QStringLiteral("mnu_exit"));
    leaves.removeAll(QStringLiteral("Cls")); // closing the study would leave the windows after it unreached
    for (const QString &leaf : leaves) {
        QAction *action = w->item(leaf);
        if (!action || !action->isEnabled())
            continue;
        const QStringList before = forms.loadedForms();
        action->trigger();
        typing::settle();
        for (const QString &n : forms.loadedForms()) {
            if (forms.isVisible(n) && !checked.contains(n))
                check(n, forms.loaded(n));
            if (!before.contains(n))
                forms.unload(n);
        }
    }
    ui::uiServices().prompter = scripted;
    for (const auto &[name, list] : faults)
        EXPECT_TRUE(list.isEmpty()) << name.toStdString() << ": " << list.join(QStringLiteral("; ")).toStdString();
    // The walk reached the windows people open most.
    for (const char *name : {"DEFINESTUDY1", "NewFrmInputs", "frmVORNSetup"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name;
    EXPECT_GT(checked.size(), 10)
        << QStringList(checked.begin(), checked.end()).join(QStringLiteral(", ")).toStdString();
}
