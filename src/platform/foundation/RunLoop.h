#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace foundation {

// The main thread's run loop: tasks posted from any thread run in order on the loop's
// thread; timers fire when the clock passes their fire time.
class RunLoop {
  public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    // The loop of the main thread, bound to the thread that first asks for it.
    static RunLoop& main();

    // Thread-safe.
    void post(Task task);
    TimerId schedule(double fireTime, Task task);
    void cancel(TimerId id);

    bool isCurrent() const { return std::this_thread::get_id() == owner_; }
    void bindToCurrentThread() { owner_ = std::this_thread::get_id(); }

    // Runs what is ready now (posted tasks and timers that are due), without waiting.
    void runPending();
    // Runs until `done` answers true or `timeoutSeconds` of real time pass, waiting for
    // work posted from other threads. Returns whether `done` answered true. Does not move
    // a manual clock.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0);
    // Moves the manual clock forward by `seconds`, firing every timer on the way at its
    // exact time. On the real clock it runs the loop for that long.
    void advance(double seconds);
    // Runs until stop() is called.
    void run();
    void stop();

    // Drops every task and timer (between tests).
    void reset();
    std::size_t pendingTimerCount() const;
    std::size_t pendingTaskCount() const;

  private:
    RunLoop();
    bool step();
    double nextFireTime() const;  // +inf when there is none; lock held

    struct TimerEntry {
        double fireTime;
        TimerId id;
        bool operator<(const TimerEntry& other) const {
            return fireTime < other.fireTime || (fireTime == other.fireTime && id < other.id);
        }
    };

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::set<TimerEntry> timers_;
    std::unordered_map<TimerId, Task> timerTasks_;
    TimerId nextId_ = 1;
    bool stopped_ = false;
    std::thread::id owner_;
};

}  // namespace foundation
