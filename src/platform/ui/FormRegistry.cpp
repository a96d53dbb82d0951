#include "platform/ui/FormRegistry.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/PageMnemonics.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WheelFocus.h"
#include "platform/value/VbError.h"
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <vector>

namespace vorn::ui {

namespace {
constexpr int kFormAlreadyShown = 400;
constexpr int kModelessUnderModal = 401;
constexpr int kMdiChildModal = 404;
} // namespace

void giveWindowRules(QWidget *window)
{
    // Tab goes through the window's controls in the order they are seen; Esc closes it (an open edit takes it
    // back first); closing a window that holds typed work asks once.
    tabInScreenOrder(window);
    KeyPreview::escapeCloses(window);
    askBeforeTypedWorkIsLost(window);
    wheelChangesOnlyFocusedBoxes(window);
    pageButtonsTakeSharedAltKeys(window);
}

FormRegistry::FormRegistry(QObject *parent) : QObject(parent) {}

FormRegistry::~FormRegistry()
{
    // Deleting widgets needs the application object; at program end it may already be gone.
    if (!QCoreApplication::instance())
        return;
    std::vector<QPointer<QWidget>> tops;
    for (auto &[name, e] : m_entries) {
        if (!e.widget)
            continue;
        disconnect(e.widget, nullptr, this, nullptr);
        tops.emplace_back(e.sub ? static_cast<QWidget *>(e.sub.data()) : e.widget.data());
        forget(e);
    }
    for (const QPointer<QWidget> &top : tops)
        delete top.data();
}

void FormRegistry::registerForm(const QString &name, Factory factory, FormOptions options)
{
    Entry &e = m_entries[name];
    e.factory = std::move(factory);
    e.options = options;
}

bool FormRegistry::isRegistered(const QString &name) const
{
    return m_entries.count(name) != 0;
}

QStringList FormRegistry::registeredForms() const
{
    QStringList out;
    for (const auto &[name, e] : m_entries)
        if (e.factory)
            out << name;
    return out;
}

void FormRegistry::setMdiArea(QMdiArea *area)
{
    m_mdiArea = area;
}

FormRegistry::Entry &FormRegistry::entry(const QString &name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->second.factory)
        throw vb::VbError(vb::err::InvalidCall, QStringLiteral("No window named %1").arg(name));
    return it->second;
}

