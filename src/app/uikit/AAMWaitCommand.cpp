/*
 * Waits by scheduling a one-shot timer and completes when it fires. Teardown and destruction
 * invalidate the timer, and the callback checks the status as well, so a command that ended early
 * does not complete again.
 */
#include "app/uikit/AAMWaitCommand.h"

#include <algorithm>

#include "platform/foundation/Timer.h"

std::shared_ptr<AAMWaitCommand> AAMWaitCommand::commandWithTimeInterval(double timeInterval) {
    return std::make_shared<AAMWaitCommand>(timeInterval);
}

AAMWaitCommand::~AAMWaitCommand() {
    if (timer_)
        timer_->invalidate();
}

void AAMWaitCommand::_executeCommand() {
    std::weak_ptr<AAMCommand> weak = shared_from_this();
    // Negative intervals are raised to 0 and still complete from the timer, not inside execute().
    timer_ = foundation::Timer::scheduledTimer(
        std::max(0.0, timeInterval_), false, [weak](foundation::Timer&) {
            auto self = weak.lock();
            if (self && self->status() == Executing)
                static_cast<AAMWaitCommand&>(*self)._dispatchComplete();
        });
}

void AAMWaitCommand::_teardownCommand() {
    AAMCommand::_teardownCommand();
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
}
