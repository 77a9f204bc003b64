#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/Image.h"

namespace graphics {

enum class ImageFormat { Unknown, JPEG, PNG };

// The format told by the first bytes.
ImageFormat detectFormat(std::span<const std::uint8_t> bytes);

// The most pixels a decoded picture may have unless the caller sets a lower limit.
inline constexpr std::uint64_t kMaximumImagePixels = 64ull * 1024 * 1024;

// Decodes JPEG or PNG bytes into RGBA8 at scale 1. The orientation tag of a JPEG is not
// applied. nullopt for anything that is not a complete, valid image: a picture that
// declares more than `maximumPixels` is refused from its header, before any decoding
// work, and one whose data ends early is a failed decode (never a picture padded out).
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes,
                                 std::uint64_t maximumPixels = kMaximumImagePixels);
std::optional<Image> decodeImageFile(const std::filesystem::path& path,
                                     std::uint64_t maximumPixels = kMaximumImagePixels);

// JPEG at a quality from 0 to 1 (alpha is dropped onto black, as the platform does);
// PNG keeps alpha. Empty output for an empty image.
std::vector<std::uint8_t> encodeJPEG(const Image& image, double quality);
std::vector<std::uint8_t> encodePNG(const Image& image);

}  // namespace graphics
