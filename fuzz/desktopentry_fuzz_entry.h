#pragma once

// One fuzz input: a desktop entry of an installed application, asked for the URL schemes
// it declares. The libFuzzer program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kits/SchemeHandlers.h"

namespace desktopentryfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* scheme : {"lirvanepuzzle", "line", "a", "x-scheme-handler"})
        (void)kits::SchemeHandlers::declares(text, scheme);
    return 0;
}

}  // namespace desktopentryfuzz
