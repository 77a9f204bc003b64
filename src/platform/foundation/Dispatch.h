#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace foundation::dispatch {

enum class Priority { Background, Low, Default, High };

// Runs `task` later on the main run loop.
void main(std::function<void()> task);
// Runs `task` on the main run loop once `seconds` have passed on the clock.
void after(double seconds, std::function<void()> task);
// Runs `task` on a worker thread of the shared pool.
void global(Priority priority, std::function<void()> task);
inline void global(std::function<void()> task) {
    global(Priority::Default, std::move(task));
}
// Runs `task` on the main thread and waits for it; inline when already there. What the
// task throws is thrown here, on the caller's thread.
void sync_main(const std::function<void()>& task);

bool isMainThread();
// Waits until the shared pool has no queued or running work (between tests).
void waitForGlobalIdle();
// Whether the shared pool has no queued or running work right now.
bool isGlobalIdle();

}  // namespace foundation::dispatch

namespace foundation {

// A private serial queue: tasks run one after another, in order, on a thread of its own (a sync
// task on an idle queue on its caller's).
class SerialQueue {
  public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> task);
    // Runs `task` on the queue and waits for it; inline when called from the queue itself. On
    // an idle queue the task runs on the calling thread, as the queue's one task (isCurrent()
    // is true there meanwhile, and tasks queued meanwhile run after it). What the task throws
    // is thrown here; the queue carries on.
    void sync(const std::function<void()>& task);
    bool isCurrent() const;
    const std::string& label() const { return label_; }
    // Waits until every task queued so far has run.
    void drain();
    // Tasks queued or running on all serial queues of the process, each counted until it
    // has returned. Thread-safe.
    static std::size_t busyTaskCount();

  private:
    struct State;
    std::string label_;
    std::shared_ptr<State> state_;
};

}  // namespace foundation
