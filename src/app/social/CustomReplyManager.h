#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/service/APIManager.h"
#include "platform/foundation/JsonFwd.h"

class MemberSession;

// The client of the service's mention search.
class CustomReplyManager {
  public:
    using Complete = std::function<void(const Json& JSON)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // GET "/mentions/get/v1/<token>/<comment>/<encoded query>". The answer reaches
    // `withComplete` whole and failures reach `withFailure` as the service client gives
    // them. The request is already started; the operation is returned for cancelling.
    // Sent in `session` (the one the search was typed in), with its token.
    static APIManager::Operation searchUserForComment(
        const std::shared_ptr<const MemberSession>& session, std::int64_t commentIdentifier,
        const std::string& withString, Complete withComplete, Failure withFailure);

    // The query as the path carries it: its UTF-8 bytes in URL-safe Base64 ("-" and "_",
    // "=" fill kept), then percent-escaped with the reserved characters ("=" → "%3D").
    static std::string encodedQuery(const std::string& text);
};
