/*
 * Watches the application's events for one window and acts on two kinds of them. On Polish, which
 * Qt sends a widget before it is first shown, a spin box loses the right to take the focus by
 * wheel. On Wheel, a spin box without the focus never sees the event, and the widgets around it
 * get it instead.
 */
#include "platform/ui/WheelFocus.h"
#include "platform/ui/WindowFilter.h"
#include <QAbstractSpinBox>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vorn::ui {

namespace {

class WheelFocus : public QObject
{
public:
    explicit WheelFocus(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t != QEvent::Wheel && t != QEvent::Polish) || !m_window || !watched->isWidgetType())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        if (target != m_window && !m_window->isAncestorOf(target))
            return false;
        if (t == QEvent::Polish) {
            // A wheel would otherwise give the box the focus first, and then change it.
            if (auto *box = qobject_cast<QAbstractSpinBox *>(target); box && box->focusPolicy() == Qt::WheelFocus)
                box->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        QAbstractSpinBox *box = qobject_cast<QAbstractSpinBox *>(target);
        // The wheel may land on the line edit inside the box, whose parent is the box.
        if (!box && target->parentWidget())
            box = qobject_cast<QAbstractSpinBox *>(target->parentWidget());
        if (!box || box->hasFocus())
            return false;
        // Left unaccepted, the wheel is offered by Qt to the parent widget, so a scroll area
        // around the box still scrolls.
        event->ignore();
        return true;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void wheelChangesOnlyFocusedBoxes(QWidget *window)
{
    filterOncePerWindow(window, "vornWheelFocus", [window] { return new WheelFocus(window); });
}

} // namespace vorn::ui
