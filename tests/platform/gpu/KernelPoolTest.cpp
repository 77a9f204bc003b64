#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/KernelPool.h"

namespace {

// Sets the pool's thread count for one test and puts the old one back.
class KernelPoolTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = pool().threadCount(); }
    void TearDown() override { pool().setThreadCount(saved_); }
    static gpu::KernelPool& pool() { return gpu::KernelPool::shared(); }

  private:
    int saved_ = 1;
};

// Big enough a job to be shared out.
constexpr long kWideRow = 1 << 20;

}  // namespace

TEST_F(KernelPoolTest, EveryRowIsVisitedOnceWhateverTheThreadCount) {
    for (int threads : {1, 2, 3, 8}) {
        pool().setThreadCount(threads);
        // Past 65,535 rows a band's first row no longer fits 16 bits.
        for (int rows : {1, 2, 7, 640, 2048, 70001}) {
            std::vector<std::atomic<int>> visits(static_cast<std::size_t>(rows));
            std::atomic<bool> emptyBand{false};
            pool().parallelRows(rows, kWideRow, [&](int y0, int y1) {
                if (y0 >= y1)
                    emptyBand = true;
                for (int y = y0; y < y1; ++y)
                    visits[std::size_t(y)].fetch_add(1);
            });
            EXPECT_FALSE(emptyBand) << threads << " threads, " << rows << " rows";
            for (int y = 0; y < rows; ++y)
                ASSERT_EQ(visits[std::size_t(y)].load(), 1)
                    << threads << " threads, " << rows << " rows, row " << y;
        }
    }
}

// A thread that runs its kernels alone takes every row itself, in order: a small kernel in one
// band, a larger one in steps (before each of which it would give way to a render); the
// others' kernels still share theirs out.
TEST_F(KernelPoolTest, AThreadThatRunsItsKernelsAloneRunsThemItselfInOrder) {
    pool().setThreadCount(4);
    const auto caller = std::this_thread::get_id();
    std::vector<std::pair<int, int>> bands;
    std::atomic<bool> elsewhere{false};
    auto record = [&](int y0, int y1) {
        if (std::this_thread::get_id() != caller)
            elsewhere = true;
        bands.emplace_back(y0, y1);
    };
    {
        gpu::KernelPool::CallingThreadOnly alone;
        // 64 rows of 1,024: 65,536, under one step.
        pool().parallelRows(64, 1024, record);
        EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 64}}));
        bands.clear();
        // 640 rows of 1,024: 655,360, five steps of 128 rows.
        pool().parallelRows(640, 1024, record);
        EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{
                             {0, 128}, {128, 256}, {256, 384}, {384, 512}, {512, 640}}));
        bands.clear();
        // 48 rows of a million: three steps, none under 16 rows.
        pool().parallelRows(48, kWideRow, record);
        EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 16}, {16, 32}, {32, 48}}));
        bands.clear();
        // 640 rows of a million: the most steps, 32 of 20 rows.
        pool().parallelRows(640, kWideRow, record);
    }
    EXPECT_FALSE(elsewhere);
    ASSERT_EQ(bands.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(bands[std::size_t(i)], std::make_pair(20 * i, 20 * i + 20));
    std::atomic<int> count{0};
    pool().parallelRows(640, kWideRow, [&](int, int) { ++count; });
    EXPECT_GT(count.load(), 1) << "shared out again once it is gone";
}

