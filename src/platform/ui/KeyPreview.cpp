// KeyPreview: an application event filter for previewing windows, a window event filter for the others.
#include "platform/ui/KeyPreview.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QCoreApplication>
#include <QKeyEvent>

namespace vorn::ui {

namespace {
constexpr const char *kEscapeClosesProperty = "vornEscapeCloses";
} // namespace

KeyPreview::KeyPreview(QWidget *window, Handler handler, Scope scope)
    : QObject(window), m_window(window), m_handler(std::move(handler)), m_scope(scope)
{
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
            window->close();
            return true;
        },
        scope);
    for (QWidget *w : keepEscape)
        preview->m_keepEscape.emplace_back(w);
    if (scope == Scope::Controls)
        window->setProperty(kEscapeClosesProperty, true);
    return preview;
}

void KeyPreview::escapeCloses(QWidget *window)
{
    if (window && !window->property(kEscapeClosesProperty).toBool())
        closeOnEscape(window);
}

bool mayLoseUnstoredEdits()
{
    return prompter().msgBox(QStringLiteral("The changes made in this window are not stored. Close it and lose them?"),
                             vbYesNo + vbQuestion + vbDefaultButton2, QStringLiteral("Vorn"))
           == vbYes;
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !m_handler || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (m_scope == Scope::Window ? target != m_window.data() : target != m_window && !m_window->isAncestorOf(target))
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int code = keyCodeOf(keyEvent->key(), keyEvent->modifiers());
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
