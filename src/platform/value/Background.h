// Background: the program's one home for work on other threads. Jobs run on threads of their own
// (BackgroundJobs), items pass from one thread to another through a BoundedPipe, and the state threads share is
// guarded by a Monitor (a lock and the change it signals). No other code makes a thread, a mutex or a condition
// variable: the sources test holds it.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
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

// Items passed from the one thread that makes them to the one that uses them, at most `ahead` waiting: put()
// waits while the pipe is full, take() while it is empty (calling idle every `interval` milliseconds meanwhile,
// so a window stays alive). The maker ends with close(), with its failure if any, which take() raises once the
// items before it are taken; a user that gives up calls abandon(), and the maker's next put() gives false. Items
// used go back through giveBack() and out again through fresh(), their memory kept.
template <typename T> class BoundedPipe
{
public:
    explicit BoundedPipe(size_t ahead) : m_ahead(ahead) {}

    bool put(T &&item)
    {
        Monitor::Hold hold(m_state);
        hold.wait([&] { return m_abandoned || m_items.size() < m_ahead; });
        if (m_abandoned)
            return false;
        m_items.push_back(std::move(item));
        m_state.changed();
        return true;
    }
    void close(std::exception_ptr failure = {})
    {
        Monitor::Hold hold(m_state);
        m_closed = true;
        m_failure = std::move(failure);
        m_state.changed();
    }
    // The next item; false at the end.
    bool take(T &item, const std::function<void()> &idle = {}, int interval = 30)
    {
        for (;;) {
            {
                Monitor::Hold hold(m_state);
                if (hold.waitFor(interval, [&] { return m_closed || !m_items.empty(); })) {
                    if (m_items.empty()) {
                        if (m_failure)
                            std::rethrow_exception(m_failure);
                        return false;
                    }
                    item = std::move(m_items.front());
                    m_items.pop_front();
                    m_state.changed();
                    return true;
                }
            }
            if (idle)
                idle();
        }
    }
    void abandon()
    {
        Monitor::Hold hold(m_state);
        m_abandoned = true;
        m_state.changed();
    }
    T fresh()
    {
        Monitor::Hold hold(m_state);
        if (m_free.empty())
            return T();
        T item = std::move(m_free.front());
        m_free.pop_front();
        return item;
    }
    void giveBack(T &&item)
    {
        Monitor::Hold hold(m_state);
        m_free.push_back(std::move(item));
    }

private:
    Monitor m_state;
    std::deque<T> m_items, m_free;
    const size_t m_ahead;
    bool m_closed = false, m_abandoned = false;
    std::exception_ptr m_failure;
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
