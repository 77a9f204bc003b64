#include "platform/gpu/KernelPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace gpu {

namespace {

int hardwareThreads() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

// Below this much work (in pixels of a simple kernel, about half a nanosecond each) a kernel
// runs on the calling thread. Measured with the image benchmarks at 640²: kernels of about
// 50 µs (a copy, a table pass, the picture upload: 100 K of cost) ran slower on two threads
// than on one, as the second thread's wake-up and the wait for its last band cost as much as
// its half saves, and more when other programs hold the processors; from about 300 µs (a float
// colour kernel, a blur: 400 K and more) the second thread paid.
constexpr long kDefaultMinParallelCost = 256 * 1024;
constexpr int kMaxThreads = 0xFFFF;
// How often a thread lending itself to the kernels asks whether its wait is over.
constexpr auto kHelpPoll = std::chrono::microseconds(200);
// A band is a share of the rows still open: big while there are many, so that a kernel's
// setup (a convolution's first rows) stays small against its work, down to this at the end,
// so that no thread is left finishing a long band while the others wait (a worker woken late
// still gets its half).
constexpr int kBandShares = 2;
constexpr int kMinBandRows = 32;
// A claim past every row: the finished job's, so that no late claim of it can succeed.
constexpr int kClosedRow = 0x7FFFFFFF;

// Set while a thread runs a band (or a kernel inline), so that a kernel that calls the pool
// again runs that call inline instead of waiting for itself.
thread_local bool tInsideKernel = false;
// Set where a thread runs its kernels alone.
thread_local bool tCallingThreadOnly = false;

struct InsideKernel {
    bool was = tInsideKernel;
    InsideKernel() { tInsideKernel = true; }
    ~InsideKernel() { tInsideKernel = was; }
};

// Renders in flight and waits for what threads running alone make; such a thread's kernels
// wait while the first are and the second are not.
struct Priorities {
    std::mutex mutex;
    std::condition_variable changed;
    int foreground = 0;
    int hurry = 0;
};

Priorities& priorities() {
    // Never destroyed: renders may end during exit.
    static auto* p = new Priorities();
    return *p;
}

// How long a thread running alone waits for the renders before one kernel: long enough for a
// render to finish, short enough that a wait nobody announced costs little.
constexpr auto kMostGivenWay = std::chrono::milliseconds(50);
// A kernel run alone by such a thread goes in steps of about this much work (a sixteenth of a
// millisecond), so that a render that starts meanwhile shares the processors with it for little
// more than that; at most kMaxSteps of them, and never fewer than kMinStepRows rows a step, as a
// step's setup (a convolution's first rows) is paid again for each.
constexpr long kStepCost = 128 * 1024;
constexpr int kMaxSteps = 32;
constexpr int kMinStepRows = 16;

}  // namespace

bool KernelPool::giveWayToRenders() {
    auto& p = priorities();
    std::unique_lock lock(p.mutex);
    p.changed.wait_for(lock, kMostGivenWay, [&p] { return p.foreground == 0 || p.hurry > 0; });
    return p.hurry > 0;
}

