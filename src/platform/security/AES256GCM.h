#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/security/Bytes.h"

namespace security {

// AES-256 in Galois/Counter Mode with a 96-bit nonce and a 128-bit tag: what the keychain's
// store is sealed with. The sealed form is the cipher text followed by the tag.
class AES256GCM {
  public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;
    using KeyView = std::span<const std::uint8_t, kKeySize>;
    using NonceView = std::span<const std::uint8_t, kNonceSize>;

    // `associated` is bound to the result without being sealed: opening checks it too.
    static Bytes seal(KeyView key, NonceView nonce, ByteView associated, ByteView plain);
    // The plain text, or nullopt when the tag does not match (a wrong key, nonce or
    // associated data, or altered bytes) or `sealed` is shorter than a tag. Nothing of an
    // unauthentic text comes back or stays in memory.
    static std::optional<Bytes> open(KeyView key, NonceView nonce, ByteView associated,
                                     ByteView sealed);
};

}  // namespace security
