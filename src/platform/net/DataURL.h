#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// A "data:" URL (RFC 2397), decoded on the device.
struct DataURL {
    std::string data;      // the bytes
    std::string mimeType;  // "text/plain" when the URL names none

    static bool isDataURL(std::string_view url);
    // The decoded content; nullopt when the text is not a well-formed data URL.
    static std::optional<DataURL> decode(std::string_view url);
};

}  // namespace net
