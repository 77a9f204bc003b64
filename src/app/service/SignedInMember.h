#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"

class MemberSession;
class SignedInMemberObserver;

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
    // What the service's member requests made now carry: the token of the sign-in of the moment;
    // none for a device-only user.
    virtual std::optional<std::string> token() = 0;
    // Whether `identifier` (a user's, as an answer gives it; null without one) is the member's.
    virtual bool isSelf(const Json& identifier) = 0;
    // The sign-in of the moment. A request made for the member keeps it and takes its token from
    // it; the answer is used only while it is still the current one (or, where an answer asks
    // only whether the same member is signed in, while its member is).
    virtual std::shared_ptr<const MemberSession> session() = 0;
    // Told of the account's changes (held weakly).
    virtual void addObserver(const std::shared_ptr<SignedInMemberObserver>& observer) = 0;
    virtual void removeObserver(const SignedInMemberObserver* observer) = 0;

    // The member's identifier as an answer carries it; null for a device-only user.
    Json identity();
};
