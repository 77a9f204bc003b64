#pragma once

#include <string>
#include <string_view>

namespace kits {

// A proof key for a code exchange (RFC 7636, method "S256"), as RFC 8252 asks of native
// applications: the application makes a verifier, sends only its challenge with the sign-in, and
// presents the verifier when it exchanges the code the browser brings back, so that a code seen
// on its way (a command line, a browser's history) is worth nothing to anyone else.
class ProofKey {
  public:
    // A new verifier: 32 random bytes in the URL-safe Base64 alphabet without padding (43
    // characters). Throws std::runtime_error when the random source fails.
    static std::string newVerifier();
    // BASE64URL(SHA256(verifier)) without padding.
    static std::string challengeOf(std::string_view verifier);
    // Whether `text` may be a verifier or a challenge: 43 to 128 characters of A-Z, a-z, 0-9,
    // "-", ".", "_" and "~".
    static bool isWellFormed(std::string_view text);
};

}  // namespace kits
