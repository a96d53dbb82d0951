// SideJobs: jobs run side by side on threads of their own, waited for by a caller that keeps its window alive.
#pragma once
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace vorn {

// Each job started runs on a thread of its own and is given the group's stop flag, which it reads now and then to
// end early. wait() blocks until a job has ended, calling `idle` every `interval` milliseconds meanwhile (and once
// before), and raises the job's failure, if any, once every job has been stopped. The destructor stops and joins
// every job still running, so no thread outlives the group.
class SideJobs
{
public:
    using Job = std::function<void(const std::atomic<bool> &stop)>;

    SideJobs() = default;
    SideJobs(const SideJobs &) = delete;
    SideJobs &operator=(const SideJobs &) = delete;
    ~SideJobs();

    // The job's number, in the order started.
    int start(Job job);
    void wait(int job, const std::function<void()> &idle, int interval = 30);
    // Asks every job to stop and waits for all of them.
    void stopAll();
    const std::atomic<bool> &stopFlag() const { return m_stop; }

private:
    struct Side {
        std::thread thread;
        bool done = false; // guarded by m_mutex
        std::exception_ptr failure;
    };
    std::list<Side> m_sides; // a list: a side stays in place while its thread runs
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace vorn
