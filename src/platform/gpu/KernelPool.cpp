#include "platform/gpu/KernelPool.h"

#include <algorithm>

namespace gpu {

namespace {
int hardwareThreads() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}
// Below this many pixels a kernel runs on the calling thread: handing it out costs more.
constexpr long kMinParallelPixels = 16 * 1024;
}  // namespace

KernelPool& KernelPool::shared() {
    // Never destroyed: its threads must outlive every static that renders during exit.
    static KernelPool* pool = new KernelPool();
    return *pool;
}

KernelPool::KernelPool() {
    threadCount_ = hardwareThreads();
    startWorkers(threadCount_ - 1);
}

KernelPool::~KernelPool() {
    stopWorkers();
}

void KernelPool::setThreadCount(int count) {
    std::lock_guard config(configMutex_);
    int n = count <= 0 ? hardwareThreads() : count;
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

void KernelPool::startWorkers(int count) {
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    for (int i = 0; i < count; ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

void KernelPool::stopWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
    workers_.clear();
}

void KernelPool::runChunks() {
    for (;;) {
        int chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= chunkCount_)
            return;
        int first = chunk * chunkRows_;
        int end = std::min(rows_, first + chunkRows_);
        (*body_)(first, end);
        std::lock_guard lock(mutex_);
        if (++finishedChunks_ == chunkCount_)
            done_.notify_all();
    }
}

void KernelPool::workerLoop() {
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            ++activeWorkers_;
        }
        runChunks();
        {
            std::lock_guard lock(mutex_);
            --activeWorkers_;
        }
        done_.notify_all();
    }
}

void KernelPool::parallelRows(int rows, long rowCost, const std::function<void(int, int)>& body) {
    if (rows <= 0)
        return;
    std::lock_guard config(configMutex_);
    if (threadCount_ <= 1 || rows < 2 || rows * std::max(rowCost, 1L) < kMinParallelPixels) {
        body(0, rows);
        return;
    }
    {
        std::unique_lock lock(mutex_);
        // A worker late for the previous job may still be leaving it.
        done_.wait(lock, [&] { return activeWorkers_ == 0; });
        body_ = &body;
        rows_ = rows;
        // A few chunks per thread balance uneven rows without much hand-over cost.
        chunkCount_ = std::min(rows, threadCount_ * 4);
        chunkRows_ = (rows + chunkCount_ - 1) / chunkCount_;
        chunkCount_ = (rows + chunkRows_ - 1) / chunkRows_;
        nextChunk_.store(0);
        finishedChunks_ = 0;
        ++generation_;
    }
    wake_.notify_all();
    runChunks();
    std::unique_lock lock(mutex_);
    // Wait for every chunk and for every worker to have left this job before the next one.
    done_.wait(lock, [&] { return finishedChunks_ == chunkCount_ && activeWorkers_ == 0; });
    body_ = nullptr;
}

}  // namespace gpu
