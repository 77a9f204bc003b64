#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/MainThread.h"

namespace testsupport {

// While it lives, a main-thread-only entry point called from another thread is recorded
// here instead of aborting the test program: a test calls entry points off the main thread
// and checks that each of them was caught. One at a time.
class MainThreadViolations {
  public:
    MainThreadViolations() {
        previous_ = foundation::dispatch::setMainThreadViolationHandler(&record);
    }
    ~MainThreadViolations() { foundation::dispatch::setMainThreadViolationHandler(previous_); }
    MainThreadViolations(const MainThreadViolations&) = delete;
    MainThreadViolations& operator=(const MainThreadViolations&) = delete;

    // The functions caught so far, in order, and forgets them.
    std::vector<std::string> take() {
        std::lock_guard lock(state().mutex);
        return std::move(state().functions);
    }

  private:
    struct State {
        std::mutex mutex;
        std::vector<std::string> functions;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void record(const foundation::SourceLocation& where) {
        std::lock_guard lock(state().mutex);
        state().functions.emplace_back(where.function_name());
    }

    foundation::dispatch::MainThreadViolationHandler previous_ = nullptr;
};

}  // namespace testsupport
