#pragma once

#include <functional>
#include <memory>

namespace foundation {

// Counts work in flight; notify() runs its block on the main queue once the count is 0.
// Copies share one group.
class DispatchGroup {
  public:
    DispatchGroup();
    void enter();
    void leave();
    void notify(std::function<void()> block);
    // Blocks the calling thread until the count is 0 or `timeoutSeconds` pass.
    bool wait(double timeoutSeconds);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace foundation
