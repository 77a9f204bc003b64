#include "WorldJoin.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StandInSecret.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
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

enum class JoinHeard { Whole, Refused, Late, Unreadable };

// Waits until `fd` is ready for `events` by `deadline` on `clock`; false when the deadline came
// first. Each wake (a byte, or the poll's own time) looks at the clock again.
bool joinWaitFor(int fd, short events, const std::function<double()>& clock, double deadline) {
    for (;;) {
        const double left = deadline - clock();
        if (left <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int n = ::poll(&entry, 1, int(std::min(left * 1000, 60000.0)) + 1);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Sends `request` to the loopback `port` and reads its answer into `answer`, all of it by
// `deadline`: its head (at most a few kilobytes) and the body its length declares (or up to
// the end, at most kLongestProofAnswer bytes).
JoinHeard joinAnswerOf(int port, const std::string& request, const std::function<double()>& clock,
                       double deadline, std::string& answer) {
    constexpr std::size_t kLongestHead = 4096;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return JoinHeard::Unreadable;
    struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            return errno == ECONNREFUSED ? JoinHeard::Refused : JoinHeard::Unreadable;
        if (!joinWaitFor(fd, POLLOUT, clock, deadline))
            return JoinHeard::Late;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return error == ECONNREFUSED ? JoinHeard::Refused : JoinHeard::Unreadable;
    }
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!joinWaitFor(fd, POLLOUT, clock, deadline))
                return JoinHeard::Late;
        } else {
            return JoinHeard::Unreadable;
        }
    }
    std::size_t whole = std::string::npos;  // the answer's length, once its head is here
    for (;;) {
        if (whole == std::string::npos) {
            const auto headEnd = answer.find("\r\n\r\n");
            if (headEnd == std::string::npos && answer.size() > kLongestHead)
                return JoinHeard::Unreadable;
            if (headEnd != std::string::npos) {
                std::string head = foundation::text::lowercased(answer.substr(0, headEnd + 2));
                const auto field = head.find("\r\ncontent-length:");
                if (field != std::string::npos) {
                    const std::size_t length = std::strtoul(head.c_str() + field + 17, nullptr, 10);
                    if (length > kLongestProofAnswer)
                        return JoinHeard::Unreadable;
                    whole = headEnd + 4 + length;
                } else if (head.find("\r\ntransfer-encoding:") != std::string::npos) {
                    return JoinHeard::Unreadable;
                }
            }
        }
        if (answer.size() >= whole) {
            answer.resize(whole);
            return JoinHeard::Whole;
        }
        if (answer.size() > kLongestHead + kLongestProofAnswer)
            return JoinHeard::Unreadable;
        char chunk[2048];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            answer.append(chunk, std::size_t(n));
        } else if (n == 0) {
            // The end of an answer without a length.
            return answer.find("\r\n\r\n") != std::string::npos ? JoinHeard::Whole
                                                                : JoinHeard::Unreadable;
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!joinWaitFor(fd, POLLIN, clock, deadline))
                return JoinHeard::Late;
        } else {
            return JoinHeard::Unreadable;
        }
    }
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

double WorldJoin::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool WorldJoin::answersAsWorld(const std::string& url, const StandInSecret& secret,
                               double answerSeconds) {
    const Clock clock = steadySeconds;
    return ask(url, secret, clock, clock() + answerSeconds) == Answer::AsThisWorld;
}

