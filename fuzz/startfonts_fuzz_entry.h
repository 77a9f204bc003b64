#pragma once

// One fuzz input: the start fonts file of the font cache folder, as the text engine reads it
// at the start.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/graphics/TextEngine.h"

namespace startfontsfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto fonts = graphics::TextEngine::startFontsFromText(text);
    if (fonts.size() > graphics::TextEngine::kMaxStartFonts)
        __builtin_trap();
    for (const auto& font : fonts) {
        if (!(font.pointSize() >= 1 && font.pointSize() <= 200))
            __builtin_trap();
    }
    // What was read is written and read back unchanged.
    if (graphics::TextEngine::startFontsFromText(graphics::TextEngine::startFontsText(fonts)) !=
        fonts)
        __builtin_trap();
    return 0;
}

}  // namespace startfontsfuzz
