#include "platform/security/Digest.h"

#include <nettle/hmac.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

#include "platform/foundation/Hex.h"
#include "platform/security/SecureMemory.h"

namespace security {

namespace {

template <class Context, std::size_t Size>
Bytes digestOf(ByteView data, void (*init)(Context*),
               void (*update)(Context*, std::size_t, const std::uint8_t*),
               void (*finish)(Context*, std::size_t, std::uint8_t*)) {
    Context context{};
    init(&context);
    if (!data.empty())
        update(&context, data.size(), data.data());
    Bytes out(Size);
    finish(&context, out.size(), out.data());
    return out;
}

template <class Context, std::size_t Size>
Bytes hmacOf(ByteView key, ByteView data,
             void (*setKey)(Context*, std::size_t, const std::uint8_t*),
             void (*update)(Context*, std::size_t, const std::uint8_t*),
             void (*finish)(Context*, std::size_t, std::uint8_t*)) {
    Context context{};
    setKey(&context, key.size(), key.data());
    if (!data.empty())
        update(&context, data.size(), data.data());
    Bytes out(Size);
    finish(&context, out.size(), out.data());
    // The padded key is in the context.
    SecureMemory::wipe(&context, sizeof context);
    return out;
}

}  // namespace

Bytes Digest::md5(ByteView data) {
    return digestOf<md5_ctx, MD5_DIGEST_SIZE>(data, md5_init, md5_update, md5_digest);
}
Bytes Digest::md5(std::string_view text) {
    return md5(bytesOf(text));
}
std::string Digest::md5Hex(ByteView data, HexCase letters) {
    return hex(md5(data), letters);
}
std::string Digest::md5Hex(std::string_view text, HexCase letters) {
    return hex(md5(text), letters);
}

Bytes Digest::sha256(ByteView data) {
    return digestOf<sha256_ctx, SHA256_DIGEST_SIZE>(data, sha256_init, sha256_update,
                                                    sha256_digest);
}
Bytes Digest::sha256(std::string_view text) {
    return sha256(bytesOf(text));
}
std::string Digest::sha256Hex(ByteView data, HexCase letters) {
    return hex(sha256(data), letters);
}
std::string Digest::sha256Hex(std::string_view text, HexCase letters) {
    return hex(sha256(text), letters);
}

Bytes Digest::hmacSha1(ByteView key, ByteView data) {
    return hmacOf<hmac_sha1_ctx, SHA1_DIGEST_SIZE>(key, data, hmac_sha1_set_key, hmac_sha1_update,
                                                   hmac_sha1_digest);
}

Bytes Digest::hmacSha256(ByteView key, ByteView data) {
    return hmacOf<hmac_sha256_ctx, SHA256_DIGEST_SIZE>(key, data, hmac_sha256_set_key,
                                                       hmac_sha256_update, hmac_sha256_digest);
}

std::string Digest::hex(ByteView data, HexCase letters) {
    return letters == HexCase::Upper ? foundation::hex::upper(data.data(), data.size())
                                     : foundation::hex::lower(data.data(), data.size());
}

}  // namespace security
