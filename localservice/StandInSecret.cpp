/*
 * Keeps two random keys in files of the data folder and answers whether a presented value,
 * signature or ticket was made with them. The constructor reuses a stored secret but replaces the
 * owner key, while kept() only reads the secret and leaves the owner key empty. The checks compare
 * through one constant-time helper and refuse empty keys first, so an object without an owner key
 * recognises no owner.
 */
#include "StandInSecret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "ServiceWorld.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Hex.h"
#include "platform/kits/RandomToken.h"

namespace localservice {
namespace {

constexpr std::size_t kSecretLength = 64;  // 32 random bytes as hexadecimal

// The kept secret, or empty when there is none (or it is not a secret this service made).
std::string readSecret(const std::filesystem::path& path) {
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link, which then counts as
    // no secret.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    // Asks for one byte more than a secret has, so that a longer file shows: 65 bytes read are not
    // 64. Even a line break added at the end makes the file count as holding none.
    std::string secret = foundation::FileManager::readAtMost(fd, kSecretLength + 1);
    ::close(fd);
    if (secret.size() != kSecretLength)
        return {};
    return secret;
}

// The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
// sides.
bool equalInConstantTime(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Hexadecimal HMAC-SHA256 of `message` under `key`.
std::string hmacHex(const std::string& key, const std::string& message) {
    // Large enough for the longest digest OpenSSL has; HMAC sets length to the 32 bytes of
    // SHA-256, which become 64 digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
              &length))
        throw std::runtime_error("cannot sign");
    return foundation::hex::lower(digest, length);
}

}  // namespace

std::filesystem::path StandInSecret::pathIn(const std::filesystem::path& dataDirectory) {
    return dataDirectory / "standin.secret";
}

std::filesystem::path StandInSecret::ownerKeyPathIn(const std::filesystem::path& dataDirectory) {
    return dataDirectory / "owner.key";
}

StandInSecret::StandInSecret(const std::filesystem::path& dataDirectory) {
    const auto path = pathIn(dataDirectory);
    secret_ = readSecret(path);
    // Signatures made before a restart stay valid as long as the file can be read; a new secret
    // ends them all.
    if (secret_.empty()) {
        secret_ = kits::RandomToken::hex(kSecretLength / 2);
        ServiceWorld::writePrivateFile(path, secret_);
    }
    ownerKey_ = kits::RandomToken::hex(kSecretLength / 2);
    ServiceWorld::writePrivateFile(ownerKeyPathIn(dataDirectory), ownerKey_);
}

std::optional<StandInSecret> StandInSecret::kept(const std::filesystem::path& dataDirectory) {
    StandInSecret secret;
    secret.secret_ = readSecret(pathIn(dataDirectory));
    if (secret.secret_.empty())
        return std::nullopt;
    return secret;
}

bool StandInSecret::matches(const std::string& presented) const {
    return !secret_.empty() && equalInConstantTime(presented, secret_);
}

std::string StandInSecret::sign(const std::string& message) const {
    return hmacHex(secret_, message);
}

bool StandInSecret::verifies(const std::string& message, const std::string& signature) const {
    // The comparison is exact, so a signature in upper-case digits does not match.
    return !signature.empty() && equalInConstantTime(sign(message), signature);
}

bool StandInSecret::isOwnerKey(const std::string& presented) const {
    return !ownerKey_.empty() && equalInConstantTime(presented, ownerKey_);
}

bool StandInSecret::isOwnerTicket(const std::string& network, const std::string& value,
                                  const std::string& ticket) const {
    // A secret only read (no owner key of its own) recognises no owner.
    return !ownerKey_.empty() && !value.empty() && !ticket.empty() &&
           equalInConstantTime(hmacHex(ownerKey_, network + "\n" + value), ticket);
}

}  // namespace localservice
