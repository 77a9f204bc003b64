/*
 * Declares a command that carries everything one transform animation needs, fixed at construction.
 * Running it reads these values without changing them; timing, options and waiting are passed on
 * as given.
 */
#pragma once

#include <memory>

#include "app/uikit/AAMCommand.h"
#include "platform/graphics/Geometry.h"

namespace ui {
class View;
}

// Sets a view's transform to `from` at once, then animates it to `to` (see
// AAMAnimationCommand for how it ends).
class AAMTransformCommand : public AAMCommand {
  public:
    static std::shared_ptr<AAMTransformCommand> commandWithTarget(
        const std::shared_ptr<ui::View>& target, const graphics::AffineTransform& from,
        const graphics::AffineTransform& to, double duration, double delay, unsigned options,
        bool waitUntilDone);
    AAMTransformCommand(std::shared_ptr<ui::View> target, const graphics::AffineTransform& from,
                        const graphics::AffineTransform& to, double duration, double delay,
                        unsigned options, bool waitUntilDone);

  protected:
    void _executeCommand() override;

  private:
    // Held strongly, so the view outlives its removal from the screen while the command exists.
    std::shared_ptr<ui::View> _target;
    // Both transforms are rounded to float by the constructor.
    graphics::AffineTransform _from;
    graphics::AffineTransform _to;
    double _duration;
    double _delay;
    unsigned _options;
    bool _waitUntilDone;
};
