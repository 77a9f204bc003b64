#pragma once

// One fuzz input: a format (as localised texts hold them) filled with arguments of every
// kind, extreme values included.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/foundation/Format.h"

namespace formatfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view fmt(reinterpret_cast<const char*>(data), size);
    using foundation::FormatArg;
    static const std::vector<FormatArg> kinds = {
        FormatArg(INT64_MIN),
        FormatArg(INT64_MAX),
        FormatArg(std::uint64_t{UINT64_MAX}),
        FormatArg(-1),
        FormatArg(std::numeric_limits<double>::quiet_NaN()),
        FormatArg(-std::numeric_limits<double>::infinity()),
        FormatArg(1e308),
        FormatArg("text"),
        FormatArg(nullptr),
        FormatArg(char32_t{0x1F600}),
        FormatArg(true),
        FormatArg(std::string("99999999999999999999")),
    };
    (void)foundation::formatArguments(fmt, kinds);
    (void)foundation::formatArguments(fmt, {});
    // The arguments in an order the input chooses.
    std::vector<FormatArg> chosen;
    for (std::size_t i = 0; i < size && i < 8; ++i)
        chosen.push_back(kinds[data[i] % kinds.size()]);
    (void)foundation::formatArguments(fmt, chosen);
    return 0;
}

}  // namespace formatfuzz
