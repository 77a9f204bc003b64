#pragma once

// Helpers of the points screens' tests: pictures the stand-in service serves and the usage
// stamps of one event.

#include <string>
#include <vector>

#include "../uikit/UikitTestSupport.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace pointstest {

// A JPEG of a diagonal two-colour gradient whose colours follow `hue` (0 to 1).
inline std::string picture(int width, int height, double hue) {
    auto context = graphics::Context::bitmap(width, height, false);
    context->drawLinearGradient(
        {{0, graphics::Color(hue, 0.4, 1 - hue)}, {1, graphics::Color(1 - hue, hue, 0.5)}}, {0, 0},
        {double(width), double(height)});
    auto bytes = graphics::encodeJPEG(context->makeImage(), 0.9);
    return std::string(bytes.begin(), bytes.end());
}

// The stamps of the usage event `code`, oldest first.
inline std::vector<uikittest::Stamp> stampsOf(const std::string& code) {
    std::vector<uikittest::Stamp> found;
    for (auto& stamp : uikittest::stamps()) {
        if (stamp.name == uikittest::eventName(code))
            found.push_back(stamp);
    }
    return found;
}

}  // namespace pointstest
