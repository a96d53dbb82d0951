#include "platform/ui/VbTimer.h"
#include <QPointer>
#include <exception>

namespace vorn::ui {

VbTimer::VbTimer(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { fireNow(); });
}

void VbTimer::apply()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void VbTimer::setInterval(int ms)
{
    m_interval = ms < 0 ? 0 : ms;
    apply();
}

void VbTimer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    apply();
}

bool VbTimer::fireNow()
{
    // A handler that shows a box runs a nested event loop in which this timer keeps ticking; those ticks
    // must not start the handler a second time underneath itself.
    if (m_running || !m_handler)
        return false;
    m_running = true;
    QPointer<VbTimer> self(this); // the handler may delete the window that owns this timer
    const std::function<void()> handler = m_handler;
    try {
        handler();
    } catch (const std::exception &e) {
        qWarning("timer handler raised: %s", e.what());
    } catch (...) {
        qWarning("timer handler raised an unknown error");
    }
    if (self)
        m_running = false;
    return true;
}

} // namespace vorn::ui