// Renders come first, but work in the background always moves on: beside a render in flight,
// a thread running alone still runs its kernel (after a bounded wait before each step), in its
// ten steps of 16 rows; hurried by someone waiting for it, it shares the kernel out over the
// pool, in the pool's bands.
TEST_F(KernelPoolTest, AThreadRunningAloneGivesWayToRendersUnlessHurried) {
    pool().setThreadCount(4);
    const gpu::KernelPool::Foreground render;
    struct Bands {
        int count = 0;
        bool elsewhere = false;
    };
    auto aloneBands = [&] {
        return std::async(std::launch::async, [&] {
            const auto caller = std::this_thread::get_id();
            const gpu::KernelPool::CallingThreadOnly alone;
            std::atomic<int> count{0};
            std::atomic<bool> elsewhere{false};
            pool().parallelRows(160, kWideRow, [&](int, int) {
                ++count;
                if (std::this_thread::get_id() != caller)
                    elsewhere = true;
            });
            return Bands{count.load(), elsewhere.load()};
        });
    };
    auto given = aloneBands();
    // A hang guard only.
    ASSERT_EQ(given.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    const Bands alone = given.get();
    EXPECT_EQ(alone.count, 10);
    EXPECT_FALSE(alone.elsewhere);
    const gpu::KernelPool::Hurry waiting;
    auto hurried = aloneBands();
    ASSERT_EQ(hurried.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    // The pool's bands: an eighth of the open rows among four threads, 20 at least.
    EXPECT_EQ(hurried.get().count, 8);
}

// Someone who starts to wait for a thread running alone in the middle of its kernel has the
// rest of that kernel shared out over the pool, not only its next one.
TEST_F(KernelPoolTest, AHurryInTheMiddleOfAKernelSharesOutItsRest) {
    pool().setThreadCount(4);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    auto started = std::async(std::launch::async, [&] {
        const auto caller = std::this_thread::get_id();
        const gpu::KernelPool::CallingThreadOnly alone;
        std::optional<gpu::KernelPool::Hurry> waiting;
        std::vector<std::pair<int, int>> mine;
        std::atomic<int> elsewhere{0};
        std::mutex bandsMutex;
        pool().parallelRows(640, kWideRow, [&](int y0, int y1) {
            if (std::this_thread::get_id() != caller) {
                ++elsewhere;
                return;
            }
            {
                std::lock_guard lock(bandsMutex);
                mine.emplace_back(y0, y1);
            }
            if (!waiting) {
                waiting.emplace();  // someone waits from now on
                return;
            }
            // The calling thread holds on to a band of the rest until a worker has taken one
            // (a hang guard only: the workers take the open bands meanwhile).
            while (elsewhere == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        });
        return std::make_pair(mine.front(), elsewhere.load());
    });
    ASSERT_EQ(started.wait_for(std::chrono::minutes(2)), std::future_status::ready);
    const auto [first, sharedOut] = started.get();
    EXPECT_EQ(first, std::make_pair(0, 20)) << "the first step, run alone";
    EXPECT_GT(sharedOut, 0) << "the rest went to the pool";
}

TEST_F(KernelPoolTest, AKernelThatCallsThePoolAgainRunsThatCallInline) {
    pool().setThreadCount(4);
    std::atomic<long> inner{0};
    // Every band, on the workers and on the calling thread, hands out a kernel of its own.
    pool().parallelRows(8, kWideRow, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            pool().parallelRows(16, kWideRow, [&](int i0, int i1) { inner += i1 - i0; });
        }
    });
    EXPECT_EQ(inner.load(), 8 * 16);
}

TEST_F(KernelPoolTest, AThrowingKernelReachesTheCallerAndThePoolGoesOn) {
    pool().setThreadCount(4);
    const auto caller = std::this_thread::get_id();
    for (bool onWorker : {true, false}) {
        std::atomic<bool> thrown{false};
        EXPECT_THROW(pool().parallelRows(64, kWideRow,
                                         [&](int, int) {
                                             const bool here = std::this_thread::get_id() == caller;
                                             if (here == onWorker) {
                                                 // Hold this band until another has thrown.
                                                 while (!thrown.load())
                                                     std::this_thread::yield();
                                                 return;
                                             }
                                             thrown = true;
                                             throw std::runtime_error("kernel");
                                         }),
                     std::runtime_error)
            << (onWorker ? "a worker" : "the calling thread") << " throws";
        std::atomic<int> rows{0};
        pool().parallelRows(64, kWideRow, [&](int y0, int y1) { rows += y1 - y0; });
        EXPECT_EQ(rows.load(), 64);
    }
    // A kernel small enough for the calling thread throws the same way.
    EXPECT_THROW(pool().parallelRows(2, 1, [](int, int) { throw std::logic_error("small"); }),
                 std::logic_error);
}

// Split bands: every row is taken once, each band's rows one after another from its first, and
// the end a row is taken with lies past it.
TEST_F(KernelPoolTest, EveryRowOfSplitBandsIsTakenOnceAndInOrderWithinItsBand) {
    for (int threads : {1, 2, 3, 8}) {
        pool().setThreadCount(threads);
        for (int rows : {1, 7, 640, 2048}) {
            for (int bands : {1, threads}) {
                std::vector<std::atomic<int>> visits(static_cast<std::size_t>(rows));
                std::atomic<int> outOfOrder{0};
                pool().parallelSplitBands(rows, bands, kWideRow, [&](gpu::KernelPool::Band& band) {
                    int expected = band.first();
                    for (int row, end; band.next(row, end);) {
                        if (row != expected++ || end <= row)
                            ++outOfOrder;
                        visits[std::size_t(row)].fetch_add(1);
                    }
                });
                const auto trace = testing::Message() << threads << " threads, " << rows
                                                      << " rows, " << bands << " bands";
                EXPECT_EQ(outOfOrder.load(), 0) << trace;
                for (int y = 0; y < rows; ++y)
                    ASSERT_EQ(visits[std::size_t(y)].load(), 1) << trace << ", row " << y;
            }
        }
    }
}
