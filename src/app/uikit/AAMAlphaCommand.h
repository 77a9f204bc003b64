#pragma once

#include <memory>

#include "app/uikit/AAMCommand.h"

namespace ui {
class View;
}

// Sets a view's alpha to `from` at once, then animates it to `to` (see
// AAMAnimationCommand for how it ends).
class AAMAlphaCommand : public AAMCommand {
  public:
    static std::shared_ptr<AAMAlphaCommand> commandWithTarget(
        const std::shared_ptr<ui::View>& target, float from, float to, double duration,
        double delay, unsigned options, bool waitUntilDone);
    AAMAlphaCommand(std::shared_ptr<ui::View> target, float from, float to, double duration,
                    double delay, unsigned options, bool waitUntilDone);

  protected:
    void _executeCommand() override;

  private:
    std::shared_ptr<ui::View> _target;
    float _from;
    float _to;
    double _duration;
    double _delay;
    unsigned _options;
    bool _waitUntilDone;
};
