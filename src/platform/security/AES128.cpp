#include "platform/security/AES128.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/security/Base64.h"

namespace security {

namespace {

struct FreeCipherContext {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

std::optional<Bytes> run(bool encrypting, ByteView input, std::string_view keyText,
                         const AESOptions& options) {
    if (input.size() > std::size_t(INT_MAX) - AES128::kBlockSize)
        return std::nullopt;
    if (!encrypting && (input.empty() || input.size() % AES128::kBlockSize != 0)) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_CIPHER_CTX, FreeCipherContext> context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;

    const bool cbc = options.mode == AESMode::CBC;
    auto key = AES128::blockFromText(keyText);
    AES128::Block iv{};
    if (cbc && options.iv)
        iv = AES128::blockFromText(*options.iv);

    const EVP_CIPHER* cipher = cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    int ready = EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(),
                                  cbc ? iv.data() : nullptr, encrypting ? 1 : 0);
    OPENSSL_cleanse(key.data(), key.size());
    if (ready != 1)
        return std::nullopt;

    Bytes out(input.size() + AES128::kBlockSize);
    int written = 0;
    if (!input.empty() && EVP_CipherUpdate(context.get(), out.data(), &written, input.data(),
                                           static_cast<int>(input.size())) != 1) {
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    int last = 0;
    if (EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1) {
        // Bad padding: whatever was deciphered so far must not linger.
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    out.resize(std::size_t(written) + std::size_t(last));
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
