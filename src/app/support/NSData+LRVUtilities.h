#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LRVUtilities {

// Two lower-case hexadecimal digits per byte; "" for no bytes.
std::string hexadecimalString(std::span<const std::uint8_t> data);
// AES-128 with PKCS#7 padding: ECB, or CBC with the IV text (zero-filled to 16 bytes;
// nothing gives a zero IV). The key text is taken the same way. nullopt on a cipher error.
std::optional<std::vector<std::uint8_t>> AES128EncryptWithKey(
    std::span<const std::uint8_t> data, std::string_view key,
    const std::optional<std::string>& andIV, bool useECBMode);
std::optional<std::vector<std::uint8_t>> AES128DecryptWithKey(
    std::span<const std::uint8_t> data, std::string_view key,
    const std::optional<std::string>& andIV, bool useECBMode);

}  // namespace LRVUtilities
