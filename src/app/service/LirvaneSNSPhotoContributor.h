#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class MemberSession;

// The own service's post requests.
class LirvaneSNSPhotoContributor {
  public:
    using PostCompletion = std::function<void(const Json& answer)>;
    using DeleteCompleteHandler = std::function<void(std::int64_t postIdentifier)>;
    using FailHandler = std::function<void(const foundation::Error& error)>;

    // POST "/timelines/post/v2" as a multipart form: "token", "text" (only with a
    // message), "mentionUserIds" and the JPEG as the file "photo" ("sorvenka.jpg"); the
    // member token also travels as the header token. The Twitter and Facebook identifiers
    // are taken for the callers' sake and never sent. The completion gets the answer
    // ("photo_id", "url").
    // Both are sent in `session` (the one of the person's action), with its token.
    static void postPhotoData(const std::shared_ptr<const MemberSession>& session,
                              const std::string& photoData,
                              const std::optional<std::string>& twitterIdOrNil,
                              const std::optional<std::string>& facebookIdOrNil,
                              const std::optional<std::string>& messageOrNil,
                              const std::optional<std::string>& mentionUserIds,
                              PostCompletion completionOrNil, FailHandler failureOrNil);

    // DELETE "/timelines/post/v1" with "token" and "postIdentifier"; the completion gets
    // the identifier given here, whatever the answer holds.
    static void deletePostWithPostIdentifier(const std::shared_ptr<const MemberSession>& session,
                                             std::int64_t postIdentifier,
                                             DeleteCompleteHandler withCompleteHandler,
                                             FailHandler withFailHandler);
};
