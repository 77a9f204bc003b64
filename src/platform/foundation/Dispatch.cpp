#include "platform/foundation/Dispatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace foundation {
namespace {

// The shared worker pool behind dispatch::global. Higher priorities are taken first.
// Workers start as tasks come that no waiting worker will take, up to the limit, rather than
// all at once: a program that never needs many never pays for starting them (each one a
// stack mapped and a thread the kernel must then keep in step on every change of mappings).
class ThreadPool {
  public:
    ThreadPool() : limit_(std::max(8u, std::thread::hardware_concurrency() * 2)) {}

    void submit(dispatch::Priority priority, std::function<void()> task) {
        bool start = false;
        {
            std::lock_guard lock(mutex_);
            queues_[static_cast<int>(priority)].push_back(std::move(task));
            ++outstanding_;
            ++queued_;
            if (queued_ > waiting_ && started_ < limit_) {
                ++started_;
                ++waiting_;  // it takes a task as soon as it runs
                start = true;
            }
        }
        if (start)
            std::thread([this] { work(); }).detach();
        else
            ready_.notify_one();
    }

    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return outstanding_ == 0; });
    }

    bool isIdle() {
        std::lock_guard lock(mutex_);
        return outstanding_ == 0;
    }

  private:
    // Counted in `waiting_` whenever it is not running a task.
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return queued_ > 0; });
                for (int p = static_cast<int>(queues_.size()) - 1; p >= 0; --p) {
                    if (!queues_[p].empty()) {
                        task = std::move(queues_[p].front());
                        queues_[p].pop_front();
                        break;
                    }
                }
                --queued_;
                --waiting_;
            }
            task();
            task = nullptr;
            {
                std::lock_guard lock(mutex_);
                ++waiting_;
                if (--outstanding_ == 0)
                    idle_.notify_all();
            }
        }
    }

    const unsigned limit_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable idle_;
    std::array<std::deque<std::function<void()>>, 4> queues_;
    std::size_t outstanding_ = 0;  // queued or running
    std::size_t queued_ = 0;       // not yet taken by a worker
    unsigned waiting_ = 0;         // workers started and not running a task
    unsigned started_ = 0;
};

// The end of a task run for a caller that waits on another thread. What the task threw
// is handed over whole: from then on only the caller holds it, and the thread that ran the
// task carries on.
class Handoff {
  public:
    void finish(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            if (done_)
                return;
            error_ = std::move(error);
            done_ = true;
        }
        finished_.notify_all();
    }
    // The task will never run (its queue dropped it): the caller must not wait for ever.
    void abandon() {
        {
            std::lock_guard lock(mutex_);
            if (done_)
                return;
        }
        finish(std::make_exception_ptr(std::runtime_error("the task was dropped unrun")));
    }
    // Waits for the end and rethrows what the task threw.
    void wait() {
        std::exception_ptr error;
        {
            std::unique_lock lock(mutex_);
            finished_.wait(lock, [this] { return done_; });
            error = std::move(error_);
        }
        if (error)
            std::rethrow_exception(error);
    }

  private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::exception_ptr error_;
};

// Runs `task` on the thread that calls the result, and waits for it on this one.
void runAndWait(const std::function<void()>& task,
                const std::function<void(std::function<void()>)>& post) {
    auto handoff = std::make_shared<Handoff>();
    // Every copy of the posted work shares this; dropping the last copy unrun ends the wait.
    std::shared_ptr<void> dropGuard(nullptr, [handoff](void*) { handoff->abandon(); });
    post([&task, handoff, dropGuard] {
        std::exception_ptr error;
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        // After the handler: this thread holds no part of the exception any more.
        handoff->finish(std::move(error));
    });
    dropGuard.reset();
    handoff->wait();
}

std::atomic<std::size_t> serialTasksBusy{0};

ThreadPool& pool() {
    // Never destroyed: its threads outlive static destruction.
    static ThreadPool* p = new ThreadPool();
    return *p;
}

}  // namespace

