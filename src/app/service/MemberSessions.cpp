/*
 * Keeps the device's present session and replaces it when the member changes. The line object made
 * here is shared with every session begun, which is how an ended one finds its successor.
 */
#include "app/service/MemberSessions.h"

#include <utility>

MemberSessions::MemberSessions() : line_(std::make_shared<MemberSession::Line>()) {}

MemberSessions::~MemberSessions() {
    // Sessions still kept by requests can outlive this object; with the line emptied, their
    // latest() gives null.
    line_->current.reset();
    if (current_)
        current_->endFor(nullptr);
}

const std::shared_ptr<MemberSession>& MemberSessions::begin(std::optional<std::int64_t> identifier,
                                                            std::optional<std::string> token,
                                                            MemberSession::Start start) {
    // The constructor is private and open to this class as a friend, which std::make_shared could
    // not use.
    auto next = std::shared_ptr<MemberSession>(
        new MemberSession(identifier, std::move(token), start, line_));
    // The new session is the device's before the earlier one's content hears of it.
    auto previous = std::exchange(current_, next);
    line_->current = current_;
    if (previous)
        previous->endFor(current_);
    // This refers to the field itself, so a later begin changes what it shows; copy the pointer to
    // keep this session.
    return current_;
}

void MemberSessions::renewToken(const std::optional<std::string>& token) {
    if (current_)
        current_->token_ = token;
}
