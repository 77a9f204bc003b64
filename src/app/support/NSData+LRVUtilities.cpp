/*
 * Adapts byte spans to the platform's digest and AES helpers. Encryption and decryption build
 * their options through the same function, so the same key, IV and mode must be given to both for
 * the data to come back.
 */
#include "app/support/NSData+LRVUtilities.h"

#include "platform/security/AES128.h"
#include "platform/security/Digest.h"

namespace LRVUtilities {
namespace {

security::AESOptions optionsFor(const std::optional<std::string>& iv, bool ecb) {
    security::AESOptions options;
    options.mode = ecb ? security::AESMode::ECB : security::AESMode::CBC;
    // ECB has no IV, so one passed along with it is dropped here.
    if (!ecb)
        options.iv = iv;
    return options;
}

}  // namespace

std::string hexadecimalString(std::span<const std::uint8_t> data) {
    return security::Digest::hex(data, security::HexCase::Lower);
}

std::optional<std::vector<std::uint8_t>> AES128EncryptWithKey(
    std::span<const std::uint8_t> data, std::string_view key,
    const std::optional<std::string>& andIV, bool useECBMode) {
    return security::AES128::encrypt(data, key, optionsFor(andIV, useECBMode));
}

std::optional<std::vector<std::uint8_t>> AES128DecryptWithKey(
    std::span<const std::uint8_t> data, std::string_view key,
    const std::optional<std::string>& andIV, bool useECBMode) {
    return security::AES128::decrypt(data, key, optionsFor(andIV, useECBMode));
}

}  // namespace LRVUtilities
