/*
 * Puts the view at its starting transform, then hands two closures to the shared animation helper:
 * one sets the final transform, the other completes the command. The starting value has to be set
 * before the helper is called, or the animation would begin from whatever transform the view had.
 */
#include "app/uikit/AAMTransformCommand.h"

#include "app/uikit/AAMAnimationCommand.h"
#include "platform/ui/View.h"

namespace {

// The command keeps its transforms in single precision, as the values it is given.
graphics::AffineTransform single(const graphics::AffineTransform& t) {
    // Values such as 0.5 or 1 pass unchanged, while 0.1 becomes the nearest float, so comparing it
    // later with the double 0.1 fails.
    return {float(t.a), float(t.b), float(t.c), float(t.d), float(t.tx), float(t.ty)};
}

}  // namespace

std::shared_ptr<AAMTransformCommand> AAMTransformCommand::commandWithTarget(
    const std::shared_ptr<ui::View>& target, const graphics::AffineTransform& from,
    const graphics::AffineTransform& to, double duration, double delay, unsigned options,
    bool waitUntilDone) {
    return std::make_shared<AAMTransformCommand>(target, from, to, duration, delay, options,
                                                 waitUntilDone);
}

AAMTransformCommand::AAMTransformCommand(std::shared_ptr<ui::View> target,
                                         const graphics::AffineTransform& from,
                                         const graphics::AffineTransform& to, double duration,
                                         double delay, unsigned options, bool waitUntilDone)
    : _target(std::move(target)),
      _from(single(from)),
      _to(single(to)),
      _duration(duration),
      _delay(delay),
      _options(options),
      _waitUntilDone(waitUntilDone) {}

void AAMTransformCommand::_executeCommand() {
    // Both closures own the command, which therefore lives at least as long as the helper keeps
    // them.
    auto self = std::static_pointer_cast<AAMTransformCommand>(shared_from_this());
    // A null target only skips the transforms; the animation is still started, and with it the
    // completion.
    if (_target)
        _target->setTransform(_from);
    AAMAnimationCommand::startAnimation(
        _duration, _delay, _options, _waitUntilDone,
        [self] {
            if (self->_target)
                self->_target->setTransform(self->_to);
        },
        [self] { self->_dispatchComplete(); });
}
