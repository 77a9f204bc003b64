#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "support/MainThreadChecks.h"
#include "support/TestFixture.h"

using namespace foundation;

class RunLoopTest : public testsupport::Fixture {};

TEST_F(RunLoopTest, PostedTasksRunInOrder) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        dispatch::main([&, i] { order.push_back(i); });
    RunLoop::main().runPending();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(RunLoopTest, AfterFiresExactlyWhenTheManualClockPassesIt) {
    bool fired = false;
    dispatch::after(3.0, [&] { fired = true; });
    advance(2.999);
    EXPECT_FALSE(fired);
    advance(0.001);
    EXPECT_TRUE(fired);
}

TEST_F(RunLoopTest, TimersFireInTimeOrderAtTheirOwnTime) {
    std::vector<std::pair<int, double>> fired;
    const double start = clock().now();
    dispatch::after(0.5, [&] { fired.push_back({2, clock().now() - start}); });
    dispatch::after(0.2, [&] { fired.push_back({1, clock().now() - start}); });
    dispatch::after(2.2, [&] { fired.push_back({3, clock().now() - start}); });
    advance(1.0);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].first, 1);
    EXPECT_NEAR(fired[0].second, 0.2, 1e-6);
    EXPECT_NEAR(fired[1].second, 0.5, 1e-6);
    advance(1.2);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_NEAR(fired[2].second, 2.2, 1e-6);
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsCadenceUntilInvalidated) {
    int count = 0;
    auto timer = Timer::scheduledTimer(1.0, true, [&](Timer& t) {
        if (++count == 3)
            t.invalidate();
    });
    advance(10.0);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFiresAndOneShotTimerFiresOnce) {
    int a = 0, b = 0;
    auto cancelled = Timer::scheduledTimer(0.3, false, [&](Timer&) { ++a; });
    auto once = Timer::scheduledTimer(0.3, false, [&](Timer&) { ++b; });
    cancelled->invalidate();
    advance(5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(once->isValid());
}

TEST_F(RunLoopTest, ScheduledTimerIsKeptAliveByTheRunLoop) {
    int count = 0;
    Timer::scheduledTimer(0.15, false, [&](Timer&) { ++count; });  // handle dropped
    advance(0.15);
    EXPECT_EQ(count, 1);
}

TEST_F(RunLoopTest, GlobalWorkHandsResultsBackToMain) {
    std::atomic<bool> ranOffMain{false};
    bool onMain = false;
    dispatch::global([&] {
        ranOffMain = !dispatch::isMainThread();
        dispatch::main([&] { onMain = dispatch::isMainThread(); });
    });
    EXPECT_TRUE(runUntil([&] { return onMain; }));
    EXPECT_TRUE(ranOffMain);
}

TEST_F(RunLoopTest, GlobalWorkRunsSideBySideWhileEarlierWorkStillRuns) {
    // Eight tasks that each wait for all eight to have begun: they finish only when the pool
    // runs them side by side, starting workers as the earlier ones stay busy.
    constexpr int kTasks = 8;
    std::mutex mutex;
    std::condition_variable begun;
    int running = 0;
    std::atomic<int> metTheOthers{0};
    for (int i = 0; i < kTasks; ++i) {
        dispatch::global([&] {
            std::unique_lock lock(mutex);
            ++running;
            begun.notify_all();
            const std::chrono::duration<double> guard{testsupport::guardSeconds()};
            if (begun.wait_for(lock, guard, [&] { return running == kTasks; }))
                ++metTheOthers;
        });
    }
    dispatch::waitForGlobalIdle();
    EXPECT_EQ(metTheOthers.load(), kTasks) << "tasks that waited " << testsupport::guardSeconds()
                                           << " s for the others to begin beside them, in vain";
}

TEST_F(RunLoopTest, SyncMainRunsInlineOnMainAndWaitsFromElsewhere) {
    int inlineValue = 0;
    dispatch::sync_main([&] { inlineValue = 1; });
    EXPECT_EQ(inlineValue, 1);

    std::atomic<int> fromWorker{0};
    std::atomic<bool> workerDone{false};
    dispatch::global([&] {
        dispatch::sync_main([&] { fromWorker = dispatch::isMainThread() ? 2 : -1; });
        workerDone = fromWorker.load() == 2;
    });
    EXPECT_TRUE(runUntil([&] { return workerDone.load(); }));
}

#ifndef NDEBUG
TEST_F(RunLoopTest, MainThreadAssertionPassesOnMainAndCatchesOtherThreads) {
    testsupport::MainThreadViolations violations;
    dispatch::assertMainThread();
    EXPECT_TRUE(violations.take().empty());

    std::thread([] { dispatch::assertMainThread(); }).join();
    auto caught = violations.take();
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_NE(caught[0].find("MainThreadAssertion"), std::string::npos) << caught[0];
}

TEST(RunLoopDeathTest, MainThreadAssertionAbortsOffTheMainThreadByDefault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RunLoop::main().bindToCurrentThread();
    EXPECT_DEATH(std::thread([] { dispatch::assertMainThread(); }).join(),
                 "called off the main thread");
}
#endif

TEST_F(RunLoopTest, GroupNotifiesOnMainWhenEmpty) {
    DispatchGroup group;
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i) {
        group.enter();
        dispatch::global([&, group]() mutable {
            ++done;
            group.leave();
        });
    }
    bool notified = false;
    group.notify([&] {
        notified = dispatch::isMainThread();
        EXPECT_EQ(done.load(), 4);
    });
    EXPECT_TRUE(runUntil([&] { return notified; }));
}

