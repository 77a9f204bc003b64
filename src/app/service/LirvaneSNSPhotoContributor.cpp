/*
 * Builds the two requests on the member's own timeline posts, the upload of a photo and the
 * deletion of a post, and hands them to APIManager. Both copy the token out of the session, put it
 * in the parameters and pass the session along with the request. The caller's handlers are moved
 * into small lambdas that check them first, so either handler may be left empty.
 */
#include "app/service/LirvaneSNSPhotoContributor.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/MemberSession.h"
#include "platform/net/MultipartFormData.h"

void LirvaneSNSPhotoContributor::postPhotoData(const std::shared_ptr<const MemberSession>& session,
                                               const std::string& photoData,
                                               const std::optional<std::string>&,
                                               const std::optional<std::string>&,
                                               const std::optional<std::string>& messageOrNil,
                                               const std::optional<std::string>& mentionUserIds,
                                               PostCompletion completionOrNil,
                                               FailHandler failureOrNil) {
    // A null session still sends the request, with a JSON null as "token". The token is a copy, so
    // a renewal in the session after this line does not change what these parameters carry.
    const auto token = session ? session->token() : std::nullopt;
    Json params = {{"token", token ? Json(*token) : Json(nullptr)}};
    if (messageOrNil)
        params["text"] = *messageOrNil;
    if (mentionUserIds)
        params["mentionUserIds"] = *mentionUserIds;
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .kind = APIRequestKind::Multipart,
         .urlPath = "/timelines/post/v2",
         .headerToken = token,
         .params = params,
         .multipartFormData =
             [photo = photoData](net::MultipartFormData& form) {
                 // The lambda fills the form from its own copy of the photo, as the caller's
                 // string is only a reference and need not outlive this call.
                 form.appendPartWithFileData(photo, "photo", "sorvenka.jpg", "image/jpeg");
             },
         .session = session},
        [completion = std::move(completionOrNil)](const Json& answer) {
            // Calling an empty std::function throws, hence the check here and in the failure
            // handler.
            if (completion)
                completion(answer);
        },
        [failure = std::move(failureOrNil)](const foundation::Error& error) {
            if (failure)
                failure(error);
        });
}

void LirvaneSNSPhotoContributor::deletePostWithPostIdentifier(
    const std::shared_ptr<const MemberSession>& session, std::int64_t postIdentifier,
    DeleteCompleteHandler withCompleteHandler, FailHandler withFailHandler) {
    const auto token = session ? session->token() : std::nullopt;
    const Json params = {{"token", token ? Json(*token) : Json(nullptr)},
                         {"postIdentifier", postIdentifier}};
    APIManager::apiRequest(
        {.method = APIMethod::DELETE,
         .urlPath = "/timelines/post/v1",
         .params = params,
         .session = session},
        [postIdentifier, complete = std::move(withCompleteHandler)](const Json&) {
            // The identifier was captured by value when the request was made, so the handler
            // learns which post it was without reading the answer.
            if (complete)
                complete(postIdentifier);
        },
        [failed = std::move(withFailHandler)](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}
