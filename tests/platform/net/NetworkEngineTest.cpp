/*
 * Checks the engine that runs transfers on a network thread: when a transfer starts and stops
 * counting as in flight, how long the thread sleeps, and how huge intervals are treated. A test
 * typically builds a task with `transfer`, hands it to `start`, and pumps the main loop with
 * `runUntil` until the completion has reported back. Completions run on the network thread, so the
 * flags and counters they share with the test are atomic, or the result is handed on to the main
 * loop first. The last test covers the fixture's own wait for everything to come to rest.
 */
#include "platform/net/NetworkEngine.h"

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Shared.h"

using testsupport::CannedResponse;

namespace nettest {
namespace {

// Completions capture test locals by reference, so a test has to wait for its transfers before it
// returns; otherwise the network thread would write to variables that are gone.
class NetworkEngineTest : public NetFixture {
  protected:
    // A transfer of `path` whose completion runs `then` on the network thread.
    std::shared_ptr<net::TransferTask> transfer(const std::string& path,
                                                std::function<void(net::TransferResult)> then) {
        auto task = std::make_shared<net::TransferTask>();
        task->request = get(path);
        task->onComplete = std::move(then);
        return task;
    }
};

TEST_F(NetworkEngineTest, ATransferCountsUntilItsCompletionHasReturned) {
    // The lambda is called on the spot by the trailing `()`, so the route receives a finished
    // response and not a handler function.
    service.route("GET", "/slow", [] {
        auto answer = CannedResponse::text("late");
        // Keeps the transfer in flight while the test reads the count after `start`; an instant
        // answer could be over by then.
        answer.delaySeconds = 0.05;
        return answer;
    }());
    auto engine = net::NetworkEngine::shared();
    EXPECT_EQ(engine->transfersInFlight(), 0u);
    std::atomic<std::size_t> countedInCompletion{0};
    std::atomic<bool> done{false};
    engine->start(transfer("/slow", [&](net::TransferResult result) {
        EXPECT_EQ(result.body, "late");
        countedInCompletion = net::transfersInFlight();
        done = true;
    }));
    EXPECT_EQ(engine->transfersInFlight(), 1u) << "counted from the moment it is queued";
    // `done` is set inside the completion, when the transfer still counts, so the drop to 0 has to
    // be waited for separately.
    ASSERT_TRUE(runUntil([&] { return done.load() && engine->transfersInFlight() == 0; }));
    EXPECT_EQ(countedInCompletion.load(), 1u) << "still counted while its completion runs";
}

TEST_F(NetworkEngineTest, CancelledAndFailedTransfersStopCounting) {
    auto engine = net::NetworkEngine::shared();
    std::atomic<int> completions{0};
    auto id = engine->start(transfer("/never", [&](net::TransferResult) { ++completions; }));
    // Nothing waits between start and cancel, so the request may not have left yet; its completion
    // has to run all the same.
    engine->cancel(id);
    auto unwritable = transfer("/x", [&](net::TransferResult result) {
        EXPECT_TRUE(result.error);
        ++completions;
    });
    // The parent folder does not exist, so the file cannot be created and the transfer has to end
    // with an error.
    unwritable->outputFile = sandbox() / "no-such-folder" / "file";
    engine->start(unwritable);
    ASSERT_TRUE(runUntil([&] { return completions == 2 && engine->transfersInFlight() == 0; }));
}

// A caller may ask for an interval past what the clock can count: it waits as long as it
// has to, rather than timing out at once.
TEST_F(NetworkEngineTest, HugeIntervalsWaitForTheAnswer) {
    service.route("GET", "/slow", [] {
        auto answer = CannedResponse::text("late");
        answer.delaySeconds = 0.05;
        return answer;
    }());
    auto engine = net::NetworkEngine::shared();
    // 9.3e9 seconds fits a double with ease, but as nanoseconds it is 9.3e18, just past the signed
    // 64-bit maximum of about 9.22e18. The other two are out of range in any unit.
    for (double seconds : {1e300, std::numeric_limits<double>::infinity(), 9.3e9}) {
        SCOPED_TRACE(seconds);
        std::atomic<bool> done{false};
        // Not atomic itself: it is written before `done` is set and read only after `done` has
        // been seen, which orders the two accesses.
        net::TransferResult got;
        auto task = std::make_shared<net::TransferTask>();
        task->request = get("/slow", seconds);
        // The request's time-out and the task's deadline are separate limits, so both get the huge
        // value.
        task->deadlineSeconds = seconds;
        task->onComplete = [&](net::TransferResult result) {
            got = std::move(result);
            done = true;
        };
        engine->start(task);
        ASSERT_TRUE(runUntil([&] { return done.load(); }));
        EXPECT_FALSE(got.error);
        EXPECT_EQ(got.body, "late");
    }
}

// A process at rest does not tick: with no transfer the network thread waits until it is
// woken (a transfer queued or cancelled, the engine's end), and with one in flight it wakes
// for that transfer's time-out, not once a second.
TEST_F(NetworkEngineTest, TheNetworkThreadWaitsForWorkOrATimeOutNeverForATick) {
    service.route("GET", "/held", [] {
        auto answer = CannedResponse::text("a body that never ends");
        // The body stops after 4 bytes, so the transfer stays open until the test cancels it.
        answer.stallAfter = 4;
        return answer;
    }());
    auto engine = net::NetworkEngine::shared();
    // The network thread settles into its wait in its own time, so the state is polled; one
    // without a `timeoutMs` counts as not there yet.
    const auto waitingFor = [&](auto accept) {
        return runUntil([&] {
            const auto state = engine->waitState();
            return state.timeoutMs && accept(*state.timeoutMs);
        });
    };
    // Has to compare greater than a transfer's real wait, since `ms < forever` below is how the
    // test tells the two apart.
    constexpr long forever = net::NetworkEngine::kWaitUntilWoken;
    ASSERT_TRUE(waitingFor([](long ms) { return ms == forever; })) << "a new engine, idle";

    std::atomic<bool> done{false};
    auto task = transfer("/held", [&](net::TransferResult result) {
        EXPECT_TRUE(result.cancelled);
        done = true;
    });
    // Replaces the request made by `transfer` to give a known time-out: 30 s is 30000 ms, and the
    // upper bound below leaves one millisecond on top.
    task->request = get("/held", 30);
    const auto id = engine->start(task);
    ASSERT_TRUE(waitingFor([](long ms) { return ms < forever; }));
    const long inFlight = *engine->waitState().timeoutMs;
    EXPECT_GT(inFlight, 1000) << "no tick while a transfer waits for its answer";
    EXPECT_LE(inFlight, 30001) << "woken for the transfer's own time-out";

    engine->cancel(id);
    ASSERT_TRUE(runUntil([&] { return done.load() && engine->transfersInFlight() == 0; }));
    ASSERT_TRUE(waitingFor([](long ms) { return ms == forever; }))
        << "once the transfer is gone, waits until woken again";
}

TEST_F(NetworkEngineTest, NoEngineNoTransfers) {
    // An engine made earlier goes with the shared instances, so the free function has none to ask
    // and must answer 0 by itself.
    foundation::resetSharedInstances();
    EXPECT_EQ(net::transfersInFlight(), 0u);
    EXPECT_FALSE(foundation::Shared<net::NetworkEngine>::exists()) << "asking starts no engine";
}

// The fixture's wait for rest: what answers set going through the worker pool and a
// serial queue has reached the main loop and run before it returns, on an unmoved clock.
TEST_F(NetworkEngineTest, RunUntilQuietReturnsOnceWhatTheAnswersSetGoingHasRun) {
    service.route("GET", "/slow", [] {
        auto answer = CannedResponse::text("late");
        answer.delaySeconds = 0.05;
        return answer;
    }());
    service.route("GET", "/fast", CannedResponse::text("soon"));
    foundation::SerialQueue queue("test-hand-over");
    std::vector<std::string> arrived;
    // A body passes from the network thread to the worker pool, then to the serial queue, then to
    // the main loop. Each step is queued from inside the one before, so a wait that watched only
    // one of these places could return too soon.
    auto handOver = [&](net::TransferResult result) {
        foundation::dispatch::global([&queue, &arrived, body = std::move(result.body)] {
            queue.async([&arrived, body] {
                foundation::dispatch::main([&arrived, body] { arrived.push_back(body); });
            });
        });
    };
    bool timerFired = false;
    // Due one second on by the manual clock, so it stays pending until `advance(1)` below, however
    // long the transfers really take.
    foundation::dispatch::after(1, [&] { timerFired = true; });
    const double before = clock().now();
    net::NetworkEngine::shared()->start(transfer("/slow", handOver));
    net::NetworkEngine::shared()->start(transfer("/fast", handOver));

    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(arrived.size(), 2u);
    EXPECT_EQ(service.requestCount(), 2u);
    EXPECT_EQ(clock().now(), before) << "the manual clock stays where it was";
    EXPECT_FALSE(timerFired) << "what waits on the clock still waits";
    EXPECT_EQ(net::transfersInFlight(), 0u);
    EXPECT_EQ(foundation::SerialQueue::busyTaskCount(), 0u);
    EXPECT_TRUE(foundation::dispatch::isGlobalIdle());

    // Reaches the timer's due time exactly, and has to run it before returning, as the next line
    // checks without a wait.
    advance(1);
    EXPECT_TRUE(timerFired);
    ASSERT_TRUE(runUntilQuiet()) << "at rest already: returns at once";
}

}  // namespace
}  // namespace nettest
