#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

// The friend search's requests that do not belong to one screen.
class SNSSettingDataManager {
  public:
    using Complete = std::function<void(const Json& JSON)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // Follows every user of `identifiers` (identifiers joined by ",") at once: POST
    // "/follows/bulkFollow/v1" with the member's "token" and "userIdentifiers".
    static void bulkFollowWithIdentifiers(const std::string& identifiers, Complete withComplete,
                                          Failure withFailure);
};
