// KeyPreview: an application event filter for previewing windows, a window event filter for the others.
#include "platform/ui/KeyPreview.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QKeyEvent>
#include <QLineEdit>

namespace vorn::ui {

namespace {
// Set on a window by closeOnEscape with Scope::Controls and read by escapeCloses, so the general
// rule does not put a second filter on it.
constexpr const char *kEscapeClosesProperty = "vornEscapeCloses";
constexpr const char *kTypedWorkProperty = "vornTypedWork";
// Shared by the guards of all windows. While it is true a close goes through without a question,
// even with typed work held.
bool g_closingEveryWindow = false;

// Asks before a shown window holding typed work closes. A grid's edit marks the window as it opens; taken back with
// Esc, the window holds what it held before.
class TypedWorkGuard : public QObject
{
    Q_OBJECT
public:
    explicit TypedWorkGuard(QWidget *window) : QObject(window), m_window(window) {}
    std::function<bool()> holds, asksItself;

    // Either source is enough: clearing the mark does not silence a holds callback that still
    // returns true.
    bool held() const { return m_window->property(kTypedWorkProperty).toBool() || (holds && holds()); }

public slots:
    void editOpened()
    {
        // The earlier mark is kept so that Esc undoes only this edit. If a first edit was kept,
        // the mark is already true; opening a second and taking it back leaves it true.
        m_heldBeforeEdit = m_window->property(kTypedWorkProperty).toBool();
        holdTypedWork(m_window);
    }
    void editTakenBack() { holdTypedWork(m_window, m_heldBeforeEdit); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // False lets the close go on. The type is tested first, so the holds and asksItself
        // callbacks run only for a close of this window while it is shown.
        if (event->type() != QEvent::Close || watched != m_window || !m_window->isVisible() || !held()
            || (asksItself && asksItself()) || g_closingEveryWindow)
            return false;
        if (mayLoseUnstoredEdits()) {
            // The work is given up, so the mark goes too; a window that is hidden and shown again
            // would otherwise ask about it at its next close.
            holdTypedWork(m_window, false);
            return false;
        }
        // Returning true only stops the event from reaching the window; it is the ignored event
        // that makes QWidget::close() leave the window open.
        event->ignore();
        return true;
    }

private:
    QWidget *m_window;
    bool m_heldBeforeEdit = false;
};

TypedWorkGuard *guardOf(QWidget *window)
{
    // Looks at direct children only, which is enough because a guard is created with the window as
    // its parent.
    for (QObject *child : window->children())
        if (auto *guard = dynamic_cast<TypedWorkGuard *>(child))
            return guard;
    return nullptr;
}
} // namespace

KeyPreview::KeyPreview(QWidget *window, Handler handler, Scope scope)
    : QObject(window), m_window(window), m_handler(std::move(handler)), m_scope(scope)
{
    // An application filter sees events before the filters of the receiving object, so Controls
    // scope gets a key ahead of the focused control. A window filter sees only what is sent to the
    // window itself.
    if (m_scope == Scope::Window)
        window->installEventFilter(this);
    else if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (m_scope == Scope::Controls && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

KeyPreview *KeyPreview::closeOnEscape(QWidget *window, Scope scope, std::initializer_list<QWidget *> keepEscape,
                                      std::function<bool()> editOpen)
{
    auto *preview = new KeyPreview(
        window,
        [window, editOpen = std::move(editOpen)](int keyCode, int) {
            if (keyCode != key::Escape || (editOpen && editOpen()))
                return false;
            // The close may be refused by the typed-work question. The key counts as used either
            // way, so the focused control does not act on it as well.
            window->close();
            return true;
        },
        scope);
    for (QWidget *w : keepEscape)
        preview->m_keepEscape.emplace_back(w);
    // Window scope leaves the property unset, since Esc pressed in a control is not covered then
    // and escapeCloses may still add that.
    if (scope == Scope::Controls)
        window->setProperty(kEscapeClosesProperty, true);
    return preview;
}

void KeyPreview::escapeCloses(QWidget *window)
{
    if (window && !window->property(kEscapeClosesProperty).toBool())
        closeOnEscape(window);
}

void askBeforeTypedWorkIsLost(QWidget *window)
{
    if (!window)
        return;
    TypedWorkGuard *guard = guardOf(window);
    if (!guard)
        guard = new TypedWorkGuard(window);
    // Installed again, a filter comes first: the guard sees the close before any other filter handles it.
    window->installEventFilter(guard);
}

// Connects only the boxes and grids that exist at the call, so it belongs after the window's
// controls are built.
void watchTypedWork(QWidget *window, std::function<bool()> asksItself)
{
    askBeforeTypedWorkIsLost(window);
    TypedWorkGuard *guard = guardOf(window);
    guard->asksItself = std::move(asksItself);
    // A spin box's and an editable list's text is a line edit too; textEdited comes only from the person.
    for (QLineEdit *box : window->findChildren<QLineEdit *>())
        QObject::connect(box, &QLineEdit::textEdited, window, [window] { holdTypedWork(window); });
    // A grid tells its edits by the signals editOpened and editTakenBack.
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const QMetaObject *meta = control->metaObject();
        // Grids are recognised by their signals, not by type, hence the connection by name. Both
        // signals must exist, or an edit could set the mark with no way to take it back.
        if (meta->indexOfSignal("editOpened()") >= 0 && meta->indexOfSignal("editTakenBack()") >= 0) {
            QObject::connect(control, SIGNAL(editOpened()), guard, SLOT(editOpened()));
            QObject::connect(control, SIGNAL(editTakenBack()), guard, SLOT(editTakenBack()));
        }
    }
}

ClosingEveryWindow::ClosingEveryWindow() : m_was(g_closingEveryWindow)
{
    g_closingEveryWindow = true;
}

ClosingEveryWindow::~ClosingEveryWindow()
{
    // Restores the earlier value instead of false, so the end of a nested object leaves the outer
    // one in force.
    g_closingEveryWindow = m_was;
}

void holdTypedWork(QWidget *window, bool held)
{
    if (window)
        window->setProperty(kTypedWorkProperty, held);
}

void declareTypedWork(QWidget *window, std::function<bool()> holds)
{
    askBeforeTypedWorkIsLost(window);
    guardOf(window)->holds = std::move(holds);
}

bool holdsTypedWork(QWidget *window)
{
    if (!window)
        return false;
    const TypedWorkGuard *guard = guardOf(window);
    return guard ? guard->held() : window->property(kTypedWorkProperty).toBool();
}

bool mayLoseUnstoredEdits()
{
    return prompter().msgBox(QStringLiteral("The changes made in this window are not stored. Close it and lose them?"),
                             vbYesNo + vbQuestion + vbDefaultButton2, QStringLiteral("Vorn"))
           == vbYes;
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter also sees events for objects that are not widgets, and the cast below
    // is valid only for widgets. m_window turns null once the window is destroyed.
    if (event->type() != QEvent::KeyPress || !m_window || !m_handler || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (m_scope == Scope::Window ? target != m_window.data() : target != m_window && !m_window->isAncestorOf(target))
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int code = keyCodeOf(keyEvent->key(), keyEvent->modifiers());
    // An open edit keeps Esc before the handler is asked, so the first Esc takes the edit back and
    // the next one can close the window.
    if (code == key::Escape && target->property(kOpenEditProperty).toBool())
        return false;
    if (code == key::Escape)
        for (const QPointer<QWidget> &w : m_keepEscape)
            if (w && (w == target || w->isAncestorOf(target)))
                return false;
    if (!m_handler(code, shiftStateOf(keyEvent->modifiers())))
        return false;
    keyEvent->accept();
    return true;
}

} // namespace vorn::ui

#include "KeyPreview.moc"
