/*
 * Builds the path of a mention search from the session's token, the comment and the encoded query,
 * and sends it through APIManager.
 */
#include "app/social/CustomReplyManager.h"

#include "app/service/APIRequest.h"
#include "app/service/MemberSession.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/security/Base64.h"

// Base64 comes first and the escaping second, since its "=" fill needs escaping: "a" becomes
// "YQ==" and then "YQ%3D%3D".
std::string CustomReplyManager::encodedQuery(const std::string& text) {
    return LRVUtilities::URLEncodedString(security::Base64::encodeURLSafe(std::string_view(text)));
}

APIManager::Operation CustomReplyManager::searchUserForComment(
    const std::shared_ptr<const MemberSession>& session, std::int64_t commentIdentifier,
    const std::string& withString, Complete withComplete, Failure withFailure) {
    const std::string path =
        foundation::format("/mentions/get/v1/%@/%@/%@", session ? session->token() : std::nullopt,
                           std::to_string(commentIdentifier), encodedQuery(withString));
    // Empty callbacks are replaced by ones that do nothing, so the request always carries two that
    // can be called.
    if (!withComplete)
        withComplete = [](const Json&) {};
    if (!withFailure)
        withFailure = [](const foundation::Error&) {};
    return APIManager::apiRequest({.method = APIMethod::GET, .urlPath = path, .session = session},
                                  std::move(withComplete), std::move(withFailure));
}
