// Jobs on threads of their own, waited for by a caller that keeps its window alive.
#include "platform/value/Background.h"
#include <iterator>

namespace vb {

BackgroundJobs::~BackgroundJobs()
{
    stopAll();
}

int BackgroundJobs::start(Job job)
{
    Side &s = m_sides.emplace_back();
    s.thread = std::thread([this, &s, job = std::move(job)] {
        try {
            // An exception that left the thread's function would end the program, so it is kept
            // for wait() to raise on the waiting thread.
            job(m_stop);
        } catch (...) {
            s.failure = std::current_exception();
        }
        {
            // Set under the lock, so a waiter that has just tested done cannot miss the signal
            // that follows.
            const Monitor::Hold hold(m_state);
            s.done = true;
        }
        m_state.changed();
    });
    return int(m_sides.size()) - 1;
}

void BackgroundJobs::wait(int job, const std::function<void()> &idle, int interval)
{
    Side &s = *std::next(m_sides.begin(), job);
    if (idle)
        idle();
    for (;;) {
        {
            Monitor::Hold hold(m_state);
            if (hold.waitFor(interval, [&] { return s.done; }))
                break;
        }
        // Runs with the lock let go, so a slow idle does not hold up a job that is ending.
        if (idle)
            idle();
    }
    if (s.thread.joinable())
        s.thread.join();
    if (s.failure) {
        stopAll();
        std::rethrow_exception(s.failure);
    }
}

void BackgroundJobs::stopAll()
{
    // The flag goes up before the first join, so the jobs wind down side by side.
    m_stop.store(true);
    for (Side &s : m_sides)
        if (s.thread.joinable())
            s.thread.join();
}

} // namespace vb
