#include "PasswordHash.h"

#include <array>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "platform/foundation/Text.h"
#include "platform/kits/RandomToken.h"
#include "platform/security/Digest.h"

namespace localservice {
namespace {

constexpr int kIterations = 20000;

// PBKDF2-HMAC-SHA256 of one 32-byte block, the form PKCS5_PBKDF2_HMAC makes. The keyed
// inner and outer hash states are made once and copied for each iteration, so that an
// iteration is two compressions and no allocation; OpenSSL's own PBKDF2 duplicates its
// hash contexts on the heap twice per iteration, which made every sign-in with a password
// slow under load. The plain SHA-256 state is the one interface of OpenSSL 3 that can be
// copied by value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string derive(const std::string& password, const std::string& salt, int iterations) {
    constexpr std::size_t kBlock = SHA256_CBLOCK;
    unsigned char key[kBlock] = {};
    if (password.size() > kBlock)
        SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
    else
        std::memcpy(key, password.data(), password.size());
    unsigned char pad[kBlock];
    SHA256_CTX inner;
    SHA256_CTX outer;
    for (std::size_t i = 0; i < kBlock; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, kBlock);
    for (std::size_t i = 0; i < kBlock; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, kBlock);

    std::array<unsigned char, SHA256_DIGEST_LENGTH> u{};
    std::array<unsigned char, SHA256_DIGEST_LENGTH> t{};
    const unsigned char blockIndex[4] = {0, 0, 0, 1};
    SHA256_CTX work = inner;
    SHA256_Update(&work, salt.data(), salt.size());
    SHA256_Update(&work, blockIndex, sizeof blockIndex);
    SHA256_Final(u.data(), &work);
    work = outer;
    SHA256_Update(&work, u.data(), u.size());
    SHA256_Final(u.data(), &work);
    t = u;
    for (int round = 1; round < iterations; ++round) {
        work = inner;
        SHA256_Update(&work, u.data(), u.size());
        SHA256_Final(u.data(), &work);
        work = outer;
        SHA256_Update(&work, u.data(), u.size());
        SHA256_Final(u.data(), &work);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] ^= u[i];
    }
    std::string hex = security::Digest::hex(security::ByteView(t.data(), t.size()));
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&work, sizeof work);
    OPENSSL_cleanse(u.data(), u.size());
    OPENSSL_cleanse(t.data(), t.size());
    return hex;
}
#pragma GCC diagnostic pop

}  // namespace

std::string PasswordHash::make(const std::string& password) {
    std::string salt = kits::RandomToken::hex(16);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + salt + "$" +
           derive(password, salt, kIterations);
}

bool PasswordHash::verify(const std::string& password, const std::string& stored) {
    auto pieces = foundation::text::split(stored, "$");
    if (pieces.size() != 4 || pieces[0] != "pbkdf2-sha256")
        return false;
    int iterations = std::atoi(pieces[1].c_str());
    if (iterations <= 0 || iterations > 1000000)
        return false;
    std::string expected = derive(password, pieces[2], iterations);
    return expected.size() == pieces[3].size() &&
           CRYPTO_memcmp(expected.data(), pieces[3].data(), expected.size()) == 0;
}

}  // namespace localservice
