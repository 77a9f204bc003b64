#include "platform/security/AES128.h"

#include <algorithm>
#include <climits>

#include <nettle/aes.h>
#include <nettle/cbc.h>

#include "platform/security/Base64.h"
#include "platform/security/SecureMemory.h"

namespace security {

namespace {

constexpr std::size_t kAESBlock = AES128::kBlockSize;

// The key schedule is as secret as the key.
struct AES128Context {
    aes128_ctx context{};
    AES128Context(const AES128::Block& key, bool encrypting) {
        if (encrypting)
            aes128_set_encrypt_key(&context, key.data());
        else
            aes128_set_decrypt_key(&context, key.data());
    }
    ~AES128Context() { SecureMemory::wipe(&context, sizeof context); }
    AES128Context(const AES128Context&) = delete;
    AES128Context& operator=(const AES128Context&) = delete;
};

// The length of the PKCS#7 padding that ends `plain` (whole blocks), or 0 when it is not
// padding. Every padding byte is looked at whatever the first mismatch.
std::size_t paddingLength(ByteView plain) {
    const std::uint8_t count = plain.back();
    unsigned bad = unsigned(count == 0) | unsigned(count > kAESBlock);
    for (std::size_t i = 1; i <= kAESBlock; ++i) {
        const std::uint8_t byte = plain[plain.size() - i];
        // Only the last `count` bytes must equal it.
        bad |= unsigned(i <= count) & unsigned(byte != count);
    }
    return bad ? 0 : count;
}

std::optional<Bytes> run(bool encrypting, ByteView input, std::string_view keyText,
                         const AESOptions& options) {
    if (input.size() > std::size_t(INT_MAX) - kAESBlock)
        return std::nullopt;
    if (!encrypting && (input.empty() || input.size() % kAESBlock != 0)) {
        return std::nullopt;
    }
    const bool cbc = options.mode == AESMode::CBC;
    auto key = AES128::blockFromText(keyText);
    AES128Context aes(key, encrypting);
    SecureMemory::wipe(key);
    AES128::Block iv{};
    if (cbc && options.iv)
        iv = AES128::blockFromText(*options.iv);

    Bytes out;
    if (encrypting) {
        // PKCS#7: always one to sixteen bytes of padding, each the count.
        const std::size_t padding = kAESBlock - input.size() % kAESBlock;
        out.assign(input.begin(), input.end());
        out.resize(input.size() + padding, std::uint8_t(padding));
    } else {
        out.resize(input.size());
    }
    const std::uint8_t* source = encrypting ? out.data() : input.data();
    if (cbc && encrypting) {
        cbc_encrypt(&aes.context, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), kAESBlock,
                    iv.data(), out.size(), out.data(), source);
    } else if (cbc) {
        cbc_decrypt(&aes.context, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), kAESBlock,
                    iv.data(), out.size(), out.data(), source);
    } else if (encrypting) {
        aes128_encrypt(&aes.context, out.size(), out.data(), source);
    } else {
        aes128_decrypt(&aes.context, out.size(), out.data(), source);
    }
    if (encrypting)
        return out;
    const std::size_t padding = paddingLength(out);
    if (padding == 0) {
        // Bad padding: whatever was deciphered must not linger.
        SecureMemory::wipe(out);
        return std::nullopt;
    }
    SecureMemory::wipe(out.data() + out.size() - padding, padding);
    out.resize(out.size() - padding);
    return out;
}

}  // namespace

AES128::Block AES128::blockFromText(std::string_view text) {
    Block block{};
    std::copy_n(text.begin(), std::min(text.size(), block.size()), block.begin());
    return block;
}

std::optional<Bytes> AES128::encrypt(ByteView plain, std::string_view key,
                                     const AESOptions& options) {
    return run(true, plain, key, options);
}

std::optional<Bytes> AES128::encrypt(std::string_view plain, std::string_view key,
                                     const AESOptions& options) {
    return run(true, bytesOf(plain), key, options);
}

std::optional<Bytes> AES128::decrypt(ByteView cipher, std::string_view key,
                                     const AESOptions& options) {
    return run(false, cipher, key, options);
}

std::optional<std::string> AES128::encryptToBase64(ByteView plain, std::string_view key,
                                                   const AESOptions& options) {
    auto cipher = encrypt(plain, key, options);
    if (!cipher)
        return std::nullopt;
    return Base64::encode(*cipher);
}

std::optional<std::string> AES128::encryptToBase64(std::string_view plain, std::string_view key,
                                                   const AESOptions& options) {
    return encryptToBase64(bytesOf(plain), key, options);
}

std::optional<Bytes> AES128::decryptFromBase64(std::string_view base64, std::string_view key,
                                               const AESOptions& options) {
    auto cipher = Base64::decode(base64);
    if (!cipher)
        return std::nullopt;
    return decrypt(*cipher, key, options);
}

}  // namespace security
