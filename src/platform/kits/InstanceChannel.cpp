/*
 * Keeps one running program per key and passes messages to it over a Unix stream socket guarded by
 * a lock file. Both sides derive the same folder and file name through channelFolder and hashOf,
 * so a change to either cuts them off from each other. listen takes the lock, binds the socket and
 * starts a thread in which serve accepts one connection at a time; handleConnection reads the text
 * up to the sender's half-close, queues it for the handler and answers "1", or "0" when it is not
 * acceptable. deliver is the other end of that exchange, and handToSignInOwner uses it for sign-in
 * answers.
 */
#include "platform/kits/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryRuntimeFolder.h"
#include "platform/kits/HandedAddress.h"
#include "platform/kits/PendingSignIns.h"

namespace kits {

namespace {

// Turns a key of whatever length into a name of fixed length, as a socket path has little room.
// The multiplication wraps at 64 bits, which is defined for unsigned numbers.
std::string hashOf(const std::string& key) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits and the ending NUL take 17 of the 20 bytes; the zero padding keeps the
    // length constant.
    char name[20];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

enum class FolderState { Private, Foreign, Missing };

// A folder only the user may enter: made when missing, its rights narrowed when it is the
// user's own; Foreign when it is not a real folder of the user (a link, another owner).
FolderState privateFolder(const std::string& folder, bool create) {
    // The result is not looked at: the folder may well exist already, and the checks below judge
    // whatever is there.
    if (create)
        ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test below instead of
    // passing as its target.
    if (::lstat(folder.c_str(), &info) != 0)
        return FolderState::Missing;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return FolderState::Foreign;
    // The mask picks the rights of group and others: 0750 leaves 050 and is narrowed, 0700 leaves
    // 0 and stays as it is.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return FolderState::Foreign;
    return FolderState::Private;
}

// One byte is kept back for the ending NUL: on Linux 107 of the 108 bytes.
constexpr std::size_t kLongestSocketPath = sizeof(sockaddr_un{}.sun_path) - 1;

// The folder of the channel's socket and lock: the first of the runtime folder's, the
// sandbox's and the user's folder under /tmp whose socket path fits an address. Foreign when the
// candidate is not private (it is then not used: nothing falls back past a foreign folder).
std::pair<std::string, FolderState> channelFolder(const std::string& key, bool create) {
    // The name has 9 + 16 + 5 = 30 bytes, so with the slash a folder of up to 76 bytes fits on
    // Linux.
    const std::string name = "instance-" + hashOf(key) + ".sock";
    const auto fits = [&name](const std::string& folder) {
        return folder.size() + 1 + name.size() <= kLongestSocketPath;
    };
    std::vector<std::string> candidates;
    if (const auto runtime = foundation::FileManager::privateRuntimeFolder(); !runtime.empty())
        candidates.push_back((runtime / "lirvane").string());
    // Only a key that is an absolute path can name a folder to put the socket in.
    if (!key.empty() && key[0] == '/')
        candidates.push_back(key + "/.instance");
    for (const auto& folder : candidates) {
        // The first candidate that fits settles the matter, also when its state is Missing or
        // Foreign. Listener and sender therefore look in the same place.
        if (fits(folder))
            return {folder, privateFolder(folder, create)};
    }
    // Made when missing even when only asked about: it is the user's folder in either case,
    // whoever took its usual name.
    const std::string folder = foundation::TemporaryRuntimeFolder::path().string();
    if (folder.empty())
        return {"", FolderState::Foreign};
    if (!fits(folder))
        return {"", FolderState::Missing};
    return {folder, FolderState::Private};
}

// The path must not exceed kLongestSocketPath, since the copy does not check it; channelFolder
// returns only folders that keep to this.
std::pair<sockaddr_un, socklen_t> addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    // The length covers the family field, the path and its NUL: a path of 40 bytes gives 2 + 40 +
    // 1 = 43 on Linux.
    auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return {address, size};
}

// Splits the seconds into whole ones and microseconds: 0.25 becomes 0 and 250000. The limit holds
// for a single send or receive, not for the whole exchange.
void setTimeouts(int fd, double seconds) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a peer that has closed into an error return; otherwise SIGPIPE could end the process. A
// timeout also ends in false.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Asked on both ends: by deliver before it connects, and by handleConnection because it cannot
// know what the sender checked.
bool acceptable(const std::string& message) {
    return !message.empty() && message.size() <= InstanceChannel::kMaximumMessageBytes &&
           message.find('\0') == std::string::npos;
}

}  // namespace

// A path returned here does not mean that something listens: without `create` the folder itself
// may not exist yet.
std::string InstanceChannel::socketPath(const std::string& key) {
    auto [folder, state] = channelFolder(key, false);
    if (folder.empty())
        return {};
    return folder + "/instance-" + hashOf(key) + ".sock";
}

std::unique_ptr<InstanceChannel> InstanceChannel::listen(const std::string& key, Handler handler) {
    auto [folder, state] = channelFolder(key, true);
    if (state != FolderState::Private)
        return nullptr;
    const std::string stem = folder + "/instance-" + hashOf(key);
    const std::string path = stem + ".sock";
    // The lock decides which process runs; the socket of one that died is then stale.
    int lock = ::open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return nullptr;
    // The kernel drops the lock when its holder dies, so a crash leaves no stale one. Holding it
    // is what allows the unlink below, without which bind would fail on a leftover socket. The
    // lock file itself is never removed: two processes could otherwise each lock a different file
    // of the same name.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return nullptr;
    }
    ::unlink(path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ::close(lock);
        return nullptr;
    }
    auto [address, size] = addressOf(path);
    int wake[2];
    // The rights are narrowed before listen, so no connection can come in earlier. The pipe is
    // made last, which leaves only the socket, its path and the lock to undo on failure.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        ::close(lock);
        return nullptr;
    }
    return std::unique_ptr<InstanceChannel>(
        new InstanceChannel(fd, lock, path, wake[0], wake[1], std::move(handler)));
}

