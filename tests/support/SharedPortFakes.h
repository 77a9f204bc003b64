#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/service/LRVSNSUserIdentityProtocol.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberSession.h"
#include "app/service/MemberSessions.h"
#include "app/service/SignedInMember.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageEvent.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

// Fakes of the ports every feature shares. Each writes what it was asked, in words, into the
// list it was given (none: nothing is written), so that a table's row can list one sequence.
namespace sharedfakes {

using EventList = std::vector<std::string>;

class EventRecorder {
  public:
    explicit EventRecorder(EventList* events) : events_(events) {}

  protected:
    void record(std::string event) {
        if (events_)
            events_->push_back(std::move(event));
    }

  private:
    EventList* events_;
};

// The sign-ins of a fake member: a new session whenever the member `signedIn` gives differs from
// the one the last session was made for, which ends then. A session begins when the fake is asked
// for the current one, or when the test says the member has changed (`catchUp`).
class SessionsFake {
  public:
    using SignedIn = std::function<std::optional<std::int64_t>()>;
    using Token = std::function<std::optional<std::string>()>;
    explicit SessionsFake(SignedIn signedIn, Token token = nullptr)
        : signedIn_(std::move(signedIn)), token_(std::move(token)) {}

    std::shared_ptr<const MemberSession> current() {
        catchUp();
        return sessions_.current();
    }
    // Begins the session of the member signed in now, when it is another one.
    void catchUp() {
        const auto member = signedIn_();
        const auto& session = sessions_.current();
        if (!session || session->identifier() != member)
            sessions_.begin(
                member, token_ ? token_() : std::nullopt,
                session ? MemberSession::Start::MemberChange : MemberSession::Start::Launch);
    }
    // The member's content was reset: the same member goes on in a new session.
    void resetContent() {
        sessions_.begin(signedIn_(), token_ ? token_() : std::nullopt,
                        MemberSession::Start::ContentReset);
    }

  private:
    SignedIn signedIn_;
    Token token_;
    MemberSessions sessions_;
};

// A member (or, with no identifier, a device-only user) the test sets.
class MemberFake final : public SignedInMember {
  public:
    explicit MemberFake(std::optional<std::int64_t> identifier = std::nullopt,
                        std::optional<std::string> token = std::nullopt)
        : own(identifier), ownToken(std::move(token)) {}

    bool isMember() override { return own.has_value(); }
    std::optional<std::int64_t> identifier() override { return own; }
    std::optional<std::string> token() override { return ownToken; }
    bool isSelf(const Json& identifier) override {
        return own && identifier.is_number_integer() && identifier.get<std::int64_t>() == *own;
    }
    std::shared_ptr<const MemberSession> session() override { return sessions.current(); }
    void addObserver(const std::shared_ptr<SignedInMemberObserver>& observer) override {
        observers.push_back(observer);
    }
    void removeObserver(const SignedInMemberObserver* observer) override {
        std::erase_if(observers, [observer](const auto& held) {
            auto kept = held.lock();
            return !kept || kept.get() == observer;
        });
    }
    std::optional<std::int64_t> own;
    std::optional<std::string> ownToken;
    std::vector<std::weak_ptr<SignedInMemberObserver>> observers;
    SessionsFake sessions{[this] { return own; }, [this] { return ownToken; }};
};

class OverlayFake final : public WindowOverlay, EventRecorder {
  public:
    explicit OverlayFake(EventList* events = nullptr) : EventRecorder(events) {}
    void showProgress(Mask mask) override {
        record(mask == Mask::None ? "progress" : "progress " + std::string(name(mask)));
    }
    void dismiss() override { record("dismiss"); }
    void showError(const std::string& message) override { record("error " + message); }
    void showError(const foundation::Error& error) override {
        record("error " + error.localizedDescription());
    }
    void showSuccess(const std::string& message) override { record("success " + message); }

  private:
    static const char* name(Mask mask) {
        switch (mask) {
            case Mask::Clear:
                return "clear";
            case Mask::Black:
                return "black";
            case Mask::Gradient:
                return "gradient";
            case Mask::None:
                break;
        }
        return "none";
    }
};

// "stamp <code>", with the attributes' JSON when there are any.
class UsageLogFake final : public UsageLogPort, EventRecorder {
  public:
    explicit UsageLogFake(EventList* events = nullptr) : EventRecorder(events) {}
    void stamp(UsageEvent event, const Json& attributes) override {
        record("stamp " + usageEventCode(event) +
               (attributes.is_null() ? "" : " " + attributes.dump()));
        stamps.emplace_back(event, attributes);
    }

    std::vector<std::pair<UsageEvent, Json>> stamps;
};

// Keeps each follow it is sent until the test answers it; observers are real (told through
// `hub`).
class RelationsFake final : public MemberRelations, EventRecorder {
  public:
    explicit RelationsFake(EventList* events = nullptr) : EventRecorder(events) {}
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override {
        hub.addObserver(observer);
    }
    void removeObserver(const MemberRelationsObserver* observer) override {
        hub.removeObserver(observer);
    }
    struct Follow {
        bool follow = false;
        Sent sent;
        Failed failed;
    };
    // "follow <identifier>" or "unfollow <identifier>".
    void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& target, Sent sent,
                    Failed failed) override {
        const auto identifier = target.identifier();
        record(std::string(follow ? "follow " : "unfollow ") +
               (identifier ? std::to_string(*identifier) : "none"));
        follows.push_back({follow, std::move(sent), std::move(failed)});
    }

    std::vector<Follow> follows;
    MemberRelationsHub hub;
};

}  // namespace sharedfakes
