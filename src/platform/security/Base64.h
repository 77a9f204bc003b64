#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/security/Bytes.h"

namespace security {

// Base64 of RFC 4648: the standard alphabet with "=" padding and no line breaks, and the
// URL-safe variant ("-" and "_" in place of "+" and "/", padding kept).
class Base64 {
  public:
    static std::string encode(ByteView data);
    static std::string encode(std::string_view text);
    static std::string encodeURLSafe(ByteView data);
    static std::string encodeURLSafe(std::string_view text);

    // Strict: only the standard alphabet, the length a multiple of four, padding only at
    // the end. Whitespace, line breaks and stray characters give nullopt.
    static std::optional<Bytes> decode(std::string_view text);
    // The URL-safe alphabet; the padding may be left off.
    static std::optional<Bytes> decodeURLSafe(std::string_view text);
};

}  // namespace security
