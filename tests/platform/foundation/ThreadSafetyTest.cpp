#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Published.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "support/TestFixture.h"

using namespace foundation;

namespace {

// The longest a test waits for other threads before it calls the wait a hang.
const std::chrono::duration<double> kHang{testsupport::guardSeconds()};

// Runs `work` on a detached thread: a thread stuck in a deadlock must not keep the test
// from reporting it.
template <class Work>
auto onDetachedThread(Work work) {
    auto result = std::make_shared<std::promise<decltype(work())>>();
    auto future = result->get_future();
    std::thread([result, work] { result->set_value(work()); }).detach();
    return future;
}

// Two threads meet here: each says it has arrived and waits for the other.
class Meeting {
  public:
    void arriveAndWait(int who) {
        std::unique_lock lock(mutex_);
        arrived_ |= 1 << who;
        changed_.notify_all();
        changed_.wait_for(lock, kHang, [&] { return arrived_ == 3; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
};

Meeting& meeting() {
    static Meeting m;
    return m;
}

struct Second;

// The first builds while the second is being built on another thread and asks for it;
// the second, while being built, looks whether the first exists.
struct First {
    First() {
        meeting().arriveAndWait(0);
        value = 1 + Shared<Second>::exists();
    }
    int value = 0;
};

struct Second {
    Second() {
        meeting().arriveAndWait(1);
        seesFirst = Shared<First>::exists();
    }
    bool seesFirst = false;
};

struct SelfUser {
    SelfUser() { Shared<SelfUser>::instance(); }
};

struct Tracked {
    static inline std::atomic<int> alive{0};
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
    int value = 42;
};

class ThreadSafetyTest : public testsupport::Fixture {};

TEST_F(ThreadSafetyTest, SharedInstancesBuiltAtOnceOnTwoThreadsThatUseEachOtherDoNotDeadlock) {
    auto first = onDetachedThread([] { return Shared<First>::instance().value; });
    auto second = onDetachedThread([] { return Shared<Second>::instance().seesFirst; });
    ASSERT_EQ(first.wait_for(kHang), std::future_status::ready)
        << "deadlocked: the first instance is not built after " << kHang.count() << " s";
    ASSERT_EQ(second.wait_for(kHang), std::future_status::ready)
        << "deadlocked: the second instance is not built after " << kHang.count() << " s";
    EXPECT_GE(first.get(), 1);
    second.get();
    // Whoever won, there is one instance of each from now on.
    EXPECT_EQ(&Shared<First>::instance(), &Shared<First>::instance());
    EXPECT_TRUE(Shared<Second>::exists());
}

TEST_F(ThreadSafetyTest, AConstructorThatAsksForItsOwnInstanceIsAnError) {
    EXPECT_THROW(Shared<SelfUser>::instance(), std::logic_error);
    EXPECT_FALSE(Shared<SelfUser>::exists());
}

TEST_F(ThreadSafetyTest, AReferenceStaysValidWhileAnotherThreadResets) {
    Tracked::alive = 0;
    std::promise<void> gotReference;
    std::promise<void> resetDone;
    auto worker = std::async(std::launch::async, [&] {
        Tracked& object = Shared<Tracked>::instance();
        gotReference.set_value();
        resetDone.get_future().wait();
        return object.value;  // read after the instance was reset on the main thread
    });
    gotReference.get_future().wait();
    Shared<Tracked>::reset();
    EXPECT_FALSE(Shared<Tracked>::exists());
    EXPECT_EQ(Tracked::alive.load(), 1);
    resetDone.set_value();
    EXPECT_EQ(worker.get(), 42);
}

TEST_F(ThreadSafetyTest, SyncMainHandsATaskExceptionToTheWaitingThread) {
    auto worker = onDetachedThread([] {
        try {
            dispatch::sync_main([] { throw std::runtime_error("task failed"); });
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("nothing thrown");
    });
    ASSERT_TRUE(runUntil(
        [&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(worker.get(), "task failed");
    // Inline on the main thread the exception passes straight through.
    EXPECT_THROW(dispatch::sync_main([] { throw std::runtime_error("inline"); }),
                 std::runtime_error);
}

TEST_F(ThreadSafetyTest, ASyncTaskDroppedUnrunEndsTheWaitWithAnError) {
    auto worker = onDetachedThread([] {
        try {
            dispatch::sync_main([] {});
        } catch (const std::runtime_error&) {
            return true;
        }
        return false;
    });
    const auto deadline = std::chrono::steady_clock::now() + kHang;
    while (RunLoop::main().pendingTaskCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    RunLoop::main().reset();  // as between tests: the task goes without running
    ASSERT_EQ(worker.wait_for(kHang), std::future_status::ready)
        << "a hang: sync_main has not returned after " << kHang.count() << " s";
    EXPECT_TRUE(worker.get());
}

TEST_F(ThreadSafetyTest, SerialQueueSyncRethrowsAndTheQueueCarriesOn) {
    SerialQueue queue("test.throwing");
    auto caller = onDetachedThread([&queue] {
        try {
            queue.sync([] { throw std::runtime_error("queue task failed"); });
        } catch (const std::runtime_error&) {
            return true;
        }
        return false;
    });
    ASSERT_EQ(caller.wait_for(kHang), std::future_status::ready)
        << "a hang: the queue's sync has not returned after " << kHang.count() << " s";
    EXPECT_TRUE(caller.get());
    int after = 0;
    queue.sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
}

TEST_F(ThreadSafetyTest, TheLoopsThreadCanBeAskedFromAnyThreadWhileItIsRebound) {
    std::atomic<bool> stop{false};
    auto asker = std::async(std::launch::async, [&] {
        int answers = 0;
        while (!stop.load())
            answers += RunLoop::main().isCurrent() ? 1 : 0;
        return answers;
    });
    for (int i = 0; i < 1000; ++i)
        RunLoop::main().bindToCurrentThread();
    stop = true;
    EXPECT_EQ(asker.get(), 0);
    EXPECT_TRUE(RunLoop::main().isCurrent());
}

// Under ThreadSanitizer this is the test that matters: readers copy the value while the
// writer replaces it, and every copy is a whole version, never older than one seen before.
TEST_F(ThreadSafetyTest, APublishedValueIsReadWholeWhileAnotherThreadReplacesIt) {
    Published<std::vector<int>> published;
    published.store(std::make_shared<const std::vector<int>>(16, 0));
    std::atomic<bool> stop{false};
    auto reader = std::async(std::launch::async, [&] {
        int latest = 0;
        bool whole = true;
        while (!stop.load()) {
            auto value = published.load();
            whole = whole && value->size() == 16 && value->front() == value->back() &&
                    value->front() >= latest;
            latest = value->front();
        }
        return whole;
    });
    for (int version = 1; version <= 2000; ++version)
        published.store(std::make_shared<const std::vector<int>>(16, version));
    stop = true;
    EXPECT_TRUE(reader.get());
    EXPECT_EQ(published.load()->front(), 2000);
}

}  // namespace
