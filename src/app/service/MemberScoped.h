#pragma once

#include <memory>

class MemberSession;

// What belongs to one session of the member signed in (a list kept for the member, the pictures
// fetched for them): it hangs off the session, and the session's end empties it. Main thread
// only.
class MemberScoped {
  public:
    virtual ~MemberScoped() = default;

    // `session` is the one this content belongs to from now on: told when it is hung on a
    // session, and when it passes to the next, before any content hears of the earlier one's
    // end. Content that sends requests for the member keeps it (weakly) and sends in it.
    virtual void memberSessionDidBegin(const std::shared_ptr<const MemberSession>& session) {}

    // The session this content belonged to, `ended`, has ended; `next` has begun, and is the
    // device's already: another member's (or the device-only user's), or the same member's once
    // the service has deleted their content.
    virtual void memberSessionDidEnd(const MemberSession& ended, const MemberSession& next) = 0;
};
