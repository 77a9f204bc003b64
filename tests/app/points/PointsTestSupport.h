#pragma once

// Helpers of the points screens' tests: pictures the stand-in service serves and the usage
// stamps of one event.

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "../uikit/UikitTestSupport.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace pointstest {

// A JPEG of a diagonal two-colour gradient whose colours follow `hue` (0 to 1). Encoded once
// per process for each size and hue: the fixtures serve the same pictures in every case.
inline std::string picture(int width, int height, double hue) {
    static std::mutex mutex;
    static std::map<std::tuple<int, int, double>, std::string> encoded;
    std::lock_guard lock(mutex);
    auto [found, added] = encoded.try_emplace({width, height, hue});
    if (added) {
        auto context = graphics::Context::bitmap(width, height, false);
        context->drawLinearGradient(
            {{0, graphics::Color(hue, 0.4, 1 - hue)}, {1, graphics::Color(1 - hue, hue, 0.5)}},
            {0, 0}, {double(width), double(height)});
        auto bytes = graphics::encodeJPEG(context->makeImage(), 0.9);
        found->second.assign(bytes.begin(), bytes.end());
    }
    return found->second;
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