namespace {

void count(int Priorities::*counter, int change) {
    auto& p = priorities();
    {
        std::lock_guard lock(p.mutex);
        p.*counter += change;
    }
    p.changed.notify_all();
}

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void KernelPool::Doorbell::ring() {
    if (sleepers.load() > 0) {
        // A sleeper counts itself under the lock before it checks; taking the lock here means
        // it is either waiting already or will see the change.
        { std::lock_guard lock(mutex); }
        bell.notify_all();
    }
}

namespace {

// Waits until `value` differs from `old`: spins for the bell's spin, then sleeps until the bell
// rings.
template <class T, class Bell>
T awaitChange(const std::atomic<T>& value, T old, Bell& doorbell) {
    const int spin = doorbell.spinMicros.load(std::memory_order_relaxed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(spin);
    for (int i = 1;; ++i) {
        T now = value.load(std::memory_order_acquire);
        if (now != old) {
            if (spin < Bell::kMostSpinMicros) {
                doorbell.spinMicros.store(std::min(Bell::kMostSpinMicros, spin + spin / 4 + 10),
                                          std::memory_order_relaxed);
            }
            return now;
        }
        if (i % 64 == 0 && std::chrono::steady_clock::now() > deadline)
            break;
        relax();
    }
    doorbell.spinMicros.store(std::max(Bell::kLeastSpinMicros, spin / 2),
                              std::memory_order_relaxed);
    std::unique_lock lock(doorbell.mutex);
    doorbell.sleepers.fetch_add(1);
    doorbell.bell.wait(lock, [&] { return value.load() != old; });
    doorbell.sleepers.fetch_sub(1);
    return value.load(std::memory_order_acquire);
}

constexpr std::uint64_t packClaims(std::uint32_t generation, int nextRow) {
    return (std::uint64_t(generation) << 32) | std::uint64_t(std::uint32_t(nextRow));
}

}  // namespace

KernelPool& KernelPool::shared() {
    // Never destroyed: its threads must outlive every static that renders during exit.
    static KernelPool* pool = new KernelPool();
    return *pool;
}

KernelPool::KernelPool() : minParallelCost_(kDefaultMinParallelCost) {
    threadCount_ = hardwareThreads();
    startWorkers(threadCount_ - 1);
}

KernelPool::~KernelPool() {
    stopWorkers();
}

void KernelPool::setThreadCount(int count) {
    std::lock_guard config(configMutex_);
    int n = count <= 0 ? hardwareThreads() : std::min(count, kMaxThreads);
    if (n == threadCount_)
        return;
    stopWorkers();
    threadCount_ = n;
    startWorkers(n - 1);
}

int KernelPool::threadCount() const {
    std::lock_guard config(configMutex_);
    return threadCount_;
}

void KernelPool::setMinParallelCost(long cost) {
    minParallelCost_.store(cost < 0 ? kDefaultMinParallelCost : cost);
}

long KernelPool::minParallelCost() const {
    return minParallelCost_.load();
}

void KernelPool::startWorkers(int count) {
    stopping_.store(false);
    // Taken here, not by the new thread: a stop that comes before it runs must still wake it.
    const std::uint32_t seen = generation_.load();
    for (int i = 0; i < count; ++i)
        workers_.emplace_back([this, seen] { workerLoop(seen); });
}

void KernelPool::stopWorkers() {
    stopping_.store(true);
    generation_.fetch_add(1);
    workersBell_.ring();
    for (auto& t : workers_)
        t.join();
    workers_.clear();
}

void KernelPool::workerLoop(std::uint32_t seen) {
    for (;;) {
        seen = awaitChange(generation_, seen, workersBell_);
        if (stopping_.load(std::memory_order_acquire))
            return;
        runBands(seen);
    }
}

void KernelPool::runBands(std::uint32_t generation) {
    std::uint64_t c = claims_.load(std::memory_order_acquire);
    for (;;) {
        const int next = static_cast<int>(c & 0xFFFFFFFF);
        const int rows = rows_.load(std::memory_order_relaxed);
        if (static_cast<std::uint32_t>(c >> 32) != generation || next >= rows)
            return;
        // The band's length depends only on where it starts, so every claim agrees on it.
        const int share = (rows - next) / bandDivisor_.load(std::memory_order_relaxed);
        const int end =
            std::min(rows, next + std::max(minBandRows_.load(std::memory_order_relaxed), share));
        if (claims_.compare_exchange_weak(c, packClaims(generation, end), std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
            runBand(next, end);
            c = claims_.load(std::memory_order_acquire);
        }
    }
}

void KernelPool::runBand(int first, int end) {
    if (!failed_.load(std::memory_order_relaxed)) {
        InsideKernel inside;
        try {
            (*body_)(first, end);
        } catch (...) {
            std::lock_guard lock(errorMutex_);
            if (!error_)
                error_ = std::current_exception();
            failed_.store(true, std::memory_order_relaxed);
        }
    }
    // Read before the band counts as done: the next job may start right after.
    const int rows = rows_.load(std::memory_order_relaxed);
    if (finished_.fetch_add(end - first) + (end - first) == rows)
        callerBell_.ring();
}

void KernelPool::helpUntil(const std::function<bool()>& done) {
    if (tInsideKernel)
        return;  // a band waits for nothing
    while (!done()) {
        const std::uint32_t generation = generation_.load(std::memory_order_acquire);
        runBands(generation);
        // Until the next kernel, or a moment, after which `done` is asked again.
        std::unique_lock lock(workersBell_.mutex);
        workersBell_.sleepers.fetch_add(1);
        workersBell_.bell.wait_for(lock, kHelpPoll,
                                   [&] { return generation_.load() != generation; });
        workersBell_.sleepers.fetch_sub(1);
    }
}

bool KernelPool::setCallingThreadOnly(bool only) {
    return std::exchange(tCallingThreadOnly, only);
}

KernelPool::Foreground::Foreground() {
    count(&Priorities::foreground, 1);
}

KernelPool::Foreground::~Foreground() {
    count(&Priorities::foreground, -1);
}

KernelPool::Hurry::Hurry() {
    count(&Priorities::hurry, 1);
}

KernelPool::Hurry::~Hurry() {
    count(&Priorities::hurry, -1);
}

void KernelPool::parallelRows(int rows, long rowCost, const std::function<void(int, int)>& body) {
    if (rows <= 0)
        return;
    if (tInsideKernel) {
        body(0, rows);
        return;
    }
    if (tCallingThreadOnly) {
        // In steps, giving way before each: a render that starts meanwhile waits for one step at
        // most, not for the whole kernel. Hurried, the rest is shared out.
        const long work = long(rows) * std::max(rowCost, 1L);
        const int steps = int(std::clamp(
            work / kStepCost, 1L, std::clamp(long(rows / kMinStepRows), 1L, long(kMaxSteps))));
        const int stepRows = (rows + steps - 1) / steps;
        int first = 0;
        while (first < rows && !giveWayToRenders()) {
            const int end = std::min(rows, first + stepRows);
            InsideKernel inside;
            body(first, end);
            first = end;
        }
        if (first == rows)
            return;
        const CallingThreadOnly sharing(false);
        parallelRows(rows - first, rowCost,
                     [&body, first](int y0, int y1) { body(first + y0, first + y1); });
        return;
    }
    std::lock_guard config(configMutex_);
    if (threadCount_ <= 1 || rows < 2 ||
        rows * std::max(rowCost, 1L) < minParallelCost_.load(std::memory_order_relaxed)) {
        InsideKernel inside;
        body(0, rows);
        return;
    }
    // Bands are taken as threads come free: a thread the system holds back leaves its share
    // to the others.
    body_ = &body;
    rows_.store(rows, std::memory_order_relaxed);
    const int divisor = threadCount_ * kBandShares;
    bandDivisor_.store(divisor, std::memory_order_relaxed);
    minBandRows_.store(std::clamp(rows / divisor, 1, kMinBandRows), std::memory_order_relaxed);
    failed_.store(false, std::memory_order_relaxed);
    error_ = nullptr;
    finished_.store(0, std::memory_order_relaxed);
    const std::uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
    claims_.store(packClaims(generation, 0), std::memory_order_release);
    generation_.store(generation);
    workersBell_.ring();
    runBands(generation);
    for (int done = finished_.load(std::memory_order_acquire); done != rows;)
        done = awaitChange(finished_, done, callerBell_);
    // Closed before the next job's rows are set: a worker still in runBands with this job's
    // last claim in hand would otherwise read the next job's larger row count, claim a band
    // of this generation before the next one is published, and run it with the next job's
    // body, counting it into the next job's finished rows (which then pass the total, and the
    // caller waits for ever).
    claims_.store(packClaims(generation, kClosedRow), std::memory_order_release);
    body_ = nullptr;
    if (error_) {
        auto error = std::exchange(error_, nullptr);
        std::rethrow_exception(error);
    }
}

bool KernelPool::Band::next(int& row, int& end) {
    if (row_ >= end_)
        return false;
    row = row_++;
    end = end_;
    return true;
}

void KernelPool::parallelSplitBands(int rows, int bands, long rowCost,
                                    const std::function<void(Band&)>& body) {
    if (rows <= 0)
        return;
    bands = std::clamp(bands, 1, rows);
    // One band a place of the pool's, so that a thread running its kernels alone in steps runs
    // one a step.
    parallelRows(bands, rowCost * (rows / bands), [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b) {
            Band band(int(long(rows) * b / bands), int(long(rows) * (b + 1) / bands));
            body(band);
        }
    });
}

}  // namespace gpu
