// Jobs side by side on threads of their own.
#include "results/SideJobs.h"
#include <chrono>
#include <iterator>

namespace vorn {

// Each thread stores its failure before setting done, and wait joins the thread before reading it,
// so the exception needs no lock. The stop flag is never cleared, so a job started after stopAll
// finds it already set.
SideJobs::~SideJobs()
{
    stopAll();
}

int SideJobs::start(Job job)
{
    Side &s = m_sides.emplace_back();
    s.thread = std::thread([this, &s, job = std::move(job)] {
        try {
            job(m_stop);
        } catch (...) {
            s.failure = std::current_exception();
        }
        {
            // Without the lock, the notification could fall between a waiter's check and its
            // sleep.
            const std::lock_guard lock(m_mutex);
            s.done = true;
        }
        m_changed.notify_all();
    });
    return int(m_sides.size()) - 1;
}

void SideJobs::wait(int job, const std::function<void()> &idle, int interval)
{
    Side &s = *std::next(m_sides.begin(), job);
    if (idle)
        idle();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_changed.wait_for(lock, std::chrono::milliseconds(interval), [&] { return s.done; }))
                break;
        }
        if (idle)
            idle();
    }
    // A joined thread can't be joined again, so wait is called once per job.
    s.thread.join();
    if (s.failure) {
        stopAll();
        std::rethrow_exception(s.failure);
    }
}

void SideJobs::stopAll()
{
    m_stop.store(true);
    for (Side &s : m_sides)
        if (s.thread.joinable())
            s.thread.join();
}

} // namespace vorn
