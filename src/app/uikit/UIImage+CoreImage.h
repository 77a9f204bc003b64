#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/Image.h"

// Camera shots turned into upright squares. These run on the camera's post-processing
// queue: they use only bitmaps of their own and are safe on any thread. Data that holds
// no image gives an empty image.
namespace CoreImage {

// The JPEG shot cut to its square crop rectangle (Resize::calculateSqaureCropRect), then
// turned for the device orientation (1 portrait, 2 upside down, 3 landscape with the
// home button right, 4 left) and mirrored for the front camera.
graphics::Image imageFromOriginalData(std::span<const std::uint8_t> data, double withScale,
                                      long withDeviceOrientation, bool withFrontCamera);
// The same square scaled to `side` × `side` pixels. The JPEG is decoded at a reduced size
// when its crop still holds at least `side` pixels there, which costs a fraction of a whole
// decode.
graphics::Image imageFromOriginalData(std::span<const std::uint8_t> data, double withScale,
                                      long withDeviceOrientation, bool withFrontCamera,
                                      int resizedToSide);
// The same crop from a 32-bit BGRA video frame, with turning only.
graphics::Image imageFromVideoBuffer(const std::uint8_t* bgra, int width, int height,
                                     std::size_t bytesPerRow, double withScale,
                                     long withDeviceOrientation, bool withFrontCamera);
// The centred square of the shorter side, then its centred part of side / scale.
graphics::Image imageFromImageForSquare(const graphics::Image& image, double withScale);
graphics::Image imageFromShotDataForSquare(std::span<const std::uint8_t> data, double withScale);

}  // namespace CoreImage
