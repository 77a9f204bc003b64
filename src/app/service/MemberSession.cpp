/*
 * Keeps one sign-in's identity and token, and moves the content hung on it to the next session
 * when it ends. A session answers from its own fields while it runs; once ended, it looks up the
 * device's present session through the shared line to tell whose turn it is now.
 */
#include "app/service/MemberSession.h"

#include <utility>

#include "app/service/MemberScoped.h"
#include "platform/foundation/Json.h"

MemberSession::MemberSession(std::optional<std::int64_t> identifier,
                             std::optional<std::string> token, Start start,
                             std::shared_ptr<const Line> line)
    : identifier_(identifier), token_(std::move(token)), start_(start), line_(std::move(line)) {}

MemberSession::~MemberSession() = default;

Json MemberSession::identity() const {
    return identifier_ ? Json(*identifier_) : Json();
}

std::shared_ptr<const MemberSession> MemberSession::latest() const {
    return line_ ? line_->current.lock() : nullptr;
}

bool MemberSession::isSameMemberSignedIn() const {
    if (!identifier_)
        return false;
    if (!ended_)
        return true;
    auto now = latest();
    // identifier_ has a value here, so a device-only session, which has none, cannot compare
    // equal.
    return now && now->identifier_ == identifier_;
}

bool MemberSession::isAnotherMemberSignedIn() const {
    auto now = latest();
    // For a device-only session any signed-in member counts as another one.
    return now && now->identifier_ && now->identifier_ != identifier_;
}

std::optional<std::string> MemberSession::memberToken() const {
    if (!ended_)
        return token_;
    if (!isSameMemberSignedIn())
        return std::nullopt;
    // latest() cannot be null here, as the check above has just found the member's later session
    // through it.
    return latest()->token_;
}

void MemberSession::hold(const std::shared_ptr<MemberScoped>& content) {
    held_.add(content);
    // shared_from_this needs a session already owned by a shared_ptr, as MemberSessions::begin
    // makes it.
    content->memberSessionDidBegin(shared_from_this());
}

void MemberSession::endFor(const std::shared_ptr<MemberSession>& next) {
    if (ended_)
        return;
    // Set before anything is told, so content that asks sees this session as over, and a second
    // end returns above.
    ended_ = true;
    // The snapshot keeps the content alive through both loops below, while this session lets go of
    // it.
    const auto held = held_.snapshot();
    held_.clear();
    if (!next)
        return;
    // Every piece knows its new session before any hears of the end: what one sends while it is
    // told goes out in the new session.
    for (const auto& content : held)
        next->hold(content);
    for (const auto& content : held)
        content->memberSessionDidEnd(*this, *next);
}
