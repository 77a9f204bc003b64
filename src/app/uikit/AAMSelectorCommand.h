/*
 * Turns a target, a member function and up to two arguments into a command whose call is already
 * bound in a closure. The overload chosen by the selector's signature fixes the type tag and the
 * delay, and both travel with the closure through one private factory. At run time only the tag
 * decides between calling at once and waiting for the timer; the argument types are no longer
 * known by then.
 */
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "app/uikit/AAMCommand.h"

// Calls a member function of a target (held strongly) with no, one or two arguments, and
// completes. The one-argument form with a delay calls it once the delay has passed on
// the main run loop, then completes.
namespace foundation {
class Timer;
}

class AAMSelectorCommand : public AAMCommand {
  public:
    enum Type : long {
        NoArgument = 0,
        OneArgument = 1,
        OneArgumentAfterDelay = 2,
        TwoArguments = 3
    };

    // C is deduced apart from T, so the selector may be declared in a base class of the target.
    // The target must not be null, because the closure dereferences it.
    template <class T, class C>
    requires std::is_base_of_v<C, T>
    static std::shared_ptr<AAMSelectorCommand> commandWithTarget(const std::shared_ptr<T>& target,
                                                                 void (C::*selector)()) {
        return make(target, NoArgument, 0, [target, selector] { ((*target).*selector)(); });
    }
    // The argument is stored by value and handed over as const, so a selector taking a non-const
    // reference does not compile. A raw pointer is copied as a pointer only: what it points to
    // must outlive the command.
    template <class T, class C, class A, class V>
    requires std::is_base_of_v<C, T>
    static std::shared_ptr<AAMSelectorCommand> commandWithTarget(const std::shared_ptr<T>& target,
                                                                 void (C::*selector)(A), V object) {
        return make(target, OneArgument, 0,
                    [target, selector, object] { ((*target).*selector)(object); });
    }
    // The extra double alone selects the delayed form, so even an afterDelay of 0 runs from the
    // timer and not inside execute().
    template <class T, class C, class A, class V>
    requires std::is_base_of_v<C, T>
    static std::shared_ptr<AAMSelectorCommand> commandWithTarget(const std::shared_ptr<T>& target,
                                                                 void (C::*selector)(A), V object,
                                                                 double afterDelay) {
        return make(target, OneArgumentAfterDelay, afterDelay,
                    [target, selector, object] { ((*target).*selector)(object); });
    }
    template <class T, class C, class A, class B, class V, class W>
    requires std::is_base_of_v<C, T>
    static std::shared_ptr<AAMSelectorCommand> commandWithTarget(const std::shared_ptr<T>& target,
                                                                 void (C::*selector)(A, B),
                                                                 V object0, W object1) {
        return make(target, TwoArguments, 0, [target, selector, object0, object1] {
            ((*target).*selector)(object0, object1);
        });
    }

    AAMSelectorCommand(std::shared_ptr<void> target, long type, double delay,
                       std::function<void()> perform);
    ~AAMSelectorCommand() override;

    long type() const { return _type; }
    double delay() const { return _delay; }

  protected:
    void _executeCommand() override;
    void _delayExecuteCommand();
    void _teardownCommand() override;

  private:
    static std::shared_ptr<AAMSelectorCommand> make(std::shared_ptr<void> target, long type,
                                                    double delay, std::function<void()> perform);

    // The type is erased, but shared_ptr<void> still destroys the target through its original
    // deleter.
    std::shared_ptr<void> _target;
    long _type;
    double _delay;
    std::function<void()> _perform;  // the selector with its objects bound
    // Set only by the delayed form; cleared when it fires or at teardown.
    std::shared_ptr<foundation::Timer> _timer;
};
