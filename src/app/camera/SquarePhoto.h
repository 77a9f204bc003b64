#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/Image.h"

// The square working photo the camera screen hands to the edit screen, at kSide × kSide, made
// from a shot of the camera or from a picture picked in the system's picker.
class SquarePhoto {
  public:
    static constexpr int kSide = 640;

    // The shot's JPEG cut by the zoom, turned upright for the way the phone was held, mirrored
    // for the front camera, scaled to kSide. Empty when the data holds no picture.
    static graphics::Image fromShot(const std::vector<std::uint8_t>& jpeg, double zoom,
                                    std::int32_t orientation, bool frontCamera);
    // The same off the main thread (decoding and turning a full-size shot takes too long for
    // it); `done` gets the photo on the main thread.
    static void fromShotInBackground(const std::vector<std::uint8_t>& jpeg, double zoom,
                                     std::int32_t orientation, bool frontCamera,
                                     std::function<void(graphics::Image)> done);
    // A picked picture padded on black to a square of its longer side, scaled to kSide.
    static graphics::Image fromPicked(const graphics::Image& picture);
};
