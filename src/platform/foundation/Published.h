#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace foundation {

// A value that one thread replaces whole and any thread reads: readers get the version that
// was current when they asked and keep it alive for as long as they hold it.
//
// A plain mutex rather than std::atomic<std::shared_ptr>: libstdc++'s load() leaves its
// internal lock with a relaxed store, so a reader's copy is not ordered before the next
// writer's replacement, and ThreadSanitizer rightly reports the pair.
template <class T>
class Published {
  public:
    Published() = default;
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    std::shared_ptr<const T> load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(std::shared_ptr<const T> value) {
        // The old version is released outside the lock: its destructor may be long.
        std::lock_guard lock(mutex_);
        value_.swap(value);
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
};

}  // namespace foundation
