#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/foundation/Clock.h"

namespace foundation {

RunLoop::RunLoop() : owner_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
    // Never destroyed: threads may still post to it while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
}

RunLoop::TimerId RunLoop::schedule(double fireTime, Task task) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        timers_.insert({fireTime, id});
        timerTasks_.emplace(id, std::move(task));
    }
    wake_.notify_all();
    return id;
}

void RunLoop::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    auto it = timerTasks_.find(id);
    if (it == timerTasks_.end())
        return;
    timerTasks_.erase(it);
    for (auto t = timers_.begin(); t != timers_.end(); ++t) {
        if (t->id == id) {
            timers_.erase(t);
            break;
        }
    }
}

double RunLoop::nextFireTime() const {
    return timers_.empty() ? std::numeric_limits<double>::infinity() : timers_.begin()->fireTime;
}

bool RunLoop::step() {
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (!tasks_.empty()) {
            task = std::move(tasks_.front());
            tasks_.pop_front();
        } else if (!timers_.empty() && timers_.begin()->fireTime <= Clock::current().now()) {
            TimerId id = timers_.begin()->id;
            timers_.erase(timers_.begin());
            auto it = timerTasks_.find(id);
            task = std::move(it->second);
            timerTasks_.erase(it);
        } else {
            return false;
        }
    }
    if (task)
        task();
    return true;
}

void RunLoop::runPending() {
    while (step()) {
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    using steady = std::chrono::steady_clock;
    const auto deadline = steady::now() + std::chrono::duration_cast<steady::duration>(
                                              std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        if (done && done())
            return true;
        if (step())
            continue;
        std::unique_lock lock(mutex_);
        if (!tasks_.empty())
            continue;
        // Wakes at least every few milliseconds: `done` may be made true by another
        // thread without posting anything.
        auto wakeAt = std::min(deadline, steady::now() + std::chrono::milliseconds(5));
        Clock& clock = Clock::current();
        if (!clock.isManual()) {
            double next = nextFireTime();
            if (next != std::numeric_limits<double>::infinity()) {
                double wait = std::max(0.0, next - clock.now());
                auto timerAt = steady::now() + std::chrono::duration_cast<steady::duration>(
                                                   std::chrono::duration<double>(wait));
                if (timerAt < wakeAt)
                    wakeAt = timerAt;
            }
        }
        if (steady::now() >= deadline) {
            lock.unlock();
            return done && done();
        }
        wake_.wait_until(lock, wakeAt);
    }
}

void RunLoop::advance(double seconds) {
    Clock& clock = Clock::current();
    if (!clock.isManual()) {
        runUntil(nullptr, seconds);
        return;
    }
    auto& manual = static_cast<ManualClock&>(clock);
    const double target = manual.now() + seconds;
    runPending();
    for (;;) {
        double next;
        {
            std::lock_guard lock(mutex_);
            next = nextFireTime();
        }
        if (next > target)
            break;
        if (next > manual.now())
            manual.set(next);
        runPending();
    }
    manual.set(target);
    runPending();
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    for (;;) {
        runUntil(
            [this] {
                std::lock_guard lock(mutex_);
                return stopped_;
            },
            3600.0);
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void RunLoop::reset() {
    std::deque<Task> tasks;
    std::unordered_map<TimerId, Task> timerTasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        timerTasks.swap(timerTasks_);
        timers_.clear();
        stopped_ = false;
    }
    // Captured objects are destroyed outside the lock: their destructors may post.
}

std::size_t RunLoop::pendingTimerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

std::size_t RunLoop::pendingTaskCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace foundation
