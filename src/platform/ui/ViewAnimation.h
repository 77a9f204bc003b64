#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace ui {

// The block animations in flight: the innermost animation block collects the property
// changes views report, records each on the view's layer, and runs the completion once
// the block's duration has passed (or at once, with finished = false, when every
// recorded animation was removed early).
class ViewAnimation {
  public:
    struct Group;

    // Runs `animations` inside a new animation block.
    static void run(double duration, double delay, AnimationOptions options,
                    const View::Animations& animations, View::Completion completion);
    // The begin/commit form.
    static void begin(const std::string& animationID);
    static void commit();
    static void setDuration(double duration);
    static void setDelay(double delay);
    static void setCurve(ViewAnimationCurve curve);
    static void setBeginsFromCurrentState(bool on);
    static void setDidStop(std::function<void(const std::string&, bool)> didStop);

    static void setEnabled(bool enabled);
    static bool enabled();
    static void withoutAnimation(const View::Animations& actions);

    // Called by views when an animatable property changes; records it when inside a
    // block with animations enabled.
    static void record(View& view, const char* keyPath, AnimationValue from, AnimationValue to);
    static bool inAnimationBlock();
};

}  // namespace ui
