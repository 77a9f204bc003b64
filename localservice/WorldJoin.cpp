#include "WorldJoin.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>

#include <httplib.h>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StandInSecret.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/kits/RandomToken.h"

namespace localservice {
namespace {

// A challenge: 16 to 64 random bytes in lower-case hexadecimal.
constexpr std::size_t kShortestChallenge = 32;
constexpr std::size_t kLongestChallenge = 128;
// The address file holds two short lines; anything longer is not one scripts/run wrote.
constexpr std::size_t kLongestAddressFile = 256;
// An answer to the challenge is a line of JSON.
constexpr std::size_t kLongestProofAnswer = 1024;

bool isChallenge(const std::string& text) {
    return text.size() >= kShortestChallenge && text.size() <= kLongestChallenge &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The port of a loopback address as the world's start writes it (http://127.0.0.1:<port>), or 0.
int loopbackPort(const std::string& url) {
    constexpr std::string_view prefix = "http://127.0.0.1:";
    if (url.size() <= prefix.size() || url.size() > prefix.size() + 5 ||
        url.compare(0, prefix.size(), prefix) != 0)
        return 0;
    int port = 0;
    for (std::size_t i = prefix.size(); i < url.size(); ++i) {
        if (url[i] < '0' || url[i] > '9')
            return 0;
        port = port * 10 + (url[i] - '0');
    }
    return port <= 65535 ? port : 0;
}

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%o", unsigned(mode & 07777));
    return text;
}

}  // namespace

std::string WorldJoin::proofMessage(const std::string& url, const std::string& challenge) {
    // A kind of its own, so that no other signature of the secret can be asked for here.
    return "world-proof " + url + " " + challenge;
}

void WorldJoin::install(Router& router, ServiceWorld& world, std::function<std::string()> ownURL) {
    router.add(
        "GET", kProofPath, Access::None,
        [&world, ownURL = std::move(ownURL)](ServiceRequest& request) {
            const std::string challenge = request.text("challenge", "");
            if (!isChallenge(challenge))
                throw ServiceError(ServiceError::kBadRequest,
                                   "a challenge is 32 to 128 hexadecimal digits", 400);
            return ServiceAnswer::json(
                {{"proof", world.standIn().sign(proofMessage(ownURL(), challenge))}});
        },
        // A start joining the world asks before it holds the owner key; a signature of
        // a challenge for this address gives nobody anything.
        Reach::Anyone);
}

std::optional<WorldJoin::Addresses> WorldJoin::readAddressFile(const std::filesystem::path& file,
                                                               std::string* refusal) {
    const std::string name = file.string();
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            *refusal = name + " is a link; a world's folders and files are never links";
        else if (errno != ENOENT)
            *refusal = "cannot read " + name;
        return std::nullopt;
    }
    struct stat status {};
    std::string text;
    if (::fstat(fd, &status) != 0) {
        *refusal = "cannot read " + name;
    } else if (!S_ISREG(status.st_mode)) {
        *refusal = name + " is not a plain file";
    } else if (status.st_uid != ::geteuid()) {
        *refusal = name + " belongs to another user (uid " + std::to_string(status.st_uid) +
                   "); join only a world of your own";
    } else if ((status.st_mode & 022) != 0) {
        *refusal = name + " may be written by other users (mode " + modeText(status.st_mode) +
                   "); make it yours alone (chmod go-w)";
    } else {
        text = foundation::FileManager::readAtMost(fd, kLongestAddressFile + 1);
        if (text.size() > kLongestAddressFile)
            text.clear();
    }
    ::close(fd);
    // Two lines, each ended: a file being written is not yet taken.
    const auto first = text.find('\n');
    if (first == std::string::npos)
        return std::nullopt;
    const auto second = text.find('\n', first + 1);
    if (second == std::string::npos || second + 1 != text.size())
        return std::nullopt;
    Addresses addresses{text.substr(0, first), text.substr(first + 1, second - first - 1)};
    if (!loopbackPort(addresses.service) || !loopbackPort(addresses.verification)) {
        *refusal = name + " does not name a local world on this machine";
        return std::nullopt;
    }
    return addresses;
}

bool WorldJoin::answersAsWorld(const std::string& url, const StandInSecret& secret,
                               double answerSeconds) {
    const int port = loopbackPort(url);
    if (!port)
        return false;
    const std::string challenge = kits::RandomToken::hex(kShortestChallenge / 2);
    httplib::Client client("127.0.0.1", port);
    const auto seconds = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::duration<double>(answerSeconds));
    client.set_connection_timeout(seconds);
    client.set_read_timeout(seconds);
    client.set_write_timeout(seconds);
    std::string body;
    auto answer = client.Get(std::string(kProofPath) + "?challenge=" + challenge,
                             [&body](const char* data, std::size_t length) {
                                 body.append(data, length);
                                 return body.size() <= kLongestProofAnswer;
                             });
    if (!answer || answer->status != 200)
        return false;
    const auto json = foundation::json::parse(body);
    if (!json || !json->is_object())
        return false;
    const auto proof = json->find("proof");
    return proof != json->end() && proof->is_string() &&
           secret.verifies(proofMessage(url, challenge), proof->get<std::string>());
}

std::optional<WorldJoin::Addresses> WorldJoin::join(const std::filesystem::path& data,
                                                    double patienceSeconds, std::string* why,
                                                    double answerSeconds) {
    using Clock = std::chrono::steady_clock;
    const std::filesystem::path run = data.string() + ".run";
    const std::filesystem::path file = run / "world";
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::max(patienceSeconds, 0.0)));
    // The start that runs the world writes the file once its service listens: a change in the
    // folder is the moment to look again. A look each second besides, should a change be missed.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0)
        ::inotify_add_watch(watch, run.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    std::optional<Addresses> joined;
    for (;;) {
        std::string refusal;
        auto addresses = readAddressFile(file, &refusal);
        if (!refusal.empty()) {
            *why = refusal;
            break;
        }
        if (addresses) {
            // Made by the world's first start; read afresh, as a first start may still make it.
            auto secret = StandInSecret::kept(data);
            if (secret && answersAsWorld(addresses->service, *secret, answerSeconds) &&
                answersAsWorld(addresses->verification, *secret, answerSeconds)) {
                joined = std::move(addresses);
                break;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            *why = "no service of this world answered at the addresses in " + file.string() +
                   " (it may still be starting, or it has stopped); try again";
            break;
        }
        pollfd ready{watch, POLLIN, 0};
        ::poll(&ready, watch >= 0 ? 1 : 0, int(std::min<long long>(left.count(), 1000)));
        char events[4096];
        while (watch >= 0 && ::read(watch, events, sizeof events) > 0) {
        }
    }
    if (watch >= 0)
        ::close(watch);
    return joined;
}

}  // namespace localservice
