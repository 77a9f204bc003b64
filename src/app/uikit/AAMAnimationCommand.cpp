/*
 * Wraps a view animation as a command. _executeCommand hands the stored block to the static
 * startAnimation, which AAMAlphaCommand uses too, and ends the command when done is called. The
 * waitUntilDone flag decides whether that call comes before execute() returns or from the
 * animation's completion.
 */
#include "app/uikit/AAMAnimationCommand.h"

#include "platform/ui/View.h"

std::shared_ptr<AAMAnimationCommand> AAMAnimationCommand::commandWithDuration(
    double duration, bool waitUntilDone, Animations animations) {
    return std::make_shared<AAMAnimationCommand>(duration, 0, 0, waitUntilDone,
                                                 std::move(animations));
}

std::shared_ptr<AAMAnimationCommand> AAMAnimationCommand::commandWithDuration(
    double duration, double delay, unsigned options, bool waitUntilDone, Animations animations) {
    return std::make_shared<AAMAnimationCommand>(duration, delay, options, waitUntilDone,
                                                 std::move(animations));
}

AAMAnimationCommand::AAMAnimationCommand(double duration, double delay, unsigned options,
                                         bool waitUntilDone, Animations animations)
    : _duration(duration),
      _delay(delay),
      _options(options),
      _animationBlock(std::move(animations)),
      _waitUntilDone(waitUntilDone) {}

void AAMAnimationCommand::startAnimation(double duration, double delay, unsigned options,
                                         bool waitUntilDone, Animations animations,
                                         std::function<void()> done) {
    // Without waiting, done runs while the animation may still be under way: a 0.3 second
    // animation completes its command at once, and whatever follows overlaps with it.
    if (!waitUntilDone) {
        ui::View::animateWithDuration(duration, delay, options, std::move(animations));
        done();
        return;
    }
    ui::View::animateWithDuration(duration, delay, options, std::move(animations),
                                  [done = std::move(done)](bool) { done(); });
}

void AAMAnimationCommand::_executeCommand() {
    // The callback may come after execute() has returned, so it holds its own reference to the
    // command.
    auto self = std::static_pointer_cast<AAMAnimationCommand>(shared_from_this());
    startAnimation(_duration, _delay, _options, _waitUntilDone, _animationBlock,
                   [self] { self->_dispatchComplete(); });
}
