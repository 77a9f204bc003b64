#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gpu {

// The threads that run image kernels, and the order in which work gets them.
//
// Threads. The pool has threadCount() − 1 workers; the thread that calls parallelRows is the
// last one. One kernel is handed out at a time (a second caller waits for the first kernel to
// end), and every kernel of a render comes from the processing queue's one thread anyway.
//
// Queue and order. A kernel's rows are cut into bands that the workers and the caller claim
// from one counter, in row order, as they come free: a band is the open rows over twice the
// thread count, and never fewer than 32 rows, so bands start long (a kernel's setup stays small
// against its work) and shrink towards the end (no thread is left finishing a long band while
// the others wait, and a worker woken late still takes its half). A kernel below about 130 µs
// of work runs on the caller alone: the hand-off would cost more than the second thread saves.
// A kernel whose bands cost work to start (a far-reaching convolution, a chain of blur passes)
// instead runs one long band a thread (parallelSplitBands).
//
// Waiting. Between kernels the workers, and the caller waiting for the last band, spin before
// they sleep, so that the next kernel of a render costs microseconds to hand out (sleeping at
// once made the looks a median of 3–50 % slower beside four busy loops on the pool's two
// processors; quiet, no change). The spin halves each time it ends in sleep and grows back when
// a wait ends within it: on a machine whose other programs hold the processors the thread
// waited for is often held back a whole time slice, and a fixed spin burns the waiter's own
// share (a fixed spin made the looks a median of 25–50 % slower beside the busy loops; quiet,
// no change).
//
// What gives way to what. Renders first. Work done ahead of need (a photo's preparation, on
// the background queue: see GPUImageContext) runs its kernels alone on its own thread
// (CallingThreadOnly), leaving the pool to the renders; it runs a large kernel in steps of
// about a sixteenth of a millisecond, and before each step, and each task of its queue, it
// waits while a render is in flight (a Foreground; 50 ms at most, so that it always moves on).
// Without that waiting, a render asked during a preparation shared the two processors with it
// and took longer by a median of 14 % quiet and 45 % beside the busy loops (the same renders
// asked after the preparation: no change). A render that needs a part the preparation is still
// making (a look's masks) holds a Hurry while it waits: the background then stops giving way
// (else the render would wait out the background's waits for it: seconds) and shares the rest
// of its kernel out over the pool, and the render's own thread runs bands of it meanwhile
// (helpUntil). Without the steps and the helping together, the looks took a median of a fifth
// longer beside the busy loops (four rounds); quiet, no change.
class KernelPool {
  public:
    static KernelPool& shared();

    // 0 means one thread per hardware thread.
    void setThreadCount(int count);
    int threadCount() const;
    // A kernel whose work (rows × rowCost) is below this runs on the calling thread; tests
    // lower it to share out small pictures too. Negative restores the measured default.
    void setMinParallelCost(long cost);
    long minParallelCost() const;

    // Calls body(first, end) over [0, rows) in bands, in parallel, and returns when all bands
    // are done. `rowCost` is the work of one row in pixels: a kernel too small to repay the
    // hand-off runs on the calling thread. A body that calls parallelRows again (from any
    // band) runs that call inline. When a band throws, the bands not yet started are skipped
    // and the first exception is rethrown here once every band has finished.
    void parallelRows(int rows, long rowCost, const std::function<void(int, int)>& body);

    // A band of rows that the thread running it takes one at a time.
    class Band {
      public:
        Band(int first, int end) : first_(first), row_(first), end_(end) {}
        // The row the band starts at.
        int first() const { return first_; }
        // Takes the band's next row; `end` is where the band ends. False once the band is done.
        bool next(int& row, int& end);

      private:
        int first_, row_, end_;
    };

    // Calls body(band) over [0, rows) in `bands` bands of equal length, each run by one thread.
    // For kernels whose band costs work to start (rows to make before the first one out): few
    // long bands. Errors as parallelRows.
    void parallelSplitBands(int rows, int bands, long rowCost,
                            const std::function<void(Band&)>& body);

