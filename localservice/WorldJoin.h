#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace localservice {

class Router;
class StandInSecret;
class ServiceWorld;

// Joining a world another start runs. The file DIR.run/world names the addresses the world's
// service listens on, and every request of a program that joins goes there; but the file a
// start left when it ended, or the one read while a new start still brings its service up, may
// name a port that another user's listener holds by now. So an address is taken only once the
// service there has answered as this world: it signs a fresh challenge, together with the
// address it serves, under the world's stand-in secret, which only the world's owner can read
// (a listener that hands the question on to the real service gets a signature of another
// address, which proves nothing).
class WorldJoin {
  public:
    struct Addresses {
        std::string service;
        std::string verification;
    };

    // The route that answers the challenge, on a router whose server answers at `ownURL()`.
    static constexpr const char* kProofPath = "/dev/worldProof/v1";
    static void install(Router& router, ServiceWorld& world, std::function<std::string()> ownURL);
    // What the service signs for `challenge` at `url`.
    static std::string proofMessage(const std::string& url, const std::string& challenge);

    // The two addresses the file names (loopback ones only: http://127.0.0.1:<port>). Nothing
    // while it is absent or not yet whole; nothing and `refusal` when it is not a file the
    // world's owner wrote: a link, not a plain file, another user's, or writable by others.
    static std::optional<Addresses> readAddressFile(const std::filesystem::path& file,
                                                    std::string* refusal);
    // Whether the service at `url` (a loopback address) answers a fresh challenge with the
    // signature of this world's `secret` within `answerSeconds`.
    static bool answersAsWorld(const std::string& url, const StandInSecret& secret,
                               double answerSeconds = kAnswerSeconds);
    // The addresses of the world in `data` once its service has answered as this world at
    // both, waiting for them (a start bringing the service up writes them) at most
    // `patienceSeconds` (and each answer `answerSeconds`); nothing and why otherwise.
    static std::optional<Addresses> join(const std::filesystem::path& data, double patienceSeconds,
                                         std::string* why, double answerSeconds = kAnswerSeconds);
    // A listener that takes longer is not taken for the world's service this time.
    static constexpr double kAnswerSeconds = 5;
};

}  // namespace localservice
