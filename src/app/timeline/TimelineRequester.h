#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The member a timeline list or a comment is sent for, as the caller gives it: a device-only
// user (who asks the service nothing), the member's identifier and token when the request
// leaves, and, when the answer comes, whether that member is still the one signed in (an
// answer for an earlier member changes nothing).
struct TimelineRequester {
    bool readOnly = false;
    std::optional<std::int64_t> identifier{};
    std::optional<std::string> token{};
    // Asked when the answer comes; none: it is.
    std::function<bool()> stillSignedIn{};

    bool isStillSignedIn() const { return !stillSignedIn || stillSignedIn(); }
};

// Names the member signed in at the moment of asking.
class TimelineRequesters {
  public:
    virtual ~TimelineRequesters() = default;
    virtual TimelineRequester current() = 0;
};
