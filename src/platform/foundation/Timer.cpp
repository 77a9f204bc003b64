#include "platform/foundation/Timer.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace foundation {

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(std::max(0.0, interval)), repeats_(repeats), block_(std::move(block)) {}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    timer->scheduleAt(Clock::current().now() + timer->interval_);
    return timer;
}

void Timer::scheduleAt(double when) {
    fireDate_ = when;
    // The scheduled task holds the timer: the run loop retains it while it is scheduled.
    scheduled_ = RunLoop::main().schedule(when, [self = shared_from_this()] {
        self->scheduled_ = 0;
        if (!self->valid_)
            return;
        const double firedAt = self->fireDate_;
        if (self->repeats_) {
            // A repeating timer keeps its cadence; a zero interval would spin, so it
            // waits at least a millisecond.
            self->scheduleAt(firedAt + std::max(self->interval_, 0.001));
        } else {
            self->valid_ = false;
        }
        if (self->block_) {
            auto block = self->block_;  // the block may invalidate and release the timer
            block(*self);
        }
        if (!self->valid_)
            self->block_ = nullptr;
    });
}

void Timer::invalidate() {
    if (!valid_)
        return;
    valid_ = false;
    if (scheduled_) {
        RunLoop::main().cancel(scheduled_);
        scheduled_ = 0;
    }
    block_ = nullptr;
}

void Timer::fire() {
    if (!valid_)
        return;
    auto self = shared_from_this();
    auto block = block_;
    if (!repeats_)
        invalidate();
    if (block)
        block(*self);
}

}  // namespace foundation
