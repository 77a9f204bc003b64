/*
 * Runs a bound call either inside execute() or after a delay, then reports completion. The
 * immediate path performs and completes in one go; the delayed path leaves a one-shot timer behind
 * and finishes when it fires. Teardown and destruction both invalidate a pending timer, so an
 * ended command is not called late.
 */
#include "app/uikit/AAMSelectorCommand.h"

#include <algorithm>

#include "platform/foundation/Timer.h"

std::shared_ptr<AAMSelectorCommand> AAMSelectorCommand::make(std::shared_ptr<void> target,
                                                             long type, double delay,
                                                             std::function<void()> perform) {
    return std::make_shared<AAMSelectorCommand>(std::move(target), type, delay, std::move(perform));
}

AAMSelectorCommand::AAMSelectorCommand(std::shared_ptr<void> target, long type, double delay,
                                       std::function<void()> perform)
    : _target(std::move(target)), _type(type), _delay(delay), _perform(std::move(perform)) {}

AAMSelectorCommand::~AAMSelectorCommand() {
    if (_timer)
        _timer->invalidate();
}

void AAMSelectorCommand::_executeCommand() {
    if (_type == OneArgumentAfterDelay) {
        // The registry keeps the command alive while the delay runs.
        std::weak_ptr<AAMCommand> weak = shared_from_this();
        // The callback holds the command weakly, as the command holds the timer. A negative delay
        // counts as 0, yet still goes through the timer.
        _timer = foundation::Timer::scheduledTimer(
            std::max(0.0, _delay), false, [weak](foundation::Timer&) {
                auto self = weak.lock();
                if (self) {
                    static_cast<AAMSelectorCommand&>(*self)._delayExecuteCommand();
                }
            });
        return;
    }
    if (_perform)
        _perform();
    _dispatchComplete();
}

void AAMSelectorCommand::_delayExecuteCommand() {
    _timer = nullptr;
    // The command may have ended between scheduling and firing; then neither the call nor a second
    // completion happens.
    if (status() != Executing)
        return;
    if (_perform)
        _perform();
    _dispatchComplete();
}

void AAMSelectorCommand::_teardownCommand() {
    AAMCommand::_teardownCommand();
    if (_timer) {
        _timer->invalidate();
        _timer = nullptr;
    }
}
