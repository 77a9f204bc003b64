#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

struct FriendRequester;

// The friend-search requests of the own service. Each goes out in the member form (the
// account's token) or the device-only form ("v1r", the open sessions' identities instead),
// chosen by who asks.
class UserSettingDataManager {
  public:
    using Complete = std::function<void(const Json& JSON)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static void findFriendByFacebook(const FriendRequester& who, long page, Complete withComplete,
                                     Failure withFailure);
    static void findFriendByTwitter(const FriendRequester& who, long page, Complete withComplete,
                                    Failure withFailure);
    static void findFriendByDisplayName(const FriendRequester& who, const std::string& name,
                                        Complete withComplete, Failure withFailure);
    // The success block comes first.
    static void findFriendByPhoneNumber(const FriendRequester& who, Complete complete,
                                        Failure withFailure);
    static void getOthersProfile(const FriendRequester& who, const std::string& identifier,
                                 Complete CompleteHandler, Failure withFailedHandler);

    // json["friends"] as sent when the status is "1" and the key is present (null counts as
    // absent); nullopt otherwise.
    static std::optional<Json> parseFriendList(const Json& json);
};
