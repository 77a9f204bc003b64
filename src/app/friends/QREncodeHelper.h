#pragma once

#include <optional>
#include <string>

namespace graphics {
class Image;
}

// Draws a text as a QR Code: black modules of 8 × 8 pixels on white, no quiet zone.
class QREncodeHelper {
  public:
    static constexpr int kModulePixels = 8;
    // nullopt for no text or a text that cannot be encoded at the level. The text is UTF-8:
    // anything beyond ASCII goes in byte mode behind the UTF-8 designator, never as Kanji.
    static std::optional<graphics::Image> qrMakeImageWithLevel(
        int level, int withVersion, const std::optional<std::string>& WithString);
};
