#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Shared.h"

namespace kits {

// Posted on the main queue after this program began or stopped waiting on a sign-in.
inline constexpr const char* kPendingSignInsDidChangeNotification =
    "LRVPendingSignInsDidChangeNotification";

// The sign-ins this user's programs wait on, each for a browser's answer that carries the
// sign-in's state. The desktop hands that answer to the program its entry names, on one
// sandbox, which need not be the program that asked: the one that receives it finds here which
// program waits on the state and hands the answer on to it. An entry is a file named after a
// digest of the state, holding the hand-off key of the program that waits, in the user's
// runtime folder (foundation::FileManager::userRuntimeFolder), which only the user may enter.
class PendingSignIns {
  public:
    static PendingSignIns& shared();
    ~PendingSignIns();

    // The hand-off key of this program: nothing is registered until it is set, which a program
    // listening for hand-offs does; clearing it forgets this program's entries.
    void setOwnKey(std::optional<std::string> key);
    // Registers and forgets the state of a sign-in this program waits on.
    void add(const std::string& state);
    void remove(const std::string& state);
    // Whether this program waits on a browser's answer to a sign-in (registered or not).
    bool waitsForAnswer() const;
    // Whether this program waits on the sign-in whose state is `state`.
    bool waitsFor(const std::string& state) const;

    // The key of the program waiting on `state`; nullopt when none is registered.
    static std::optional<std::string> ownerOf(const std::string& state);
    // Forgets whichever program's registration of `state` (its program is gone).
    static void forget(const std::string& state);
    // The "state" parameter of an address's query or fragment.
    static std::optional<std::string> stateIn(const std::string& address);

  private:
    PendingSignIns() = default;
    friend class foundation::Shared<PendingSignIns>;

    // Posts kPendingSignInsDidChangeNotification.
    static void announceChange();

    mutable std::mutex mutex_;
    std::optional<std::string> ownKey_;
    std::set<std::string> own_;
    std::set<std::string> waiting_;
};

}  // namespace kits
