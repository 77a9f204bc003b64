#include "PasswordHash.h"

#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/foundation/Text.h"
#include "platform/kits/RandomToken.h"
#include "platform/security/Digest.h"

namespace localservice {
namespace {

constexpr int kIterations = 20000;

std::string derive(const std::string& password, const std::string& salt, int iterations) {
    std::vector<unsigned char> out(32);
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), iterations, EVP_sha256(),
                      static_cast<int>(out.size()), out.data());
    return security::Digest::hex(security::ByteView(out.data(), out.size()));
}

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
