#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/WeakSet.h"

class MemberScoped;
class MemberSessions;

// One sign-in on this device, from its start to its end: begun by the account manager when a
// member signs in or up, when the device-only user's use begins (at the first load, after a
// sign-out), and when the member's content is reset. A request made for the member keeps the
// session it was made in and takes the member's token from it; its answer asks that session
// whether it is still the current one: an answer for a session that has ended reaches nobody.
// What the application keeps for the member hangs off the session (MemberScoped) and is told
// when it ends. Every answer is a plain read of what the session was told. Main thread only,
// like the account.
class MemberSession : public std::enable_shared_from_this<MemberSession> {
  public:
    // How a session began.
    enum class Start {
        // The first of the run.
        Launch,
        // Another member (or the device-only user) is signed in.
        MemberChange,
        // The same member, whose content the service has deleted.
        ContentReset,
    };

    ~MemberSession();
    MemberSession(const MemberSession&) = delete;
    MemberSession& operator=(const MemberSession&) = delete;

    // Whether this is still the session of the moment: an answer for it may be applied.
    bool isCurrent() const { return !ended_; }
    // A member of the service; the device-only user is not.
    bool isMember() const { return identifier_.has_value(); }
    // None for the device-only user.
    std::optional<std::int64_t> identifier() const { return identifier_; }
    // The identifier as an answer carries it; null for the device-only user.
    Json identity() const;
    Start start() const { return start_; }
    // The member's service token as the requests made in this session carry it: the one the
    // session began with, renewed while the session is the device's. Never another member's.
    const std::optional<std::string>& token() const { return token_; }

    // Whether this session's member is the one signed in now, in this session or in a later one
    // of theirs (after their content was reset, or signed out and in again). Never for the
    // device-only user's session.
    bool isSameMemberSignedIn() const;
    // Whether a member other than this session's is signed in now.
    bool isAnotherMemberSignedIn() const;
    // The token this session's member holds now: this session's own while it is current, else
    // the one of the member's later session; none once another member or the device-only user is
    // signed in.
    std::optional<std::string> memberToken() const;

    // Hangs `content` off this session and the ones that follow it (held weakly), and tells it
    // that this is its session.
    void hold(const std::shared_ptr<MemberScoped>& content);

  private:
    friend class MemberSessions;
    // What every session of one device shares: the device's session of the moment.
    struct Line {
        std::weak_ptr<const MemberSession> current;
    };

    MemberSession(std::optional<std::int64_t> identifier, std::optional<std::string> token,
                  Start start, std::shared_ptr<const Line> line);

    // The device's session now; none once the sessions' keeper has gone.
    std::shared_ptr<const MemberSession> latest() const;
    // Ends this session for `next`, which takes on what hangs off this one; each of those is
    // told, in the order it was hung. Ending twice does nothing.
    void endFor(const std::shared_ptr<MemberSession>& next);

    bool ended_ = false;
    std::optional<std::int64_t> identifier_;
    std::optional<std::string> token_;
    Start start_;
    std::shared_ptr<const Line> line_;
    foundation::WeakSet<MemberScoped> held_;
};
