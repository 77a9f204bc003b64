#pragma once

#include <cstdint>
#include <functional>

#include "platform/foundation/Error.h"

enum class APIMethod : int;

// The member's block and unblock requests. The complete handler gets the blocked state
// the service holds after the request and the user's identifier; a handler left empty is
// skipped.
class BlockManager {
  public:
    using CompleteHandler = std::function<void(bool blocked, std::int64_t identifier)>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    static void addBlockWithIdentifier(std::int64_t identifier, CompleteHandler withCompleteHandler,
                                       FailedHandler withFailedHandler);
    static void removeBlockWithIdentifier(std::int64_t identifier,
                                          CompleteHandler withCompleteHandler,
                                          FailedHandler withFailedHandler);

  private:
    static void send(APIMethod method, const char* path, std::int64_t identifier,
                     CompleteHandler complete, FailedHandler failed);
};
