#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MemberSession;
class SignedInMember;

// The member a timeline list or a comment is sent for, as the caller gives it: a device-only
// user (who asks the service nothing), the member's identifier and token when the request
// leaves, and, when the answer comes, whether that member is still the one signed in (an
// answer for an earlier member changes nothing).
struct TimelineRequester {
    bool readOnly = false;
    std::optional<std::int64_t> identifier{};
    std::optional<std::string> token{};
    // The sign-in the request is sent in, asked when the answer comes; none: it still is.
    std::shared_ptr<const MemberSession> session{};

    bool isStillSignedIn() const;

    // The member `member` has signed in now.
    static TimelineRequester of(const std::shared_ptr<SignedInMember>& member);
};
