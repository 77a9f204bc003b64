#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/uikit/AAMCommandDelegate.h"
#include "platform/graphics/Geometry.h"

namespace ui {
class View;
}

// The trail of sparkles drawn behind the filter strip's selection frame as it slides to a
// newly picked tile: one sparkle every 45 points over at most the last 300 points of the
// way, 0.05 s apart, each growing, fading in and out and removing itself.
//
// Used once: setEffect(), then the move animation, then startEffect(). The effect keeps
// itself alive through its scheduled sparkles; the caller need not hold it.
class LightEffect : public AAMCommandDelegate, public std::enable_shared_from_this<LightEffect> {
  public:
    // Which of the four sparkle pictures to draw (taken modulo 4).
    using RandomSource = std::function<unsigned()>;

    static constexpr double kStep = 45;
    static constexpr double kMaximumTrail = 300;
    static constexpr double kInterval = 0.05;

    LightEffect();

    void setEffect(const std::shared_ptr<ui::View>& selectedFrame,
                   const std::shared_ptr<ui::View>& withTarget);
    void startEffect();
    // One sparkle centred at (x, y), given as texts.
    void anim(const std::vector<std::string>& point);

    // The x positions of the sparkles a trail from `start` to `destination` spawns, in
    // the order they appear (the n-th one (n from 1) n × 0.05 s after the start).
    static std::vector<long> sparklePositions(double start, double destination);

    const std::shared_ptr<ui::View>& selectedFrame() const { return selectedFrame_; }
    const std::shared_ptr<ui::View>& target() const { return target_; }
    graphics::Point startLoc() const { return startLoc_; }

    // Replaces the uniform random pick of the sparkle pictures (tests).
    static void setRandomSource(RandomSource source);

  private:
    std::shared_ptr<ui::View> selectedFrame_;
    std::shared_ptr<ui::View> target_;
    graphics::Point startLoc_;
};
