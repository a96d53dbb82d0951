// Key preview through an application event filter.
#include "app/KeyPreview.h"
#include <QCoreApplication>
#include <QKeyEvent>

namespace vorn {

KeyPreview::KeyPreview(QWidget *window, Handler handler) : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // With no application object nothing is installed, and the window then previews no keys.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !m_handler || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // isAncestorOf stops at window borders, so keys typed in a separate dialog are passed over
    // even when the window is its parent.
    if (target != m_window && !m_window->isAncestorOf(target))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // A true result stops Qt from delivering the key to the target.
    return m_handler(key->key(), key->modifiers());
}

} // namespace vorn
