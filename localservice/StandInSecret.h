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
//
// Beside it, the owner key: made afresh at each start and kept in the same folder
// ("owner.key"), for the person the world belongs to to hand their own programs (scripts/run
// reads it). The world answers only requests that carry it (the header "X-Owner-Key"), but for
// its open pages and for the pages a browser opens with a proof of their own; the Facebook
// dialog, which the person's browser opens, takes instead a ticket made with it for the one
// sign-in (isOwnerTicket), once. The key is narrower than the secret (it speaks for no network),
// and a ticket or key of an earlier start is worth nothing once the service starts again.
class StandInSecret {
  public:
    // The secret kept in `dataDirectory`, made on first use, and a new owner key.
    explicit StandInSecret(const std::filesystem::path& dataDirectory);

    // The secret already kept in `dataDirectory`, made by nobody else: for a program that
    // only checks who holds it (none while the world's service has not yet made it). It
    // carries no owner key and writes none.
    static std::optional<StandInSecret> kept(const std::filesystem::path& dataDirectory);

    // The files they are kept in.
    static std::filesystem::path pathIn(const std::filesystem::path& dataDirectory);
    static std::filesystem::path ownerKeyPathIn(const std::filesystem::path& dataDirectory);

    const std::string& text() const { return secret_; }
    // Whether `presented` is the secret (compared in constant time).
    bool matches(const std::string& presented) const;
    // A signature of `message` (hexadecimal HMAC-SHA256 under the secret), and its check.
    std::string sign(const std::string& message) const;
    bool verifies(const std::string& message, const std::string& signature) const;

    const std::string& ownerKey() const { return ownerKey_; }
    // Whether `presented` is the owner key (compared in constant time); never for a secret only
    // read, which has none.
    bool isOwnerKey(const std::string& presented) const;
    // Whether `ticket` is the owner's for `value` (what the one sign-in is known by: Facebook's
    // state and code challenge) on `network`: hexadecimal HMAC-SHA256 of "<network>\n<value>"
    // under the owner key.
    bool isOwnerTicket(const std::string& network, const std::string& value,
                       const std::string& ticket) const;

  private:
    StandInSecret() = default;
    std::string secret_;
    std::string ownerKey_;
};

}  // namespace localservice