namespace dispatch {

void main(std::function<void()> task) {
    RunLoop::main().post(std::move(task));
}

void after(double seconds, std::function<void()> task) {
    RunLoop::main().schedule(Clock::current().now() + std::max(0.0, seconds), std::move(task));
}

void global(Priority priority, std::function<void()> task) {
    pool().submit(priority, std::move(task));
}

void sync_main(const std::function<void()>& task) {
    if (isMainThread()) {
        task();
        return;
    }
    runAndWait(task, [](std::function<void()> work) { RunLoop::main().post(std::move(work)); });
}

bool isMainThread() {
    return RunLoop::main().isCurrent();
}

void waitForGlobalIdle() {
    pool().waitIdle();
}

bool isGlobalIdle() {
    return pool().isIdle();
}

}  // namespace dispatch

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable empty;
    std::deque<std::function<void()>> tasks;
    bool running = false;  // a task is executing, on the queue's thread or a caller's
    bool stopping = false;
    std::thread::id worker;
    std::thread::id borrower;  // the caller whose sync task runs on its own thread
    std::thread thread;

    // The running task has returned, on whichever thread: counted out before a drain waiting
    // for it can return.
    void taskEnded() {
        serialTasksBusy.fetch_sub(1, std::memory_order_acq_rel);
        std::lock_guard lock(mutex);
        running = false;
        borrower = {};
        if (tasks.empty())
            empty.notify_all();
    }
};

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
    state_->thread = std::thread([state = state_] {
        {
            std::lock_guard lock(state->mutex);
            state->worker = std::this_thread::get_id();
        }
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(state->mutex);
                // Not while a caller runs a sync task itself: the queue is still one task at a
                // time.
                state->ready.wait(lock, [&] {
                    return !state->running && (state->stopping || !state->tasks.empty());
                });
                if (state->tasks.empty())
                    return;  // stopping and drained
                task = std::move(state->tasks.front());
                state->tasks.pop_front();
                state->running = true;
            }
            task();
            task = nullptr;
            state->taskEnded();
        }
    });
}

// The tasks capture what their owner holds, so none may run once the queue is gone: the owner
// waits for what it queued (nothing queued is lost, such as a log line on its way to disk).
// A task that destroys its own queue cannot wait for itself: what it leaves queued is dropped.
SerialQueue::~SerialQueue() {
    const bool onQueue = isCurrent();
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        if (onQueue) {
            serialTasksBusy.fetch_sub(state_->tasks.size(), std::memory_order_acq_rel);
            state_->tasks.clear();
        }
    }
    state_->ready.notify_all();
    if (onQueue)
        state_->thread.detach();
    else
        state_->thread.join();
}

void SerialQueue::async(std::function<void()> task) {
    serialTasksBusy.fetch_add(1, std::memory_order_acq_rel);
    {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->ready.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    // A queue with nothing queued or running lends itself to the caller, who would only wait: the
    // task runs on the caller's thread as the queue's one task, without two thread switches
    // (a render makes hundreds of small sync calls). Tasks queued meanwhile wait for it.
    const auto state = state_;
    {
        std::unique_lock lock(state->mutex);
        if (state->running || !state->tasks.empty() || state->stopping) {
            lock.unlock();
            runAndWait(task, [this](std::function<void()> work) { async(std::move(work)); });
            return;
        }
        state->running = true;
        state->borrower = std::this_thread::get_id();
    }
    serialTasksBusy.fetch_add(1, std::memory_order_acq_rel);
    struct GiveBack {
        State& state;
        ~GiveBack() {
            state.taskEnded();
            // The queue's thread may be waiting to run what was queued meanwhile.
            state.ready.notify_one();
        }
    } giveBack{*state};
    task();
}

std::size_t SerialQueue::busyTaskCount() {
    return serialTasksBusy.load(std::memory_order_acquire);
}

bool SerialQueue::isCurrent() const {
    const auto me = std::this_thread::get_id();
    std::lock_guard lock(state_->mutex);
    return state_->worker == me || state_->borrower == me;
}

void SerialQueue::drain() {
    if (isCurrent())
        return;
    std::unique_lock lock(state_->mutex);
    state_->empty.wait(lock, [&] { return state_->tasks.empty() && !state_->running; });
}

}  // namespace foundation
