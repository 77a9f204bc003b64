/*
 * Turns a block or an unblock into one API request and spreads its answer. Both public calls go
 * through send() and differ only in HTTP method and path. On success the relation goes to the
 * sender first and the blocked state to the complete handler after it; an error, or an answer with
 * no user in it, goes to the failed handler.
 */
#include "app/profile/BlockManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/MemberRelation.h"
#include "app/service/User.h"
#include "app/support/NSError+LRVUtilities.h"

void BlockManager::addBlockWithIdentifier(std::int64_t identifier, Sender sender,
                                          CompleteHandler withCompleteHandler,
                                          FailedHandler withFailedHandler) {
    send(APIMethod::POST, "/blocks/add/v1/", identifier, std::move(sender),
         std::move(withCompleteHandler), std::move(withFailedHandler));
}

void BlockManager::removeBlockWithIdentifier(std::int64_t identifier, Sender sender,
                                             CompleteHandler withCompleteHandler,
                                             FailedHandler withFailedHandler) {
    send(APIMethod::DELETE, "/blocks/delete/v1/", identifier, std::move(sender),
         std::move(withCompleteHandler), std::move(withFailedHandler));
}

void BlockManager::send(APIMethod method, const char* path, std::int64_t identifier, Sender sender,
                        CompleteHandler complete, FailedHandler failed) {
    // The token is copied here and the session below, while the answered callback is moved into
    // the success handler. They are separate members of the sender, so the order in which the
    // arguments are evaluated does not matter.
    const Json params = {
        {"token", sender.token},
        {"blockedUserIdentifier", identifier},
    };
    APIManager::apiRequest(
        {.method = method, .urlPath = path, .params = params, .session = sender.session},
        [identifier, answered = std::move(sender.answered), complete, failed](const Json& JSON) {
            const Json* userJSON = foundation::json::get(JSON, "user");
            auto user = userJSON ? User::initWithDictionary(*userJSON) : nullptr;
            // Without the user the answer says nothing about the blocked state.
            if (!user) {
                if (failed)
                    failed(LRVUtilities::tryAgainError());
                return;
            }
            // A block ends the follows both ways, and neither comes back with an unblock.
            if (answered)
                answered({.identifier = user->identifier().value_or(identifier),
                          .follow = false,
                          .block = user->block().value_or(false),
                          .followersCount = user->followersCount()});
            // A missing block flag counts as not blocked, and a missing identifier falls back to
            // the one asked for: a request for 42 whose answered user carries neither reports
            // false and 42.
            if (complete)
                complete(user->block().value_or(false), user->identifier().value_or(identifier));
        },
        [failed](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}
