#include "platform/kits/PendingSignIns.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/LaunchPage.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/security/Digest.h"

namespace kits {

namespace {

// An entry holds a sandbox's path: anything longer is not one of ours.
constexpr std::size_t kLongestKey = 4096;

std::filesystem::path entryPath(const std::string& state) {
    const auto folder = foundation::FileManager::userRuntimeFolder();
    if (folder.empty() || state.empty())
        return {};
    // The state itself stays out of the name: names are listed more freely than files are read.
    return folder / ("signin-" + security::Digest::sha256Hex(state).substr(0, 32));
}

bool isKey(const std::string& key) {
    return !key.empty() && key.size() <= kLongestKey && key[0] == '/' &&
           key.find_first_of(std::string("\n\0", 2)) == std::string::npos;
}

}  // namespace

PendingSignIns& PendingSignIns::shared() {
    return foundation::Shared<PendingSignIns>::instance();
}

PendingSignIns::~PendingSignIns() {
    setOwnKey(std::nullopt);
}

void PendingSignIns::setOwnKey(std::optional<std::string> key) {
    std::set<std::string> left;
    {
        std::lock_guard lock(mutex_);
        if (key == ownKey_)
            return;
        ownKey_ = std::move(key);
        left.swap(own_);
    }
    for (const auto& state : left)
        forget(state);
}

void PendingSignIns::add(const std::string& state) {
    {
        std::lock_guard lock(mutex_);
        waiting_.insert(state);
        if (ownKey_ && isKey(*ownKey_)) {
            const auto path = entryPath(state);
            if (!path.empty() && foundation::FileManager::writePrivateFile(*ownKey_, path, false))
                own_.insert(state);
        }
    }
    announceChange();
}

void PendingSignIns::remove(const std::string& state) {
    bool registered = false;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.erase(state) == 0)
            return;
        registered = own_.erase(state) != 0;
    }
    if (registered)
        forget(state);
    // The page that led the browser to it is needed no more.
    LaunchPage::signInEnded(state);
    announceChange();
}

bool PendingSignIns::waitsForAnswer() const {
    std::lock_guard lock(mutex_);
    return !waiting_.empty();
}

bool PendingSignIns::waitsFor(const std::string& state) const {
    std::lock_guard lock(mutex_);
    return waiting_.count(state) != 0;
}

void PendingSignIns::announceChange() {
    // On a later turn: whoever removed the state finishes with it first (a login's state is
    // forgotten before the login reports how it ended).
    foundation::dispatch::main([] {
        foundation::NotificationCenter::defaultCenter().post(kPendingSignInsDidChangeNotification);
    });
}

std::optional<std::string> PendingSignIns::ownerOf(const std::string& state) {
    const auto path = entryPath(state);
    if (path.empty())
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::string key;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_size > 0 && static_cast<std::size_t>(info.st_size) <= kLongestKey) {
        key = foundation::FileManager::readAtMost(fd, static_cast<std::size_t>(info.st_size));
    }
    ::close(fd);
    if (!isKey(key))
        return std::nullopt;
    return key;
}

void PendingSignIns::forget(const std::string& state) {
    if (const auto path = entryPath(state); !path.empty())
        ::unlink(path.c_str());
}

std::optional<std::string> PendingSignIns::stateIn(const std::string& address) {
    const auto hash = address.find('#');
    const auto question = address.substr(0, hash).find('?');
    for (const auto& part :
         {question == std::string::npos
              ? std::string()
              : address.substr(question + 1,
                               hash == std::string::npos ? std::string::npos : hash - question - 1),
          hash == std::string::npos ? std::string() : address.substr(hash + 1)}) {
        for (const auto& [name, value] : net::FormURLEncoding::parseQueryString(part)) {
            if (name == "state")
                return value;
        }
    }
    return std::nullopt;
}

}  // namespace kits
