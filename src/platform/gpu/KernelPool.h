#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gpu {

// The threads that run image kernels: a kernel's rows are cut into chunks that the pool's
// workers and the calling thread take in turn. Sized to the machine; tests and benchmarks
// may set another count.
class KernelPool {
  public:
    static KernelPool& shared();

    // 0 means one thread per hardware thread.
    void setThreadCount(int count);
    int threadCount() const;

    // Calls body(first, end) over [0, rows) in chunks, in parallel, and returns when all
    // chunks are done. `rowCost` is the work of one row in pixels, used to keep tiny
    // kernels on the calling thread.
    void parallelRows(int rows, long rowCost, const std::function<void(int, int)>& body);

    ~KernelPool();

  private:
    KernelPool();
    void startWorkers(int count);
    void stopWorkers();
    void workerLoop();
    void runChunks();

    mutable std::mutex configMutex_;  // held for the length of one parallel call
    int threadCount_ = 1;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    unsigned long generation_ = 0;

    // The job in progress.
    const std::function<void(int, int)>* body_ = nullptr;
    int rows_ = 0;
    int chunkRows_ = 1;
    int chunkCount_ = 0;
    std::atomic<int> nextChunk_{0};
    int finishedChunks_ = 0;
    int activeWorkers_ = 0;
};

}  // namespace gpu
