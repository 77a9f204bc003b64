#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"

class MemberSession;

// Gets the member a new service token from the token endpoints and stores it in the
// device account, so that a failed request can be sent again with it.
class IDServerManager {
  public:
    // Called once: with no error when the account holds a usable token.
    using CompleteHandler = std::function<void(const std::optional<foundation::Error>& error)>;

    // For `session`'s member: the request whose token failed was made in it. The token is kept
    // only while that member is signed in; without a session (no member), never.
    static void getReDistributionTokenWithCompleteHandler(
        const std::shared_ptr<const MemberSession>& session, CompleteHandler handler);
    static void getNewAppTokenWithCompleteHandler(
        const std::shared_ptr<const MemberSession>& session, CompleteHandler handler);

    // Renewal requests since the last confirmed (or reported) completion.
    static int renewalCount();
    static void resetRenewalCount();
};
