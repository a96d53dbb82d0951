#include "platform/ui/PageMnemonics.h"
#include "platform/ui/WindowFilter.h"
#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace vorn::ui {

QEvent::Type leaveForButtonEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

namespace {

bool shown(const QWidget *w, const QWidget *window)
{
    return w->window() == window->window() && w->isVisibleTo(window) && w->isEnabled();
}

// Whether the control lies on the page a tab strip shows.
bool onShownPage(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (const auto *tabs = qobject_cast<const QTabWidget *>(p->parentWidget() ? p->parentWidget()->parentWidget()
                                                                                  : nullptr);
            tabs && tabs->currentWidget() == p)
            return true;
    return false;
}

class PageMnemonics : public QObject
{
public:
    explicit PageMnemonics(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t != QEvent::ShortcutOverride && t != QEvent::KeyPress) || !m_window || !watched->isWidgetType())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        if (target != m_window && !m_window->isAncestorOf(target))
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || k->key() < Qt::Key_0 || k->key() > Qt::Key_Z)
            return false;
        QAbstractButton *button = buttonFor(QKeySequence(Qt::AltModifier | Qt::Key(k->key())));
        if (!button)
            return false;
        if (t == QEvent::ShortcutOverride) {
            event->accept(); // the key comes as a key press, not as the shortcut Qt finds ambiguous
            return true;
        }
        // The control the key was pressed in is left first, as by any shortcut: a cell or a box being typed
        // keeps only a value it takes, or keeps the key when it refuses the value (it accepts the override).
        QEvent leaving(leaveForButtonEvent());
        leaving.ignore();
        QCoreApplication::sendEvent(target, &leaving);
        if (!leaving.isAccepted() && m_window && button)
            button->click();
        return true;
    }

private:
    // The one shown button of the window that names the key, when a tab names it too, or when the window lies
    // inside the main window, whose menus name the key as well (a document window's Save As before the Study
    // menu, while the focus is in the window).
    QAbstractButton *buttonFor(const QKeySequence &key) const
    {
        bool tab = m_window->window() != m_window;
        for (QTabBar *bar : m_window->findChildren<QTabBar *>())
            if (shown(bar, m_window))
                for (int i = 0; i < bar->count() && !tab; ++i)
                    tab = bar->isTabEnabled(i) && QKeySequence::mnemonic(bar->tabText(i)) == key;
        if (!tab)
            return nullptr;
        // Of the buttons naming it, the one on a page shown (a button of the window itself, such as Close, comes
        // after it); two there, and Qt's own turn-taking stays.
        QAbstractButton *found = nullptr, *onPage = nullptr;
        int all = 0, paged = 0;
        for (QAbstractButton *b : m_window->findChildren<QAbstractButton *>()) {
            if (!shown(b, m_window) || qobject_cast<QTabBar *>(b->parentWidget())
                || QKeySequence::mnemonic(b->text()) != key)
                continue;
            ++all;
            found = b;
            if (onShownPage(b)) {
                ++paged;
                onPage = b;
            }
        }
        if (paged == 1)
            return onPage;
        return all == 1 ? found : nullptr;
    }

    QPointer<QWidget> m_window;
};

} // namespace

void pageButtonsTakeSharedAltKeys(QWidget *window)
{
    filterOncePerWindow(window, "vornPageMnemonics", [window] { return new PageMnemonics(window); });
}

} // namespace vorn::ui
