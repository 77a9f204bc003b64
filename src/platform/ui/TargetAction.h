#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/ui/Object.h"

namespace ui {

// One target-action pair: the target is held weakly, the action is a member function
// taking nothing or the sender (as a shared pointer to any class of the sender). Two
// pairs are the same when target and member function are.
class TargetAction {
  public:
    // The action may be a member of a base class of the target's class.
    template <class T, class C>
    requires std::is_base_of_v<C, T>
    static TargetAction make(T* target, void (C::*action)()) {
        TargetAction ta(target, action);
        C* receiver = target;
        ta.call_ = [receiver, action](const std::shared_ptr<Object>&, const void*) {
            (receiver->*action)();
        };
        return ta;
    }

    template <class T, class C, class Arg>
    requires std::is_base_of_v<C, T>
    static TargetAction make(T* target, void (C::*action)(Arg)) {
        using Pointer = std::remove_cvref_t<Arg>;
        using Sender = typename Pointer::element_type;
        TargetAction ta(target, action);
        C* receiver = target;
        ta.call_ = [receiver, action](const std::shared_ptr<Object>& sender, const void*) {
            (receiver->*action)(std::dynamic_pointer_cast<Sender>(sender));
        };
        return ta;
    }

    // A pair whose "target" is a handler: each one is distinct.
    static TargetAction handler(std::function<void(const std::shared_ptr<Object>&)> fn) {
        TargetAction ta;
        static unsigned long counter = 0;
        ta.key_ = "handler#" + std::to_string(++counter);
        ta.alwaysAlive_ = true;
        ta.call_ = [fn = std::move(fn)](const std::shared_ptr<Object>& sender, const void*) {
            fn(sender);
        };
        return ta;
    }

    bool sameAs(const TargetAction& other) const {
        return targetAddress_ == other.targetAddress_ && key_ == other.key_;
    }
    bool sameTarget(const void* target) const {
        return target == nullptr || targetAddress_ == target;
    }
    const void* targetAddress() const { return targetAddress_; }
    bool isHandler() const { return key_.rfind("handler#", 0) == 0; }
    bool alive() const { return alwaysAlive_ || !target_.expired(); }

    // Calls the action when the target still lives; returns whether it did.
    bool invoke(const std::shared_ptr<Object>& sender) const {
        if (alwaysAlive_) {
            call_(sender, nullptr);
            return true;
        }
        auto keep = target_.lock();
        if (!keep)
            return false;
        call_(sender, nullptr);
        return true;
    }

  private:
    TargetAction() = default;

    template <class T, class M>
    TargetAction(T* target, M action) {
        targetAddress_ = target;
        // A target still under construction (a view adding itself in its constructor)
        // has no owner yet: it is then held unretained, as the platform holds targets.
        if constexpr (requires { target->weak_from_this(); }) {
            auto owned = target->weak_from_this().lock();
            if (owned)
                target_ = std::static_pointer_cast<const void>(owned);
            else
                alwaysAlive_ = true;
        } else {
            alwaysAlive_ = true;
        }
        char bytes[sizeof(M)];
        std::memcpy(bytes, &action, sizeof(M));
        key_.assign(typeid(M).name());
        key_.push_back(':');
        key_.append(bytes, sizeof(M));
    }

    std::weak_ptr<const void> target_;
    const void* targetAddress_ = nullptr;
    std::string key_;
    bool alwaysAlive_ = false;
    std::function<void(const std::shared_ptr<Object>&, const void*)> call_;
};

}  // namespace ui
