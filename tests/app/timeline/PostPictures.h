/*
 * Draws small pictures in memory and serves them as PNG from a fake service, so tests can load
 * photos without picture files.
 */
#pragma once

#include <cstdlib>
#include <string>

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "support/StandInService.h"

namespace posttest {

// A square picture of a flat colour with a lighter disc, as PNG bytes.
inline std::string photoPNG(int seed) {
    const graphics::Color colours[] = {
        graphics::Color::rgb255(231, 111, 81), graphics::Color::rgb255(42, 157, 143),
        graphics::Color::rgb255(233, 196, 106), graphics::Color::rgb255(38, 70, 83)};
    graphics::Context context({64, 64}, true, 1);
    // The remainder picks one of four colours, so 1 and 5 look alike. A negative seed would index
    // before the array.
    context.setFillColor(colours[seed % 4]);
    context.fillRect({0, 0, 64, 64});
    context.setFillColor(graphics::Color::white().withAlpha(0.5));
    context.fillEllipse({12, 14, 30, 30});
    auto bytes = graphics::encodePNG(context.makeImage());
    return std::string(bytes.begin(), bytes.end());
}

// Serves "/img/<n>" with photoPNG(n).
inline void servePhotos(testsupport::StandInService& service) {
    service.route("GET", "/img/*", [](const testsupport::RecordedRequest& request) {
        // Skips the five characters of "/img/": "/img/7" gives seed 7. Text that is no number
        // gives 0.
        return testsupport::CannedResponse::text(
            photoPNG(std::atoi(request.path.substr(5).c_str())), "image/png");
    });
}

}  // namespace posttest