const FormRegistry::Entry *FormRegistry::find(const QString &name) const
{
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

FormRegistry::Entry *FormRegistry::entryFor(QObject *watched, QString *name)
{
    for (auto &[n, e] : m_entries) {
        if ((e.widget && e.widget.data() == watched) || (e.sub && e.sub.data() == watched)) {
            if (name)
                *name = n;
            return &e;
        }
    }
    return nullptr;
}

void FormRegistry::forget(Entry &e)
{
    if (e.widget)
        e.widget->removeEventFilter(this);
    if (e.sub)
        e.sub->removeEventFilter(this);
    e.widget.clear();
    e.sub.clear();
    if (e.modalLoop)
        e.modalLoop->quit();
}

QWidget *FormRegistry::loaded(const QString &name) const
{
    const Entry *e = find(name);
    return e ? e->widget.data() : nullptr;
}

bool FormRegistry::isVisible(const QString &name) const
{
    const Entry *e = find(name);
    if (!e || !e->widget)
        return false;
    return e->sub ? e->sub->isVisible() : e->widget->isVisible();
}

QStringList FormRegistry::loadedForms() const
{
    std::vector<std::pair<quint64, QString>> order;
    for (const auto &[name, e] : m_entries) {
        if (e.widget)
            order.emplace_back(e.loadSeq, name);
    }
    std::sort(order.begin(), order.end());
    QStringList out;
    for (const auto &p : order)
        out << p.second;
    return out;
}

QWidget *FormRegistry::load(const QString &name)
{
    Entry &e = entry(name);
    if (e.widget)
        return e.widget;
    QWidget *w = e.factory();
    if (!w)
        throw vb::VbError(vb::err::InvalidCall, QStringLiteral("The window %1 could not be created").arg(name));
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    e.widget = w;
    e.loadSeq = ++m_seq;
    // The registry's own close handling comes after the window's rules (their filters see the close first).
    w->installEventFilter(this);
    giveWindowRules(w);
    connect(w, &QObject::destroyed, this, [this, name] {
        auto it = m_entries.find(name);
        if (it != m_entries.end() && !it->second.widget)
            forget(it->second);
    });
    if (e.options.mdiChild && m_mdiArea) {
        // The form's own size and place are those of its inside; the frame comes around them.
        const bool sized = w->testAttribute(Qt::WA_Resized), placed = w->testAttribute(Qt::WA_Moved);
        const QSize size = w->size();
        const QPoint pos = w->pos();
        e.sub = m_mdiArea->addSubWindow(w);
        e.sub->setAttribute(Qt::WA_DeleteOnClose);
        if (sized) {
            const QMargins frame = e.sub->contentsMargins();
            e.sub->resize(size.grownBy(frame).expandedTo(e.sub->minimumSizeHint()));
        }
        if (placed)
            e.sub->move(pos);
        e.sub->installEventFilter(this);
        // Loading an MDI child shows it inside the main window.
        showEntry(e);
    } else {
        // Closing a form unloads it; a form that only wants to disappear hides.
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (e.options.mdiChild)
            showEntry(e);
    }
    return w;
}

// A window of its own opens over the main window: one that would lie outside it (never placed, or placed at the
// screen's corner) is centred on it, kept inside it where it fits. Inside means inside the main window's own area,
// below its title: the new window's frame is taken to be as wide as the main window's.
void placeOverMainWindow(QWidget *w)
{
    QWidget *main = mainWindow();
    if (!main || main == w || !main->isVisible() || !w->isWindow())
        return;
    if (!w->testAttribute(Qt::WA_Resized))
        w->adjustSize();
    // The size it will show at: its layout may hold it wider than it was made.
    w->ensurePolished();
    if (QLayout *layout = w->layout())
        layout->activate();
    const QRect outer = main->frameGeometry(), inner = main->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    QRect room = inner.marginsRemoved(frame);
    // Only the part of the main window the screen shows counts: a main window reaching past the screen's edge
    // would put the window partly off it.
    if (const QScreen *screen = main->screen()) {
        const QRect seen = room & screen->availableGeometry();
        if (!seen.isEmpty())
            room = seen;
    }
    // The room holds the window's frame: its own once shown, else one like the main window's.
    const QSize ownFrame = w->isVisible() ? w->frameGeometry().size() - w->size()
                                          : QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize inside = room.size() - ownFrame;
    // Controls that need more room than there is scroll inside the window; then as large as the room.
    scrollWhereLarger(w, inside);
    const QSize fits = w->size().boundedTo(inside).expandedTo(w->minimumSizeHint());
    if (fits != w->size() && !room.isEmpty())
        w->resize(fits);
    QRect place = w->geometry();
    if (!w->testAttribute(Qt::WA_Moved) || !room.contains(place)) {
        place.moveCenter(room.center());
        place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() - place.width())));
        place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() - place.height())));
        // move() places the frame: the window's own, once it has one, else one like the main window's.
        const QPoint margins = w->isVisible() ? w->geometry().topLeft() - w->pos() : QPoint(frame.left(), frame.top());
        w->move(place.topLeft() - margins);
    }
}

// A document window opens inside the document area: one the area's cascade would put partly outside it is moved
// back in, and one larger than the area is made as large as the area, where its controls still fit.
void keepInsideDocumentArea(QMdiSubWindow *sub)
{
    QMdiArea *area = sub->mdiArea();
    if (!area || sub->isMaximized() || sub->isMinimized())
        return;
    const QRect room = area->viewport()->rect();
    if (room.isEmpty())
        return;
    if (QWidget *inside = sub->widget();
        inside && scrollWhereLarger(inside, room.size() - (sub->size() - inside->size())))
        sub->resize(sub->size().boundedTo(room.size()));
    QRect place = sub->geometry();
    if (room.contains(place))
        return;
    // Controls placed by coordinates are not cut off: the area's scroll bars reach what lies beyond it.
    if (sub->widget() && !sub->widget()->layout())
        place.moveTopLeft(QPoint(std::max(room.left(), std::min(place.left(), room.right() + 1 - place.width())),
                                 std::max(room.top(), std::min(place.top(), room.bottom() + 1 - place.height()))));
    else
        place.setSize(place.size().boundedTo(room.size()).expandedTo(sub->minimumSizeHint()));
    place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() + 1 - place.width())));
    place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() + 1 - place.height())));
    sub->setGeometry(place);
}

void FormRegistry::showEntry(Entry &e)
{
    if (e.sub) {
        const bool wasShown = e.sub->isVisible();
        e.sub->show();
        e.widget->show();
        if (!wasShown)
            keepInsideDocumentArea(e.sub);
        if (m_mdiArea)
            m_mdiArea->setActiveSubWindow(e.sub);
    } else {
        if (!e.widget->isVisible())
            placeOverMainWindow(e.widget);
        e.widget->show();
        e.widget->raise();
        e.widget->activateWindow();
    }
}

void FormRegistry::show(const QString &name)
{
    if (m_modalDepth > 0)
        throw vb::VbError(kModelessUnderModal,
                          QStringLiteral("Can't show non-modal form when modal form is displayed"));
    QWidget *w = load(name);
    Entry &e = entry(name);
    if (w->isWindow() && w->windowModality() != Qt::NonModal && !w->isVisible())
        w->setWindowModality(Qt::NonModal);
    showEntry(e);
}

