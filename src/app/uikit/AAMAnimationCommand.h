#pragma once

#include <functional>
#include <memory>

#include "app/uikit/AAMCommand.h"

// Runs a view animation whose block sets the animated properties. With waitUntilDone it
// completes when the animation has ended (finished or not); without, right after it
// started, inside execute().
class AAMAnimationCommand : public AAMCommand {
  public:
    using Animations = std::function<void()>;

    static std::shared_ptr<AAMAnimationCommand> commandWithDuration(double duration,
                                                                    bool waitUntilDone,
                                                                    Animations animations);
    static std::shared_ptr<AAMAnimationCommand> commandWithDuration(double duration, double delay,
                                                                    unsigned options,
                                                                    bool waitUntilDone,
                                                                    Animations animations);
    AAMAnimationCommand(double duration, double delay, unsigned options, bool waitUntilDone,
                        Animations animations);

    // Starts a view animation and calls `done` when the command it belongs to ends: at
    // once, or from the animation's completion when `waitUntilDone`.
    static void startAnimation(double duration, double delay, unsigned options, bool waitUntilDone,
                               Animations animations, std::function<void()> done);

  protected:
    void _executeCommand() override;

  private:
    double _duration;
    double _delay;
    unsigned _options;
    Animations _animationBlock;
    bool _waitUntilDone;
};
