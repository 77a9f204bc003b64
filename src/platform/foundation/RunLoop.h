#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace foundation {

// The main thread's run loop: tasks posted from any thread run in order on the loop's
// thread; timers fire when the clock passes their fire time; watched file descriptors
// (a window system's connection) are handled when they have input. Between those the
// loop's thread sleeps: nothing wakes it but a post, a timer that falls due, a watched
// descriptor or stop().
class RunLoop {
  public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;
    using WatchId = std::uint64_t;

    // The loop of the main thread, bound to the thread that first asks for it.
    static RunLoop& main();

    // Thread-safe.
    void post(Task task);
    TimerId schedule(double fireTime, Task task);
    void cancel(TimerId id);

    bool isCurrent() const { return std::this_thread::get_id() == owner_.load(); }
    void bindToCurrentThread() { owner_.store(std::this_thread::get_id()); }

    // Calls `onReadable` on the loop's thread whenever `fd` has input. Loop thread only.
    WatchId watch(int fd, Task onReadable);
    void unwatch(WatchId id);

    // Runs what is ready now (posted tasks and timers that are due), without waiting.
    // Returns whether there was anything to run.
    bool runPending();
    // Runs until `done` answers true or `timeoutSeconds` of real time pass, waiting for
    // work posted from other threads. Returns whether `done` answered true. Does not move
    // a manual clock. `done` is asked again every few milliseconds, since another thread
    // may make it true without posting anything.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0);
    // Moves the manual clock forward by `seconds`, firing every timer on the way at its
    // exact time. On the real clock it runs the loop for that long.
    void advance(double seconds);
    // Runs until stop() is called, sleeping whenever there is nothing to do.
    void run();
    // Thread-safe.
    void stop();

    // Drops every task, timer and watch (between tests).
    void reset();
    std::size_t pendingTimerCount() const;
    std::size_t pendingTaskCount() const;
    // How many times the loop has gone to sleep and woken again.
    std::uint64_t wakeCount() const { return wakes_.load(); }

  private:
    RunLoop();
    ~RunLoop();
    bool step();
    double nextFireTime() const;  // +inf when there is none; lock held
    // Runs until `done`, `stopped_` (when `untilStopped`) or the deadline; asks `done`
    // at least every `recheckMs` milliseconds (−1: only when woken).
    bool drive(const std::function<bool()>& done, bool untilStopped, double timeoutSeconds,
               int recheckMs);
    // Sleeps until a post, a watched descriptor or `timeoutSeconds` have passed, then
    // handles the descriptors that have input.
    void sleep(double timeoutSeconds);
    void wake();

    struct TimerEntry {
        double fireTime;
        TimerId id;
        bool operator<(const TimerEntry& other) const {
            return fireTime < other.fireTime || (fireTime == other.fireTime && id < other.id);
        }
    };
    struct Watch {
        WatchId id;
        int fd;
        Task onReadable;
    };

    mutable std::mutex mutex_;
    std::deque<Task> tasks_;
    std::set<TimerEntry> timers_;
    std::unordered_map<TimerId, Task> timerTasks_;
    TimerId nextId_ = 1;
    bool stopped_ = false;
    std::atomic<std::thread::id> owner_;
    int wakeFd_ = -1;             // an eventfd: posts and stop() write to it
    std::vector<Watch> watches_;  // loop thread only
    WatchId nextWatch_ = 1;
    std::atomic<std::uint64_t> wakes_{0};
};

}  // namespace foundation
