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
    // Seconds on a steady clock (tests move one of their own).
    using Clock = std::function<double()>;
    static double steadySeconds();

    // Whether the service at `url` (a loopback address) answers a fresh challenge with the
    // signature of this world's `secret` within `answerSeconds`, all of its answer: a listener
    // that sends it a byte at a time is given up at the same moment as a silent one.
    static bool answersAsWorld(const std::string& url, const StandInSecret& secret,
                               double answerSeconds = kAnswerSeconds);
    // The addresses of the world in `data` once its service has answered as this world at
    // both. A start bringing the service up writes them: they are looked for until
    // `patienceSeconds` have passed, and the answers at both addresses that were asked for by
    // then are waited for at most `answerSeconds` more together, so that the whole join ends
    // within patienceSeconds + answerSeconds, whatever listens at the addresses; nothing and
    // why otherwise (a line that names what the addresses did).
    static std::optional<Addresses> join(const std::filesystem::path& data, double patienceSeconds,
                                         std::string* why, double answerSeconds = kAnswerSeconds,
                                         const Clock& clock = {});
    // A listener that takes longer is not taken for the world's service this time.
    static constexpr double kAnswerSeconds = 5;

  private:
    // How an address answered.
    enum class Answer { AsThisWorld, Refused, Late, NotAsThisWorld, NoSecret };
    static Answer ask(const std::string& url, const StandInSecret& secret, const Clock& clock,
                      double deadline);
};

}  // namespace localservice
