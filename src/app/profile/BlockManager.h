#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

enum class APIMethod : int;
class MemberSession;
struct MemberRelation;

// The member's block and unblock requests. The complete handler gets the blocked state
// the service holds after the request and the user's identifier; a handler left empty is
// skipped. The member's owner says who sends them and where the answered relation goes.
class BlockManager {
  public:
    using CompleteHandler = std::function<void(bool blocked, std::int64_t identifier)>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // Who sends a request: the member's sign-in and its token, and where the relation the service
    // answered goes (a block ends the follows both ways), before the complete handler; none:
    // nowhere.
    struct Sender {
        std::string token;
        std::function<void(const MemberRelation& relation)> answered;
        std::shared_ptr<const MemberSession> session{};
    };

    static void addBlockWithIdentifier(std::int64_t identifier, Sender sender,
                                       CompleteHandler withCompleteHandler,
                                       FailedHandler withFailedHandler);
    static void removeBlockWithIdentifier(std::int64_t identifier, Sender sender,
                                          CompleteHandler withCompleteHandler,
                                          FailedHandler withFailedHandler);

  private:
    static void send(APIMethod method, const char* path, std::int64_t identifier, Sender sender,
                     CompleteHandler complete, FailedHandler failed);
};
