#include "results/SideJobs.h"
#include <gtest/gtest.h>
#include <chrono>
#include <stdexcept>

using namespace vorn;

// The jobs run at the same time: each waits for the other to have begun, which only side by side can end.
TEST(SideJobs, RunSideBySideWhileTheCallerIsCalledBack)
{
    std::atomic<int> begun{0};
    int results[2] = {};
    int idle = 0;
    {
        SideJobs jobs;
        for (int i = 0; i < 2; ++i)
            jobs.start([&, i](const std::atomic<bool> &) {
                ++begun;
                while (begun.load() < 2)
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                results[i] = i + 1;
            });
        jobs.wait(
            0, [&] { ++idle; }, 5);
        jobs.wait(1, {});
    }
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 2);
    EXPECT_GE(idle, 2); // once before waiting, then while the job ran
}

// A job's failure is raised where it is waited for, after every other job was asked to stop and has ended; the
// group's end stops a job nobody waits for.
TEST(SideJobs, AFailureStopsTheOthersAndIsRaisedToTheCaller)
{
    std::atomic<bool> otherEnded{false};
    {
        SideJobs jobs;
        jobs.start([](const std::atomic<bool> &) { throw std::runtime_error("broken"); });
        jobs.start([&](const std::atomic<bool> &stop) {
            while (!stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            otherEnded = true;
        });
        try {
            jobs.wait(0, {});
            FAIL() << "no failure raised";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "broken");
        }
        EXPECT_TRUE(otherEnded.load());
    }
    {
        SideJobs jobs;
        jobs.start([&](const std::atomic<bool> &stop) {
            while (!stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    } // ends without hanging
}
