/*
 * Fades a view by setting a start alpha and then animating to an end alpha. Timing and ending are
 * left to AAMAnimationCommand::startAnimation, which calls back into _dispatchComplete. A null
 * target skips both alpha changes, yet the command still completes.
 */
#include "app/uikit/AAMAlphaCommand.h"

#include "app/uikit/AAMAnimationCommand.h"
#include "platform/ui/View.h"

std::shared_ptr<AAMAlphaCommand> AAMAlphaCommand::commandWithTarget(
    const std::shared_ptr<ui::View>& target, float from, float to, double duration, double delay,
    unsigned options, bool waitUntilDone) {
    return std::make_shared<AAMAlphaCommand>(target, from, to, duration, delay, options,
                                             waitUntilDone);
}

AAMAlphaCommand::AAMAlphaCommand(std::shared_ptr<ui::View> target, float from, float to,
                                 double duration, double delay, unsigned options,
                                 bool waitUntilDone)
    : _target(std::move(target)),
      _from(from),
      _to(to),
      _duration(duration),
      _delay(delay),
      _options(options),
      _waitUntilDone(waitUntilDone) {}

void AAMAlphaCommand::_executeCommand() {
    auto self = std::static_pointer_cast<AAMAlphaCommand>(shared_from_this());
    if (_target)
        _target->setAlpha(_from);
    // The start alpha has to be set before this call, because the animation runs from the view's
    // current value to the one its block sets.
    AAMAnimationCommand::startAnimation(
        _duration, _delay, _options, _waitUntilDone,
        [self] {
            if (self->_target)
                self->_target->setAlpha(self->_to);
        },
        [self] { self->_dispatchComplete(); });
}
