#pragma once

#include <functional>
#include <optional>

#include "platform/foundation/Error.h"

// Gets the member a new service token from the token endpoints and stores it in the
// device account, so that a failed request can be sent again with it.
class IDServerManager {
  public:
    // Called once: with no error when the account holds a usable token.
    using CompleteHandler = std::function<void(const std::optional<foundation::Error>& error)>;

    static void getReDistributionTokenWithCompleteHandler(CompleteHandler handler);
    static void getNewAppTokenWithCompleteHandler(CompleteHandler handler);

    // Renewal requests since the last confirmed (or reported) completion.
    static int renewalCount();
    static void resetRenewalCount();
};
