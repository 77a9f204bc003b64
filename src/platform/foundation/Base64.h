#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Base64 of RFC 4648: the standard alphabet with "=" padding and no line breaks, and the
// URL-safe variant ("-" and "_" in place of "+" and "/", padding kept). Decoding comes in
// the strictness each kind of input calls for.
class Base64 {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using ByteView = std::span<const std::uint8_t>;

    static std::string encode(ByteView data);
    static std::string encode(std::string_view text);
    static std::string encodeURLSafe(ByteView data);
    static std::string encodeURLSafe(std::string_view text);

    // Strict: only the standard alphabet, the length a multiple of four, padding only at
    // the end. Whitespace, line breaks and stray characters give nullopt.
    static std::optional<Bytes> decode(std::string_view text);
    // The URL-safe alphabet; the padding may be left off.
    static std::optional<Bytes> decodeURLSafe(std::string_view text);
    // The payload of a "data:" URL: either alphabet, whitespace skipped, the padding
    // optional (at most two "=", followed by nothing but whitespace). Any other character,
    // or a final group of one character, gives nullopt.
    static std::optional<Bytes> decodeLenient(std::string_view text);
    // A MIME body (RFC 2045): either alphabet; characters outside it (the breaks of folded
    // lines) are skipped and decoding ends at the padding. Never fails.
    static Bytes decodeMIME(std::string_view text);
};

}  // namespace foundation
