#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"

class LRVUserAccountObserver;

// The account signed in on this device, as every feature asks about it: whether it is a member
// of the service or a device-only user, who, and what proves it. Each call answers for the
// account of that moment. Main thread only.
class SignedInMember {
  public:
    virtual ~SignedInMember() = default;

    // A member of the service; a device-only user is not.
    virtual bool isMember() = 0;
    // None for a device-only user.
    virtual std::optional<std::int64_t> identifier() = 0;
    // What the service's member requests carry; none for a device-only user.
    virtual std::optional<std::string> token() = 0;
    // Whether `identifier` (a user's, as an answer gives it; null without one) is the member's.
    virtual bool isSelf(const Json& identifier) = 0;
    // Whether the account still has `identity`, as `identity()` gave it earlier: an answer is
    // used only while the same member (or the same device-only user) is signed in.
    virtual bool hasIdentity(const Json& identity) = 0;
    // Told of the account's changes (held weakly).
    virtual void addObserver(const std::shared_ptr<LRVUserAccountObserver>& observer) = 0;
    virtual void removeObserver(const LRVUserAccountObserver* observer) = 0;

    // The member's identifier as an answer carries it; null for a device-only user.
    Json identity();
};
