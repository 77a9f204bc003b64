#include "platform/foundation/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/foundation/Clock.h"

namespace foundation {

RunLoop::RunLoop() : owner_(std::this_thread::get_id()) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

RunLoop::~RunLoop() {
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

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
    wake();
}

RunLoop::TimerId RunLoop::schedule(double fireTime, Task task) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        timers_.insert({fireTime, id});
        timerTasks_.emplace(id, std::move(task));
    }
    wake();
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

bool RunLoop::runPending() {
    bool ran = false;
    while (step())
        ran = true;
    return ran;
}

void RunLoop::wake() {
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing else can go wrong here.
    (void)!::write(wakeFd_, &one, sizeof one);
}

RunLoop::WatchId RunLoop::watch(int fd, Task onReadable) {
    WatchId id = nextWatch_++;
    watches_.push_back({id, fd, std::move(onReadable)});
    return id;
}

void RunLoop::unwatch(WatchId id) {
    std::erase_if(watches_, [id](const Watch& w) { return w.id == id; });
}

void RunLoop::sleep(double timeoutSeconds) {
    std::vector<pollfd> fds;
    fds.reserve(watches_.size() + 1);
    fds.push_back({wakeFd_, POLLIN, 0});
    for (const auto& w : watches_)
        fds.push_back({w.fd, POLLIN, 0});
    // The timeout to the nanosecond: one in whole milliseconds (rounded up, so as not to wake
    // early) fires every timer up to a millisecond late, a frame due at 16.7 ms begun at 17.
    const double whole = std::floor(timeoutSeconds);
    const timespec timeout{
        static_cast<time_t>(whole),
        static_cast<long>(std::min(999999999.0, (timeoutSeconds - whole) * 1e9))};
    int ready = ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
    wakes_.fetch_add(1, std::memory_order_relaxed);
    if (ready <= 0)
        return;
    if (fds[0].revents) {
        std::uint64_t count;
        (void)!::read(wakeFd_, &count, sizeof count);
    }
    // Handlers may watch or unwatch: find each by its id again.
    std::vector<WatchId> readable;
    for (std::size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents)
            readable.push_back(watches_[i - 1].id);
    }
    for (WatchId id : readable) {
        auto it = std::find_if(watches_.begin(), watches_.end(),
                               [id](const Watch& w) { return w.id == id; });
        if (it == watches_.end())
            continue;
        Task handler = it->onReadable;
        handler();
    }
}

bool RunLoop::drive(const std::function<bool()>& done, bool untilStopped, double timeoutSeconds,
                    int recheckMs) {
    using steady = std::chrono::steady_clock;
    const auto deadline = steady::now() + std::chrono::duration_cast<steady::duration>(
                                              std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        if (done && done())
            return true;
        if (untilStopped) {
            std::lock_guard lock(mutex_);
            if (stopped_)
                return true;
        }
        if (step())
            continue;
        double waitSeconds;
        {
            std::lock_guard lock(mutex_);
            if (untilStopped && stopped_)
                return true;
            if (!tasks_.empty())
                continue;
            waitSeconds = std::chrono::duration<double>(deadline - steady::now()).count();
            Clock& clock = Clock::current();
            // A manual clock moves only when a test advances it.
            if (!clock.isManual())
                waitSeconds = std::min(waitSeconds, nextFireTime() - clock.now());
        }
        if (steady::now() >= deadline)
            return done && done();
        waitSeconds = std::clamp(waitSeconds, 0.0, 3600.0);
        if (recheckMs >= 0)
            waitSeconds = std::min(waitSeconds, recheckMs / 1000.0);
        sleep(waitSeconds);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    return drive(done, false, timeoutSeconds, 5);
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
    while (!drive(nullptr, true, 3600.0, -1)) {
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake();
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
    watches_.clear();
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
