#pragma once

class MemberSession;

// Told of the signed-in member's changes, on the main thread. Both are optional: the defaults do
// nothing.
class SignedInMemberObserver {
  public:
    virtual ~SignedInMemberObserver() = default;

    // Another member (or the device-only user) has signed in: `session` is theirs.
    virtual void signedInMemberDidChange(const MemberSession& session) {}
    // The account's values changed (names, links, settings, the member itself).
    virtual void signedInMemberDidUpdate() {}
};
