#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace localservice {

// The secret of the stand-in networks: whoever holds it speaks for Facebook, Twitter and
// the offer network on this machine (opens their sessions, declares their friends, vouches
// that an offer's action was done). The service keeps it in its private data folder, so
// that only the user who runs the service (its own pages, the tests) can read it; a link the
// stand-in hands out carries a signature made with it instead of the secret itself.
class StandInSecret {
  public:
    // The secret kept in `dataDirectory`, made on first use.
    explicit StandInSecret(const std::filesystem::path& dataDirectory);

    // The secret already kept in `dataDirectory`, made by nobody else: for a program that
    // only checks who holds it (none while the world's service has not yet made it).
    static std::optional<StandInSecret> kept(const std::filesystem::path& dataDirectory);

    // The file it is kept in.
    static std::filesystem::path pathIn(const std::filesystem::path& dataDirectory);

    const std::string& text() const { return secret_; }
    // Whether `presented` is the secret (compared in constant time).
    bool matches(const std::string& presented) const;
    // A signature of `message` (hexadecimal HMAC-SHA256 under the secret), and its check.
    std::string sign(const std::string& message) const;
    bool verifies(const std::string& message, const std::string& signature) const;

  private:
    StandInSecret() = default;
    std::string secret_;
};

}  // namespace localservice
