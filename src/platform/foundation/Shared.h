#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace foundation {

// Resets every shared instance created so far, newest first (between tests).
void resetSharedInstances();
void registerSharedReset(std::function<void()> reset);

// A once-only shared instance of T, created on first use from any thread. A class with
// a private constructor befriends Shared<T>.
template <class T>
class Shared {
  public:
    static T& instance() { return *pointer(); }

    static std::shared_ptr<T> pointer() {
        std::lock_guard lock(mutex());
        auto& slot = storage();
        if (!slot) {
            slot = std::shared_ptr<T>(new T());
            if (!registered()) {
                registered() = true;
                registerSharedReset([] { Shared<T>::reset(); });
            }
        }
        return slot;
    }

    static bool exists() {
        std::lock_guard lock(mutex());
        return storage() != nullptr;
    }

    static void reset() {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(mutex());
            old.swap(storage());
        }
        // `old` is released outside the lock: its destructor may use other instances.
    }

  private:
    static std::recursive_mutex& mutex() {
        static std::recursive_mutex m;
        return m;
    }
    static std::shared_ptr<T>& storage() {
        static std::shared_ptr<T> instance;
        return instance;
    }
    static bool& registered() {
        static bool flag = false;
        return flag;
    }
};

}  // namespace foundation
