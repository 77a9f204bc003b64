#include "app/timeline/TimelineRequester.h"

#include "app/service/SignedInMember.h"
#include "platform/foundation/Json.h"

TimelineRequester TimelineRequester::of(const std::shared_ptr<SignedInMember>& member) {
    return {.readOnly = !member->isMember(),
            .identifier = member->identifier(),
            .token = member->token(),
            .stillSignedIn = [member, identity = member->identity()] {
                return member->hasIdentity(identity);
            }};
}
