// Background: the program's one home for work on other threads. Jobs run on threads of their own
// (BackgroundJobs), and the state threads share is guarded by a Monitor (a lock and the change it signals). No
// other code makes a thread, a mutex or a condition variable: the sources test holds it.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace vb {

// State shared between threads. A Hold keeps it locked for its scope; wait() lets the lock go until another
// thread, having changed the state under a Hold of its own, calls changed() and the condition holds.
class Monitor
{
public:
    class Hold
    {
    public:
        explicit Hold(Monitor &m) : m_monitor(m), m_lock(m.m_mutex) {}
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        template <typename Done> void wait(Done done) { m_monitor.m_changed.wait(m_lock, done); }
        // At most ms milliseconds: false when done() still does not hold.
        template <typename Done> bool waitFor(int ms, Done done)
        {
            return m_monitor.m_changed.wait_for(m_lock, std::chrono::milliseconds(ms), done);
        }

    private:
        Monitor &m_monitor;
        std::unique_lock<std::mutex> m_lock;
    };

    // Wakes every waiting Hold to test its condition again.
    void changed() { m_changed.notify_all(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Each job started runs on a thread of its own and is given the group's stop flag, which it reads now and then to
// end early. wait() blocks until a job has ended, calling `idle` every `interval` milliseconds meanwhile (and once
// before), and raises the job's failure, if any, once every job has been stopped. The destructor stops and joins
// every job still running, so no thread outlives the group. start() raises std::system_error when the system
// gives no thread.
class BackgroundJobs
{
public:
    using Job = std::function<void(const std::atomic<bool> &stop)>;

    BackgroundJobs() = default;
    BackgroundJobs(const BackgroundJobs &) = delete;
    BackgroundJobs &operator=(const BackgroundJobs &) = delete;
    ~BackgroundJobs();

    // The job's number, in the order started.
    int start(Job job);
    void wait(int job, const std::function<void()> &idle = {}, int interval = 30);
    // Asks every job to stop and waits for all of them.
    void stopAll();
    const std::atomic<bool> &stopFlag() const { return m_stop; }

private:
    struct Side {
        std::thread thread;
        bool done = false; // guarded by m_state
        std::exception_ptr failure;
    };
    std::list<Side> m_sides; // a list: a side stays in place while its thread runs
    std::atomic<bool> m_stop{false};
    Monitor m_state;
};

} // namespace vb
