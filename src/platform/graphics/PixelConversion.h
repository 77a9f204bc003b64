#pragma once

#include <cstddef>
#include <cstdint>

// Conversions between straight-alpha RGBA8 and premultiplied pixels, shared by the pipeline's
// picture upload, cairo surfaces and the image scaler. Rounding is that of a bitmap context:
// premultiplied = (c·a + 127) / 255, straight = min(255, (c·255 + a/2) / a), and a pixel of
// alpha 0 comes back as 0, 0, 0, 0. `swapRedBlue` reads or writes B, G, R, A order (cairo's
// ARGB32 in memory). Source and destination may be the same buffer.
namespace graphics::PixelConversion {

// Premultiplies; true when every pixel's alpha was 255.
bool premultiply(const std::uint8_t* rgba, std::uint8_t* out, std::size_t pixels,
                 bool swapRedBlue = false);
void unpremultiply(const std::uint8_t* premultiplied, std::uint8_t* rgba, std::size_t pixels,
                   bool swapRedBlue = false);
// Whether every pixel's alpha is 255.
bool isOpaque(const std::uint8_t* rgba, std::size_t pixels);

}  // namespace graphics::PixelConversion
