#include "platform/kits/ProofKey.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "platform/security/Base64.h"
#include "platform/security/Digest.h"
#include "platform/security/SecureRandom.h"

namespace kits {
namespace {

std::string unpadded(std::string text) {
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

}  // namespace

std::string ProofKey::newVerifier() {
    std::vector<std::uint8_t> bytes(32);
    if (!security::SecureRandom::fill(bytes))
        throw std::runtime_error("the random source failed");
    return unpadded(security::Base64::encodeURLSafe(bytes));
}

std::string ProofKey::challengeOf(std::string_view verifier) {
    return unpadded(security::Base64::encodeURLSafe(security::Digest::sha256(verifier)));
}

bool ProofKey::isWellFormed(std::string_view text) {
    return text.size() >= 43 && text.size() <= 128 &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ||
                      c == '_' || c == '~';
           });
}

}  // namespace kits