// The handler is held by a shared pointer because messages already queued may run after the
// channel is gone. The thread starts in the body, once the members that serve uses are set.
InstanceChannel::InstanceChannel(int socket, int lock, std::string path, int wakeRead,
                                 int wakeWrite, Handler handler)
    : socket_(socket),
      lock_(lock),
      path_(std::move(path)),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      handler_(std::make_shared<Handler>(std::move(handler))) {
    thread_ = std::thread([this] { serve(); });
}

// The thread must have ended before its descriptors are closed. The path is unlinked while the
// lock is still held; the other way round, a new instance could bind its socket in between and
// lose it.
InstanceChannel::~InstanceChannel() {
    stopping_ = true;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
    if (thread_.joinable())
        thread_.join();
    ::close(socket_);
    ::unlink(path_.c_str());
    ::close(lock_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

// Waits without a time limit on the socket and the wake pipe. The destructor's byte is not read,
// so the pipe stays readable and poll cannot miss it.
void InstanceChannel::serve() {
    while (!stopping_) {
        pollfd fds[2] = {{socket_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0 || stopping_)
            return;
        if (fds[0].revents & POLLIN) {
            int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                handleConnection(connection);
                ::close(connection);
            }
        }
    }
}

void InstanceChannel::handleConnection(int connection) {
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    // The kernel supplies the peer's user, not the peer. A foreign one is dropped without an
    // answer.
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 ||
        peer.uid != ::geteuid())
        return;
    // A sender that stalls cannot hold the channel for long.
    setTimeouts(connection, 1.0);
    std::string message;
    char buffer[1024];
    // The size is tested before each read, so at most 8192 + 1024 = 9216 bytes gather; a message
    // that long is then refused below.
    while (message.size() <= kMaximumMessageBytes) {
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // After an error or timeout the text may be cut short, so it is dropped unanswered, which
        // the sender takes as Refused.
        if (n < 0)
            return;
        if (n == 0)
            break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    if (!acceptable(message)) {
        writeAll(connection, "0", 1);
        return;
    }
    // The block holds the handler and the text, not `this`, as the channel may be destroyed before
    // the main queue gets to it.
    std::shared_ptr<Handler> handler = handler_;
    foundation::dispatch::main([handler, message] {
        if (*handler)
            (*handler)(message);
    });
    // This tells the sender that the message is queued, not that the handler has run.
    writeAll(connection, "1", 1);
}

bool InstanceChannel::send(const std::string& key, const std::string& message) {
    return deliver(key, message) == Delivery::Delivered;
}

InstanceChannel::Delivery InstanceChannel::deliver(const std::string& key,
                                                   const std::optional<std::string>& message,
                                                   long expectedUser) {
    if (message && !acceptable(*message))
        return Delivery::Refused;
    auto [folder, state] = channelFolder(key, false);
    if (state == FolderState::Foreign)
        return Delivery::ForeignListener;
    if (state == FolderState::Missing)
        return Delivery::NotRunning;
    const uid_t user = expectedUser < 0 ? ::geteuid() : static_cast<uid_t>(expectedUser);
    const std::string path = folder + "/instance-" + hashOf(key) + ".sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Delivery::NotRunning;
    auto [address, size] = addressOf(path);
    // A connect that fails for whatever reason counts as nothing running.
    Delivery result = Delivery::NotRunning;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
        // The address (a sign-in callback may carry its token) goes to nobody but the
        // user's own program.
        ucred peer{};
        socklen_t peerSize = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != user) {
            ::close(fd);
            return Delivery::ForeignListener;
        }
        if (!message) {
            ::close(fd);
            return Delivery::Delivered;
        }
        // Something listens from here on, so anything short of a "1" is a refusal, including
        // silence and a closed connection.
        result = Delivery::Refused;
        setTimeouts(fd, 1.0);
        // The half-close marks the end of the message. Without it the listener would keep reading
        // until its timeout and drop the text.
        if (writeAll(fd, message->data(), message->size()) && ::shutdown(fd, SHUT_WR) == 0) {
            char answer = 0;
            ssize_t n;
            do {
                n = ::recv(fd, &answer, 1, 0);
            } while (n < 0 && errno == EINTR);
            if (n == 1 && answer == '1')
                result = Delivery::Delivered;
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> InstanceChannel::handToSignInOwner(
    const std::string& url, const std::string& ownKey,
    const std::optional<std::string>& startupID) {
    const auto state = PendingSignIns::stateIn(url);
    if (!state || state->empty())
        return std::nullopt;
    const auto owner = PendingSignIns::ownerOf(*state);
    if (!owner || *owner == ownKey)
        return std::nullopt;
    // The same checks as any hand-off: the answer (it carries the token) goes only to a program
    // of this user's.
    const Delivery delivery = deliver(*owner, HandedAddress{url, startupID}.message());
    if (delivery == Delivery::Delivered)
        return owner;
    // Only a program that is gone loses its registration; after Refused or ForeignListener it
    // stays, as the owner may still be waiting.
    if (delivery == Delivery::NotRunning)
        PendingSignIns::forget(*state);
    return std::nullopt;
}

}  // namespace kits
