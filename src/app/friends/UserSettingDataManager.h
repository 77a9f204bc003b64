#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

// The friend-search requests of the own service. Each goes out in the member form (the
// account's token) or the device-only form ("v1r", the open sessions' identities instead),
// chosen from the account when it is called.
class UserSettingDataManager {
  public:
    using Complete = std::function<void(const Json& JSON)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static void findFriendByFacebook(long page, Complete withComplete, Failure withFailure);
    static void findFriendByTwitter(long page, Complete withComplete, Failure withFailure);
    static void findFriendByDisplayName(const std::string& name, Complete withComplete,
                                        Failure withFailure);
    // The success block comes first.
    static void findFriendByPhoneNumber(Complete complete, Failure withFailure);
    static void getOthersProfile(const std::string& identifier, Complete CompleteHandler,
                                 Failure withFailedHandler);

    // json["friends"] as sent when the status is "1" and the key is present (null counts as
    // absent); nullopt otherwise.
    static std::optional<Json> parseFriendList(const Json& json);
};
