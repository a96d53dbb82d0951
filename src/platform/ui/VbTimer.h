// VbTimer: a timer with the old control's rules (Interval, Enabled, no re-entered handler) and a synchronous fireNow().
#pragma once
#include <QObject>
#include <QTimer>
#include <functional>

namespace vorn::ui {

class VbTimer : public QObject
{
    Q_OBJECT
public:
    explicit VbTimer(QObject *parent = nullptr);

    void setHandler(std::function<void()> handler) { m_handler = std::move(handler); }
    // Changing the interval of an enabled timer restarts its count.
    void setInterval(int ms);
    int interval() const { return m_interval; }
    // Enabling an enabled timer changes nothing; disabling stops it.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Runs the handler now, as a tick would (skipped when the handler is already running).
    // Returns whether it ran. The handler should guard its own errors; anything that escapes is logged.
    bool fireNow();
    bool isRunning() const { return m_running; }

private:
    void apply();
    QTimer m_timer;
    std::function<void()> m_handler;
    int m_interval = 0;
    bool m_enabled = false;
    bool m_running = false;
};

} // namespace vorn::ui
