#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/service/MemberSession.h"

// The sessions of one device, one after another. Whoever signs members in and out keeps the line
// (the account manager; a test's fake) and begins each session exactly where the member changes;
// nothing else makes one. Main thread only.
class MemberSessions {
  public:
    MemberSessions();
    // The last session ends with its keeper, telling nobody: nothing answered for it is applied.
    ~MemberSessions();
    MemberSessions(const MemberSessions&) = delete;
    MemberSessions& operator=(const MemberSessions&) = delete;

    // The device's session; none until the first has begun.
    const std::shared_ptr<MemberSession>& current() const { return current_; }

    // Begins the next session, of `identifier` (none: the device-only user) holding `token`, and
    // ends the one before it. The new session is the device's before anything that hung off the
    // earlier one is told of its end, so that whatever such content asks or takes while it is
    // told is the new one.
    const std::shared_ptr<MemberSession>& begin(std::optional<std::int64_t> identifier,
                                                std::optional<std::string> token,
                                                MemberSession::Start start);
    // The member's token was renewed while their session is the device's: the requests made in
    // it carry the new one from now on.
    void renewToken(const std::optional<std::string>& token);

  private:
    std::shared_ptr<MemberSession::Line> line_;
    std::shared_ptr<MemberSession> current_;
};