TEST_F(RunLoopTest, SerialQueueRunsInOrderAndSyncIsReentrant) {
    SerialQueue queue("test.serial");
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        queue.async([&, i] { order.push_back(i); });
    int inner = 0;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        queue.sync([&] { inner = 7; });  // a sync call from the queue itself runs inline
    });
    EXPECT_EQ(inner, 7);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

// An idle queue lends itself to a sync caller, who would only wait: the task runs on the
// caller's thread but is still the queue's one task, so what others queue meanwhile waits for it.
TEST_F(RunLoopTest, ASyncTaskOnAnIdleQueueRunsOnItsCallerAsTheQueuesOnlyTask) {
    SerialQueue queue("test.borrowed");
    queue.sync([] {});  // the queue's thread is up and idle
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    std::vector<std::string> order;
    std::mutex orderMutex;
    auto note = [&](const char* what) {
        std::lock_guard lock(orderMutex);
        order.emplace_back(what);
    };
    std::future<void> drained;
    queue.sync([&] {
        ranOn = std::this_thread::get_id();
        EXPECT_TRUE(queue.isCurrent());
        EXPECT_EQ(SerialQueue::busyTaskCount(), 1u);
        note("sync begins");
        // From another thread, as a second caller would: queued behind the running task.
        std::thread([&] { queue.async([&] { note("queued meanwhile"); }); }).join();
        drained = std::async(std::launch::async, [&] { queue.drain(); });
        for (int i = 0; i < 2000; ++i)
            std::this_thread::yield();
        EXPECT_EQ(drained.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "drain returned while the queue's task still ran";
        note("sync ends");
    });
    EXPECT_EQ(ranOn, caller);
    EXPECT_FALSE(queue.isCurrent());
    drained.get();
    EXPECT_EQ(order, (std::vector<std::string>{"sync begins", "sync ends", "queued meanwhile"}));
    EXPECT_EQ(SerialQueue::busyTaskCount(), 0u);
}

// A queue with work in hand runs a sync task on its own thread after that work, as before.
TEST_F(RunLoopTest, ASyncTaskOnABusyQueueWaitsItsTurnOnTheQueuesThread) {
    SerialQueue queue("test.busy");
    std::thread::id worker;
    std::promise<void> release;
    auto released = release.get_future().share();
    queue.async([&, released] {
        worker = std::this_thread::get_id();
        released.wait();
    });
    std::thread::id ranOn;
    auto caller = std::async(std::launch::async,
                             [&] { queue.sync([&] { ranOn = std::this_thread::get_id(); }); });
    // Released once the sync task is queued behind the running one.
    while (SerialQueue::busyTaskCount() < 2)
        std::this_thread::yield();
    EXPECT_EQ(caller.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    release.set_value();
    caller.get();
    EXPECT_EQ(ranOn, worker);
}

// What a queue's tasks capture belongs to its owner: none runs after the queue is gone.
TEST_F(RunLoopTest, ASerialQueueEndsOnlyAfterItsTasks) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("test.ending");
        for (int i = 0; i < 20; ++i) {
            queue.async([&ran] {
                volatile long work = 0;
                for (long k = 0; k < 200000; ++k)
                    work = work + k;
                ++ran;
            });
        }
    }
    EXPECT_EQ(ran.load(), 20);
    EXPECT_EQ(SerialQueue::busyTaskCount(), 0u);

    // A task that destroys its own queue cannot wait for itself: what is left is dropped.
    auto* queue = new SerialQueue("test.self");
    std::atomic<bool> go{false}, later{false};
    std::promise<void> ended;
    queue->async([&] {
        while (!go)
            std::this_thread::yield();
        delete queue;
        ended.set_value();
    });
    queue->async([&] { later = true; });
    go = true;
    ended.get_future().wait();
    EXPECT_FALSE(later.load());
}

TEST_F(RunLoopTest, RunSleepsUntilAWatchedDescriptorHasInput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto& loop = RunLoop::main();
    std::thread::id ranOn;
    auto watch = loop.watch(fds[0], [&] {
        char byte;
        ASSERT_EQ(::read(fds[0], &byte, 1), 1);
        ranOn = std::this_thread::get_id();
        loop.stop();
    });
    std::thread writer([&] { ASSERT_EQ(::write(fds[1], "x", 1), 1); });
    const auto wakes = loop.wakeCount();
    loop.run();
    writer.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // Woken by the descriptor (and at most a post on the way), not by polling.
    EXPECT_LE(loop.wakeCount() - wakes, 2u);
    loop.unwatch(watch);
    ::close(fds[0]);
    ::close(fds[1]);
}

// On the real clock the loop sleeps until the next timer is due, in one sleep: a timeout cut
// short (a wrong unit) would still fire the timer on time, after waking the loop over and over.
// The only test on the real clock: no manual clock can show how long the loop slept.
TEST_F(RunLoopTest, RunSleepsUntilATimerIsDueInOneSleep) {
    Clock::useReal();
    auto& loop = RunLoop::main();
    const double due = Clock::current().now() + 0.05;
    double firedAt = 0;
    dispatch::after(0.05, [&] {
        firedAt = Clock::current().now();
        loop.stop();
    });
    const auto wakes = loop.wakeCount();
    loop.run();
    EXPECT_GE(firedAt, due);
    // The sleep itself, and at most a nanosecond's rounding short of the time and a post.
    EXPECT_LE(loop.wakeCount() - wakes, 3u);
}
