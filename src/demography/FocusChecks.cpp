/*
 * Watches a control through an event filter and, after a focus move made by the user, queues the
 * check for the next pass of the event loop.
 */
#include "demography/FocusChecks.h"
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vorn::demog {

namespace {

class FocusOutFilter : public QObject
{
public:
    FocusOutFilter(QWidget *control, std::function<void()> check) : QObject(control), m_check(std::move(check)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // Only the user's own moves: not a window or a message box taking the focus, nor the window closing.
            const Qt::FocusReason r = static_cast<QFocusEvent *>(event)->reason();
            if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason
                || r == Qt::ShortcutFocusReason) {
                // The check runs later, when the control may be gone or hidden; either way it is
                // skipped. With the filter as context, the queued call is also dropped if the
                // filter is destroyed first.
                QPointer<QObject> alive(watched);
                QTimer::singleShot(0, this, [this, alive] {
                    if (alive && static_cast<QWidget *>(alive.data())->isVisible())
                        m_check();
                });
            }
        }
        // The event is not consumed, so the control still handles its own focus loss.
        return false;
    }

private:
    std::function<void()> m_check;
};

} // namespace

void onUserFocusOut(QWidget *control, std::function<void()> check)
{
    // The control is the filter's parent and deletes it.
    control->installEventFilter(new FocusOutFilter(control, std::move(check)));
}

} // namespace vorn::demog
