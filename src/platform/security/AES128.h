#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/security/Bytes.h"

namespace security {

enum class AESMode { CBC, ECB };

struct AESOptions {
    AESMode mode = AESMode::CBC;
    // The IV text for CBC, taken by the same rule as the key; none means sixteen zero
    // bytes. ECB uses no IV.
    std::optional<std::string> iv;
};

// AES with a 128-bit key and PKCS#7 padding, keyed by text: the key is the first 16 bytes
// of the key text, filled up with zero bytes when shorter (longer texts are cut). The
// same rule turns an IV text into the IV. Every failure (a ciphertext of the wrong
// length, bad padding, undecodable Base64) gives nullopt.
class AES128 {
  public:
    static constexpr std::size_t kBlockSize = 16;
    using Block = std::array<std::uint8_t, kBlockSize>;

    static Block blockFromText(std::string_view text);

    static std::optional<Bytes> encrypt(ByteView plain, std::string_view key,
                                        const AESOptions& options = {});
    static std::optional<Bytes> encrypt(std::string_view plain, std::string_view key,
                                        const AESOptions& options = {});
    static std::optional<Bytes> decrypt(ByteView cipher, std::string_view key,
                                        const AESOptions& options = {});

    // The same, with the cipher text in standard Base64 (no line breaks).
    static std::optional<std::string> encryptToBase64(ByteView plain, std::string_view key,
                                                      const AESOptions& options = {});
    static std::optional<std::string> encryptToBase64(std::string_view plain, std::string_view key,
                                                      const AESOptions& options = {});
    static std::optional<Bytes> decryptFromBase64(std::string_view base64, std::string_view key,
                                                  const AESOptions& options = {});
};

}  // namespace security
