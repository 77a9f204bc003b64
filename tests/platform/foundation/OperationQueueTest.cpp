#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/OperationQueue.h"
#include "support/TestFixture.h"

using namespace foundation;

class OperationQueueTest : public testsupport::Fixture {};

namespace {
// Busy work that the optimiser keeps.
void spin(int rounds) {
    std::atomic<int> sink{0};
    for (int i = 0; i < rounds; ++i)
        sink.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

TEST_F(OperationQueueTest, MaxConcurrencyIsRespected) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(3);
    std::atomic<int> running{0}, peak{0}, done{0};
    for (int i = 0; i < 30; ++i) {
        queue.addOperationWithBlock([&] {
            int now = ++running;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            spin(20000);
            --running;
            ++done;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(done.load(), 30);
    EXPECT_LE(peak.load(), 3);
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST_F(OperationQueueTest, SerialQueueTakesHigherPriorityFirst) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::mutex m;
    std::vector<std::string> order;
    std::atomic<bool> release{false};
    auto gate = BlockOperation::make([&] {
        while (!release) {
        }
    });
    queue.addOperation(gate);
    auto add = [&](const char* name, QueuePriority p) {
        auto op = BlockOperation::make([&, name] {
            std::lock_guard lock(m);
            order.push_back(name);
        });
        op->setQueuePriority(p);
        queue.addOperation(op);
    };
    add("low", QueuePriority::VeryLow);
    add("normal", QueuePriority::Normal);
    add("high", QueuePriority::VeryHigh);
    add("normal2", QueuePriority::Normal);
    release = true;
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<std::string>{"high", "normal", "normal2", "low"}));
}

TEST_F(OperationQueueTest, CancelledOperationSkipsItsWorkButRunsItsCompletion) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::atomic<bool> release{false};
    queue.addOperationWithBlock([&] {
        while (!release) {
        }
    });
    std::atomic<bool> worked{false}, completed{false};
    auto op = BlockOperation::make([&] { worked = true; });
    op->setCompletionBlock([&] { completed = true; });
    queue.addOperation(op);
    queue.cancelAllOperations();
    release = true;
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(worked);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(op->isCancelled());
    EXPECT_TRUE(op->isFinished());
}

TEST_F(OperationQueueTest, WaitUntilFinishedBlocksTheCaller) {
    OperationQueue queue;
    std::atomic<int> value{0};
    auto op = BlockOperation::make([&] {
        spin(100000);
        value = 42;
    });
    queue.addOperation(op);
    op->waitUntilFinished();
    EXPECT_EQ(value.load(), 42);
}
