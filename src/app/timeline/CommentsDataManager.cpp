/*
 * Fetches a page of a post's comments and turns the answer into comment objects. Transport
 * failures go to the failed handler; an answer that arrives but is unusable reaches the complete
 * handler as nullopt.
 */
#include "app/timeline/CommentsDataManager.h"

#include "app/service/APIRequest.h"
#include "app/service/Comment.h"

void CommentsDataManager::loadCommentsWithIdentifier(
    const std::shared_ptr<const MemberSession>& session, std::int64_t postIdentifier,
    std::int64_t withLastIdentifier, CompleteHandler withCompleteHandler,
    FailedHandler withFailedHandler) {
    apiRequest(
        {.method = APIMethod::GET,
         .urlPath =
             pathForGetCommentsAPIWithIdentifier(session, postIdentifier, withLastIdentifier),
         .session = session},
        [complete = std::move(withCompleteHandler)](const Json& JSON) {
            if (complete)
                complete(parseCommentsItems(JSON));
        },
        [failed = std::move(withFailedHandler)](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}

std::optional<CommentsDataManager::Comments> CommentsDataManager::parseCommentsItems(
    const Json& JSON) {
    // A missing status yields nullopt, which also differs from "1", so such an answer is refused
    // too.
    if (foundation::json::stringFromValue(foundation::json::get(JSON, "status")) != "1")
        return std::nullopt;
    const Json* list = foundation::json::get(JSON, "comments");
    if (!list)
        return std::nullopt;
    Comments comments;
    // An empty list, unlike nullopt, tells the caller that the answer was accepted but held no
    // comments.
    if (!list->is_array())
        return comments;
    for (const auto& entry : *list) {
        // Entries that give no comment are left out; the rest keep the answer's order.
        if (auto comment = Comment::initWithDictionary(entry))
            comments.push_back(std::move(comment));
    }
    return comments;
}
