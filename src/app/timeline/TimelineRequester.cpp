/*
 * Captures a member's identifier, token and session at the moment of asking, so that a late answer
 * can be checked against that same session.
 */
#include "app/timeline/TimelineRequester.h"

#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"

bool TimelineRequester::isStillSignedIn() const {
    return !session || session->isCurrent();
}

TimelineRequester TimelineRequester::of(const std::shared_ptr<SignedInMember>& member) {
    auto session = member->session();
    return {.readOnly = !member->isMember(),
            .identifier = member->identifier(),
            .token = session->token(),
            .session = session};
}
