#include "platform/value/Background.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <chrono>
#include <stdexcept>
#include <algorithm>
#include <vector>

using namespace vb;

// The jobs run at the same time: each waits for the other to have begun, which only side by side can end.
TEST(BackgroundJobs, RunSideBySideWhileTheCallerIsCalledBack)
{
    std::atomic<int> begun{0};
    int results[2] = {};
    int idle = 0;
    {
        BackgroundJobs jobs;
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
TEST(BackgroundJobs, AFailureStopsTheOthersAndIsRaisedToTheCaller)
{
    std::atomic<bool> otherEnded{false};
    {
        BackgroundJobs jobs;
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
        BackgroundJobs jobs;
        jobs.start([&](const std::atomic<bool> &stop) {
            while (!stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    } // ends without hanging
}

// A state guarded by a monitor: a waiter sees every change another thread makes and announces, none lost.
TEST(Monitor, AWaiterSeesEachChangeAnnounced)
{
    Monitor m;
    int value = 0;
    std::vector<int> seen;
    {
        BackgroundJobs jobs;
        jobs.start([&](const std::atomic<bool> &) {
            for (int i = 1; i <= 100; ++i) {
                Monitor::Hold hold(m);
                hold.wait([&] { return value == i - 1 && seen.size() == size_t(i - 1); });
                value = i;
                m.changed();
            }
        });
        for (int i = 1; i <= 100; ++i) {
            Monitor::Hold hold(m);
            hold.wait([&] { return value == i; });
            seen.push_back(value);
            m.changed();
        }
        jobs.wait(0);
    }
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.back(), 100);
    Monitor::Hold hold(m);
    EXPECT_FALSE(hold.waitFor(5, [] { return false; }));
}

// A bounded pipe passes every item in order with at most `ahead` waiting, keeps the user's window alive while it
// waits, raises the maker's failure after the items before it, and lets the maker stop once the user gives up.
TEST(BoundedPipe, PassesItemsInOrderAndEndsEitherWay)
{
    {
        BoundedPipe<std::vector<int>> pipe(4);
        std::atomic<size_t> mostWaiting{0}, made{0}, taken{0};
        BackgroundJobs jobs;
        jobs.start([&](const std::atomic<bool> &) {
            for (int i = 0; i < 500; ++i) {
                std::vector<int> item = pipe.fresh();
                item.assign(3, i);
                ASSERT_TRUE(pipe.put(std::move(item)));
                mostWaiting = std::max(mostWaiting.load(), ++made - taken.load());
            }
            pipe.close(std::make_exception_ptr(std::runtime_error("broken")));
        });
        std::vector<int> item;
        int expected = 0, idle = 0;
        try {
            while (pipe.take(
                item, [&] { ++idle; }, 1)) {
                ++taken;
                EXPECT_EQ(item, std::vector<int>(3, expected++));
                if (expected % 100 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                pipe.giveBack(std::move(item));
            }
            FAIL() << "no failure raised";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "broken");
        }
        jobs.wait(0);
        EXPECT_EQ(expected, 500);
        EXPECT_LE(mostWaiting.load(), 5u); // four in the pipe, one being counted
    }
    {
        BoundedPipe<int> pipe(2);
        std::atomic<bool> refused{false};
        BackgroundJobs jobs;
        jobs.start([&](const std::atomic<bool> &) {
            for (int i = 0;; ++i)
                if (!pipe.put(int(i))) {
                    refused = true;
                    return;
                }
        });
        int first = -1;
        ASSERT_TRUE(pipe.take(first));
        EXPECT_EQ(first, 0);
        pipe.abandon();
        jobs.wait(0);
        EXPECT_TRUE(refused.load());
    }
    {
        BoundedPipe<int> pipe(2);
        pipe.close();
        int item = 0;
        EXPECT_FALSE(pipe.take(item)); // closed without a failure: the end
    }
}
