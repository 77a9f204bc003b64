#pragma once

#include <cstdint>
#include <functional>

#include "platform/foundation/Error.h"

// The own service's post requests.
class LirvaneSNSPhotoContributor {
  public:
    using DeleteCompleteHandler = std::function<void(std::int64_t postIdentifier)>;
    using FailHandler = std::function<void(const foundation::Error& error)>;

    // DELETE "/timelines/post/v1" with "token" and "postIdentifier"; the completion gets
    // the identifier given here, whatever the answer holds.
    static void deletePostWithPostIdentifier(std::int64_t postIdentifier,
                                             DeleteCompleteHandler withCompleteHandler,
                                             FailHandler withFailHandler);
};
