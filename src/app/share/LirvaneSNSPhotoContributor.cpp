/*
 * Sends the delete request for a post with the current account's token and passes the outcome to
 * the caller's handlers.
 */
#include "app/share/LirvaneSNSPhotoContributor.h"

#include "app/service/APIManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"

void LirvaneSNSPhotoContributor::deletePostWithPostIdentifier(
    std::int64_t postIdentifier, DeleteCompleteHandler withCompleteHandler,
    FailHandler withFailHandler) {
    const auto token = LRVAccountManager::currentAccount().SNSToken();
    // Without a token the key is still sent, holding null.
    const Json params = {{"token", token ? Json(*token) : Json(nullptr)},
                         {"postIdentifier", postIdentifier}};
    // The handlers are moved into the closures, so they outlive this call; an empty one is
    // skipped, because calling it would throw.
    APIManager::apiRequest(
        kAPIMethodDELETE, kAPIRequestTypePlain, "/timelines/post/v1", params, nullptr,
        [postIdentifier, complete = std::move(withCompleteHandler)](const Json&) {
            if (complete)
                complete(postIdentifier);
        },
        [failed = std::move(withFailHandler)](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}
