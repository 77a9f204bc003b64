#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace security {

// Raw bytes in and out of the security operations. Functions take a ByteView (any
// contiguous bytes) or a std::string_view (text, taken as its UTF-8 bytes).
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline Bytes toBytes(std::string_view text) {
    auto view = bytesOf(text);
    return Bytes(view.begin(), view.end());
}

inline std::string_view textOf(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace security
