/*
 * Keeps a count of outstanding work behind one mutex and releases what depends on it at zero.
 * Callers pair enter() with leave(); the leave() that reaches zero wakes wait() and posts the
 * blocks notify() had stored to the main run loop.
 */
#include "platform/foundation/DispatchGroup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/foundation/Dispatch.h"

namespace foundation {

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable empty;
    long count = 0;
    std::vector<std::function<void()>> waiting;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count == 0)
            return;  // unbalanced leave: ignore rather than underflow
        // Blocks are taken out under the lock but posted after it is released, so each is posted
        // once and no dispatch call runs while the mutex is held.
        if (--state_->count == 0)
            ready.swap(state_->waiting);
    }
    state_->empty.notify_all();
    for (auto& block : ready)
        dispatch::main(std::move(block));
}

void DispatchGroup::notify(std::function<void()> block) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count > 0) {
            state_->waiting.push_back(std::move(block));
            return;
        }
    }
    dispatch::main(std::move(block));
}

bool DispatchGroup::wait(double timeoutSeconds) {
    std::unique_lock lock(state_->mutex);
    return state_->empty.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [this] { return state_->count == 0; });
}

}  // namespace foundation
