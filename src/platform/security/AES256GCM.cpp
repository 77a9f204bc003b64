#include "platform/security/AES256GCM.h"

#include <array>

#include <nettle/gcm.h>

#include "platform/security/SecureMemory.h"

namespace security {

namespace {

// The key schedule and the hash key are secrets as much as the key.
struct GcmContext {
    gcm_aes256_ctx context{};
    GcmContext(AES256GCM::KeyView key, AES256GCM::NonceView nonce, ByteView associated) {
        gcm_aes256_set_key(&context, key.data());
        gcm_aes256_set_iv(&context, nonce.size(), nonce.data());
        if (!associated.empty())
            gcm_aes256_update(&context, associated.size(), associated.data());
    }
    ~GcmContext() { SecureMemory::wipe(&context, sizeof context); }
    GcmContext(const GcmContext&) = delete;
    GcmContext& operator=(const GcmContext&) = delete;
};

}  // namespace

Bytes AES256GCM::seal(KeyView key, NonceView nonce, ByteView associated, ByteView plain) {
    GcmContext gcm(key, nonce, associated);
    Bytes out(plain.size() + kTagSize);
    if (!plain.empty())
        gcm_aes256_encrypt(&gcm.context, plain.size(), out.data(), plain.data());
    gcm_aes256_digest(&gcm.context, kTagSize, out.data() + plain.size());
    return out;
}

std::optional<Bytes> AES256GCM::open(KeyView key, NonceView nonce, ByteView associated,
                                     ByteView sealed) {
    if (sealed.size() < kTagSize)
        return std::nullopt;
    const std::size_t bodySize = sealed.size() - kTagSize;
    GcmContext gcm(key, nonce, associated);
    Bytes plain(bodySize);
    if (bodySize > 0)
        gcm_aes256_decrypt(&gcm.context, bodySize, plain.data(), sealed.data());
    std::array<std::uint8_t, kTagSize> tag{};
    gcm_aes256_digest(&gcm.context, kTagSize, tag.data());
    if (!SecureMemory::equal(tag.data(), sealed.data() + bodySize, kTagSize)) {
        SecureMemory::wipe(plain);
        return std::nullopt;
    }
    return plain;
}

}  // namespace security
