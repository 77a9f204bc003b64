#pragma once

#include <vector>

#include "platform/ui/GestureRecognizer.h"

namespace uitest {

// What one action of a continuous recogniser saw.
struct GestureStep {
    ui::GestureRecognizerState state;
    double value;  // the scale of a pinch, the rotation of a rotation
    ui::Point location;
};

// The states of `steps`, a state that runs on counted once.
inline std::vector<ui::GestureRecognizerState> gestureStates(
    const std::vector<GestureStep>& steps) {
    std::vector<ui::GestureRecognizerState> list;
    for (const auto& s : steps) {
        if (list.empty() || list.back() != s.state)
            list.push_back(s.state);
    }
    return list;
}

}  // namespace uitest
