#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace foundation {

// Resets every shared instance created so far, newest first (between tests).
void resetSharedInstances();
void registerSharedReset(std::function<void()> reset);
// As registerSharedReset, for a shared instance that `exists` tells is there.
void registerSharedInstance(std::function<void()> reset, std::function<bool()> exists);
// The program's orderly end: releases every shared instance while the program is still whole
// (its threads' objects and its statics there), newest first, so that none is left for the
// exit to release. The screens an instance holds go with it, and their teardown may use a
// shared instance released before: that one is made again, and released in a further round.
void releaseSharedInstances();

// A shared instance of T, created on first use from any thread. A class with a private
// constructor befriends Shared<T>.
//
// The instance is built without holding any lock, so a constructor may use other shared
// instances (and threads that use this one) without deadlocking: when two threads ask
// for the first time at once, each may build one, the first stored wins and the other is
// dropped. A constructor that asks for its own instance gets std::logic_error.
//
// instance() hands out a reference that stays valid on the calling thread until that
// thread asks for the instance again, even when another thread resets it meanwhile;
// pointer() hands out shared ownership.
template <class T>
class Shared {
  public:
    static T& instance() {
        auto object = pointer();
        T& ref = *object;
        // Holds the instance for this thread: a reset elsewhere cannot pull it away
        // while the caller uses the reference. Once the thread's objects have gone (a
        // destructor that runs at exit) only the storage holds it.
        if (!holdGone())
            pinned().held = std::move(object);
        return ref;
    }

    static std::shared_ptr<T> pointer() {
        {
            std::lock_guard lock(mutex());
            if (storage())
                return storage();
        }
        if (building())
            throw std::logic_error("a shared instance was asked for by its own constructor");
        std::shared_ptr<T> made;
        {
            building() = true;
            struct Done {
                ~Done() { building() = false; }
            } done;
            made = std::shared_ptr<T>(new T());
        }
        std::shared_ptr<T> result;
        {
            std::lock_guard lock(mutex());
            auto& slot = storage();
            if (!slot) {
                slot = made;
                if (!registered()) {
                    registered() = true;
                    registerSharedInstance([] { Shared<T>::reset(); },
                                           [] { return Shared<T>::exists(); });
                    // At exit the instance goes at this point of the sequence, before the
                    // statics made after it and before the instances it made itself while it
                    // was being built, whose storage stays to be asked.
                    std::atexit(&Shared<T>::releaseAtExit);
                }
            }
            result = slot;
        }
        // A copy built by a thread that lost the race goes here, outside the lock.
        made.reset();
        return result;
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
        if (!holdGone())
            pinned().held.reset();
        // `old` is released outside the lock: its destructor may use other instances.
    }

  private:
    // As reset(), but by then this thread's hold on the instance has gone with the thread's
    // other objects.
    static void releaseAtExit() {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(mutex());
            old.swap(storage());
        }
    }

    // Never destroyed: an instance's destructor that runs at exit may still ask for another.
    static std::mutex& mutex() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::shared_ptr<T>& storage() {
        static auto* instance = new std::shared_ptr<T>;
        return *instance;
    }
    static bool& registered() {
        static bool flag = false;
        return flag;
    }
    struct Hold {
        std::shared_ptr<T> held;
        ~Hold() { holdGone() = true; }
    };
    static Hold& pinned() {
        thread_local Hold hold;
        return hold;
    }
    // Set when this thread's hold has been destroyed, which must not be touched again: a
    // plain flag, which stays readable until the thread's very end.
    static bool& holdGone() {
        thread_local bool gone = false;
        return gone;
    }
    static bool& building() {
        thread_local bool flag = false;
        return flag;
    }
};

}  // namespace foundation
