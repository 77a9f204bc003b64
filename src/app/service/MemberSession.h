#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/WeakSet.h"

class LRVUserAccount;
class MemberScoped;

// One sign-in on this device, from its start to its end: made when a member signs in, when the
// device-only user's use begins (at the first start, after a sign-out), and when the member's
// content is reset. A request made for the member keeps the session it was sent in, and its
// answer asks that session whether it is still the current one: an answer for a session that has
// ended reaches nobody. What the application keeps for the member hangs off the session
// (MemberScoped) and is emptied when it ends. Main thread only, like the account.
class MemberSession {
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

    // Brings whoever makes the sessions up to date with who is signed in (ending this one when
    // someone else is), before a session answers whether it is current.
    using CatchUp = std::function<void()>;

    // A session of `identifier` (none: the device-only user), current until it is ended.
    explicit MemberSession(std::optional<std::int64_t> identifier, Start start = Start::Launch,
                           CatchUp catchUp = nullptr);
    ~MemberSession();
    MemberSession(const MemberSession&) = delete;
    MemberSession& operator=(const MemberSession&) = delete;

    // Whether this is still the session of the moment: an answer for it may be applied.
    bool isCurrent() const;
    // A member of the service; the device-only user is not.
    bool isMember() const { return identifier_.has_value(); }
    // None for the device-only user.
    std::optional<std::int64_t> identifier() const { return identifier_; }
    // The identifier as an answer carries it; null for the device-only user.
    Json identity() const;
    Start start() const { return start_; }

    // Ends this session for `next`, which takes on what hangs off this one; each of those is
    // told, in the order it was hung, after the session has ended. Ending twice does nothing.
    void endFor(const std::shared_ptr<MemberSession>& next);
    // Hangs `content` off this session and the ones that follow it (held weakly).
    void hold(const std::shared_ptr<MemberScoped>& content);

    // The device's session: the one of the account signed in now (made when the account's member
    // has changed since, or when another account is in use).
    static std::shared_ptr<MemberSession> current();
    // Ends the device's session and begins the same member's next one: the service has deleted
    // the member's content, so what was kept for it goes and no earlier answer is applied.
    static void beginAfterContentReset();
    // Makes `account` the one the device's sessions follow (the account manager's, as it loads);
    // its session.
    static std::shared_ptr<MemberSession> follow(const std::shared_ptr<LRVUserAccount>& account);

  private:
    // Begins the next session of `account`, which the device's sessions follow from now on.
    static std::shared_ptr<MemberSession> begin(const std::shared_ptr<LRVUserAccount>& account,
                                                Start start);

    // The device's sessions answer for the account they follow even when it was changed without
    // telling its observers.
    CatchUp catchUp_;
    bool ended_ = false;
    std::optional<std::int64_t> identifier_;
    Start start_;
    foundation::WeakSet<MemberScoped> held_;
};
