#pragma once

#include <functional>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

struct FriendRequester;

// The people the service suggests following.
class FriendsSuggestionDataManager {
  public:
    using Complete = std::function<void(const Json& JSON)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // Member: GET "/friends/suggestion/v1/<token>/<page>". Device-only: POST
    // "/friends/suggestion/v1r/" for page 0 whatever is asked, with the open sessions.
    static void getFriendsSuggestionWithPage(const FriendRequester& who, long page,
                                             Complete completeHandler, Failure failedHandler);
};