WorldJoin::Answer WorldJoin::ask(const std::string& url, const StandInSecret& secret,
                                 const Clock& clock, double deadline) {
    const int port = loopbackPort(url);
    if (!port)
        return Answer::NotAsThisWorld;
    const std::string challenge = kits::RandomToken::hex(kShortestChallenge / 2);
    const std::string request = std::string("GET ") + kProofPath + "?challenge=" + challenge +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n";
    std::string answer;
    const auto heard = joinAnswerOf(port, request, clock, deadline, answer);
    if (heard != JoinHeard::Whole)
        return heard == JoinHeard::Refused ? Answer::Refused
               : heard == JoinHeard::Late  ? Answer::Late
                                           : Answer::NotAsThisWorld;
    // "HTTP/1.x 200", its fields, and the body.
    const auto headEnd = answer.find("\r\n\r\n");
    if (answer.compare(0, 5, "HTTP/") != 0 || answer.compare(8, 4, " 200") != 0 ||
        (answer[12] != ' ' && answer[12] != '\r'))
        return Answer::NotAsThisWorld;
    const auto json = foundation::json::parse(answer.substr(headEnd + 4));
    if (!json || !json->is_object())
        return Answer::NotAsThisWorld;
    const auto proof = json->find("proof");
    return proof != json->end() && proof->is_string() &&
                   secret.verifies(proofMessage(url, challenge), proof->get<std::string>())
               ? Answer::AsThisWorld
               : Answer::NotAsThisWorld;
}

std::optional<WorldJoin::Addresses> WorldJoin::join(const std::filesystem::path& data,
                                                    double patienceSeconds, std::string* why,
                                                    double answerSeconds, const Clock& given) {
    const Clock clock = given ? given : Clock(steadySeconds);
    const std::filesystem::path run = data.string() + ".run";
    const std::filesystem::path file = run / "world";
    // Addresses are looked for until `lookUntil`; an answer asked for by then is waited for until
    // `end` at the latest, and nothing lasts longer.
    const double began = clock();
    const double lookUntil = began + std::max(patienceSeconds, 0.0);
    const double end = lookUntil + std::max(answerSeconds, 0.0);
    // The start that runs the world writes the file once its service listens: a change in the
    // folder is the moment to look again. A look each second besides, should a change be missed.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0)
        ::inotify_add_watch(watch, run.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    std::optional<Addresses> joined;
    // What the addresses last did, for the line that says why none was joined (which names their
    // ports only: the addresses themselves are printed for a world joined, and only then).
    std::string lastURL;
    std::string lastPort;
    Answer last = Answer::AsThisWorld;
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
            const double answerBy = std::min(clock() + answerSeconds, end);
            lastURL = addresses->service;
            lastPort = "the service's port, " + std::to_string(loopbackPort(lastURL)) + ",";
            last = secret ? ask(lastURL, *secret, clock, answerBy) : Answer::NoSecret;
            if (last == Answer::AsThisWorld) {
                lastURL = addresses->verification;
                lastPort =
                    "the verification host's port, " + std::to_string(loopbackPort(lastURL)) + ",";
                last = ask(lastURL, *secret, clock, answerBy);
            }
            if (last == Answer::AsThisWorld) {
                joined = std::move(addresses);
                break;
            }
        }
        const double left = lookUntil - clock();
        if (left <= 0) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.0f", clock() - began);
            *why = "no service of this world answered in " + std::string(seconds) +
                   " s at the addresses in " + file.string();
            if (last == Answer::Late)
                *why +=
                    " (" + lastPort + " did not answer in time: another program may hold it now)";
            else if (last == Answer::Refused)
                *why += " (nothing listens on " + lastPort.substr(0, lastPort.size() - 1) + ")";
            else if (last == Answer::NotAsThisWorld)
                *why += " (" + lastPort +
                        " answered, but not as this world: another program holds it now)";
            else if (last == Answer::NoSecret)
                *why += " (the world's secret is not in " + data.string() + " yet)";
            else
                *why += " (it names none yet)";
            *why += "; is the start that runs the world still running? Try again";
            break;
        }
        // An answer given up late took its time already; otherwise the file is awaited.
        if (addresses && last == Answer::Late)
            continue;
        pollfd ready{watch, POLLIN, 0};
        ::poll(&ready, watch >= 0 ? 1 : 0, int(std::min(left * 1000, 1000.0)) + 1);
        char events[4096];
        while (watch >= 0 && ::read(watch, events, sizeof events) > 0) {
        }
    }
    if (watch >= 0)
        ::close(watch);
    return joined;
}

}  // namespace localservice
