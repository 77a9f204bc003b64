#pragma once

#include <string>

namespace localservice {

// Stored passwords: PBKDF2-HMAC-SHA256 with a random salt, kept as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". The password itself is never kept.
class PasswordHash {
  public:
    static std::string make(const std::string& password);
    static bool verify(const std::string& password, const std::string& stored);
};

}  // namespace localservice
