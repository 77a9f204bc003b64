#pragma once

#include <string>
#include <string_view>

#include "platform/security/Bytes.h"

namespace security {

enum class HexCase { Lower, Upper };

// Message digests, message authentication codes and their hexadecimal texts.
class Digest {
  public:
    static Bytes md5(ByteView data);
    static Bytes md5(std::string_view text);
    static std::string md5Hex(ByteView data, HexCase letters = HexCase::Lower);
    static std::string md5Hex(std::string_view text, HexCase letters = HexCase::Lower);

    static Bytes sha256(ByteView data);
    static Bytes sha256(std::string_view text);
    static std::string sha256Hex(ByteView data, HexCase letters = HexCase::Lower);
    static std::string sha256Hex(std::string_view text, HexCase letters = HexCase::Lower);

    // HMAC with SHA-1 (RFC 2104): 20 bytes.
    static Bytes hmacSha1(ByteView key, ByteView data);
    // HMAC with SHA-256 (RFC 2104): 32 bytes.
    static Bytes hmacSha256(ByteView key, ByteView data);

    // Two hexadecimal digits per byte, no separators; "" for no bytes.
    static std::string hex(ByteView data, HexCase letters = HexCase::Lower);
};

}  // namespace security