int FormRegistry::showModal(const QString &name)
{
    Entry &e = entry(name);
    if (e.options.mdiChild)
        throw vb::VbError(kMdiChildModal, QStringLiteral("MDI child forms can't be shown modally"));
    if (e.widget && e.widget->isVisible())
        throw vb::VbError(kFormAlreadyShown, QStringLiteral("Form already displayed; can't show modally"));

    auto hook = m_hooks.find(name);
    if (hook == m_hooks.end() && m_requireHooks) {
        reportTestFailure(QStringLiteral("window %1 was shown modally but the test set no hook for it").arg(name));
        load(name);
        return 0;
    }

    QPointer<QWidget> w = load(name);
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    e.modalLoop = &loop;
    ++m_modalDepth;
    showEntry(e);

    if (hook != m_hooks.end()) {
        const ModalHook run = hook->second;
        // Run the hook inside the modal loop, where a user would act.
        QTimer::singleShot(0, &loop, [this, w, run, name] {
            try {
                run(w);
            } catch (const std::exception &ex) {
                reportTestFailure(
                    QStringLiteral("the modal hook of %1 raised: %2").arg(name, QString::fromLocal8Bit(ex.what())));
            } catch (...) {
                reportTestFailure(QStringLiteral("the modal hook of %1 raised an unknown error").arg(name));
            }
            if (w && w->isVisible()) {
                reportTestFailure(QStringLiteral("window %1 was still shown modally after its test hook").arg(name));
                w->hide();
            }
        });
    }
    if (w && w->isVisible())
        loop.exec(QEventLoop::DialogExec);

    --m_modalDepth;
    e.modalLoop = nullptr; // entries are never erased, so e is still valid
    int result = 0;
    if (w) {
        w->setWindowModality(Qt::NonModal);
        if (auto *d = qobject_cast<QDialog *>(w.data()))
            result = d->result();
    }
    return result;
}

void FormRegistry::hide(const QString &name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->second.widget)
        return;
    Entry &e = it->second;
    if (e.sub)
        e.sub->hide();
    else
        e.widget->hide();
}

bool FormRegistry::unload(const QString &name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->second.widget)
        return true;
    Entry &e = it->second;
    QWidget *top = e.sub ? static_cast<QWidget *>(e.sub.data()) : e.widget.data();
    if (!top->close())
        return false;
    forget(e); // already done by the close event; kept for a form that filters its own close
    return true;
}

void FormRegistry::unloadAll()
{
    const ClosingEveryWindow ending; // a refusal cannot keep a form here: no window asks about its typed work
    for (const QString &name : loadedForms()) {
        if (!unload(name)) {
            // The program is ending (or a test is): a refusal cannot keep the form.
            auto it = m_entries.find(name);
            if (it != m_entries.end()) {
                QWidget *top = it->second.sub ? static_cast<QWidget *>(it->second.sub.data())
                                              : it->second.widget.data();
                forget(it->second);
                if (top)
                    top->deleteLater();
            }
        }
    }
}

void FormRegistry::activate(const QString &name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->second.widget)
        return;
    Entry &e = it->second;
    if (e.sub && m_mdiArea) {
        m_mdiArea->setActiveSubWindow(e.sub);
    } else {
        e.widget->raise();
        e.widget->activateWindow();
    }
}

QMdiSubWindow *FormRegistry::subWindow(const QString &name) const
{
    const Entry *e = find(name);
    return e && e->widget ? e->sub.data() : nullptr;
}

void FormRegistry::setModalHook(const QString &name, ModalHook hook)
{
    m_hooks[name] = std::move(hook);
}

void FormRegistry::clearModalHooks()
{
    m_hooks.clear();
}

bool FormRegistry::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::Close && t != QEvent::Hide)
        return false;
    Entry *e = entryFor(watched, nullptr);
    if (!e)
        return false;
    if (t == QEvent::Close) {
        // Deliver the close now to learn whether the form accepts it (its closeEvent may refuse). An accepted
        // close unloads: the delete-on-close removes the window, and the registry forgets it at once so the
        // next use makes a fresh one.
        watched->event(event);
        if (event->isAccepted()) {
            const bool inner = watched == e->widget.data();
            QPointer<QMdiSubWindow> sub = e->sub;
            forget(*e);
            if (inner && sub)
                sub->deleteLater(); // the child closed itself: its sub-window goes with it
        }
        return true;
    }
    // A modal form that hides ends its loop.
    const bool top = e->sub ? watched == e->sub.data() : watched == e->widget.data();
    if (top && e->modalLoop)
        e->modalLoop->quit();
    return false;
}

} // namespace vorn::ui