    // Runs bands of the kernels under way on the calling thread until `done` is true (asked after
    // each kernel and a fraction of a millisecond apart): a thread that waits for what other
    // threads' kernels make (a render waiting for a part of its look being made in the
    // background) lends itself to them.
    void helpUntil(const std::function<bool()>& done);

    // Whether the calling thread runs its kernels alone, without the pool's threads (work in
    // the background, which leaves them to the renders); returns what it was. Such a thread runs
    // a large kernel in steps and, before each, gives way to the renders in flight (a
    // Foreground) unless someone waits for what it makes (a Hurry), who then has the rest of
    // the kernel shared out over the pool.
    static bool setCallingThreadOnly(bool only);
    // What such a thread does before each kernel step and each task of the background's queue:
    // waits (a while at most) while a render is in flight and nobody hurries; whether someone
    // does.
    static bool giveWayToRenders();
    // The calling thread runs its kernels alone while one lives.
    class CallingThreadOnly {
      public:
        explicit CallingThreadOnly(bool only = true) : was_(setCallingThreadOnly(only)) {}
        ~CallingThreadOnly() { setCallingThreadOnly(was_); }
        CallingThreadOnly(const CallingThreadOnly&) = delete;
        CallingThreadOnly& operator=(const CallingThreadOnly&) = delete;

      private:
        bool was_;
    };
    // A render in flight, while one lives.
    class Foreground {
      public:
        Foreground();
        ~Foreground();
        Foreground(const Foreground&) = delete;
        Foreground& operator=(const Foreground&) = delete;
    };
    // Someone waiting for what work in the background makes, while one lives.
    class Hurry {
      public:
        Hurry();
        ~Hurry();
        Hurry(const Hurry&) = delete;
        Hurry& operator=(const Hurry&) = delete;
    };

    ~KernelPool();

  private:
    // Where a thread that has spun long enough sleeps until another rings.
    struct Doorbell {
        std::mutex mutex;
        std::condition_variable bell;
        std::atomic<int> sleepers{0};
        // How long a waiter spins before it sleeps, in microseconds: at most longer than the gap
        // between two kernels of a render, short enough to cost nothing noticeable once the
        // render is over. A wait that outlasts its spin halves the next one's, down to the least;
        // one that ends while spinning lengthens it again by a quarter and a little. On a busy
        // machine the thread waited for is often held back for a whole time slice, and a spin then
        // burns the waiter's own share of the processors for nothing; on a quiet one nearly every
        // wait within a render ends while spinning, and the spin stays long.
        static constexpr int kMostSpinMicros = 200;
        static constexpr int kLeastSpinMicros = 10;
        std::atomic<int> spinMicros{kMostSpinMicros};
        void ring();
    };

    KernelPool();
    void startWorkers(int count);
    void stopWorkers();
    void workerLoop(std::uint32_t seen);
    // Takes and runs bands of the job of `generation` until none is left.
    void runBands(std::uint32_t generation);
    void runBand(int first, int end);

    mutable std::mutex configMutex_;  // held for the length of one parallel call
    int threadCount_ = 1;
    std::atomic<long> minParallelCost_;
    std::vector<std::thread> workers_;

    // Bumped for each job (and to stop); workers wait on it.
    std::atomic<std::uint32_t> generation_{0};
    std::atomic<bool> stopping_{false};
    // The job's claims: generation in the high 32 bits, the first row not yet taken below.
    std::atomic<std::uint64_t> claims_{0};
    std::atomic<int> finished_{0};  // rows done
    Doorbell workersBell_;          // a new job (or stop)
    Doorbell callerBell_;           // the last band of a job done

    // The job in progress: written before its generation is published, read only by the
    // holder of an unfinished band.
    const std::function<void(int, int)>* body_ = nullptr;
    // Its shape, also read by a thread about to claim a band, which may be late for the job
    // (its claim then fails).
    std::atomic<int> rows_{0};
    std::atomic<int> bandDivisor_{1};  // a band is the open rows over this...
    std::atomic<int> minBandRows_{1};  // ...but never fewer than this
    std::atomic<bool> failed_{false};
    std::mutex errorMutex_;
    std::exception_ptr error_;
};

}  // namespace gpu
