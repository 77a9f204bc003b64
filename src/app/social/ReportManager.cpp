/*
 * Sends reports on posts and comments to the service as POST requests. Both public methods only
 * choose the path and the identifiers; sendReport adds the token, makes the request in the given
 * session and passes the outcome to one of the two handlers.
 */
#include "app/social/ReportManager.h"

#include "app/service/APIRequest.h"
#include "app/service/MemberSession.h"

namespace {

void sendReport(const std::shared_ptr<const MemberSession>& session, const std::string& path,
                Json params, ReportManager::CompleteHandler complete,
                ReportManager::FailedHandler failed) {
    const auto token = session ? session->token() : std::nullopt;
    // The key is sent in either case: without a session or a token its value is JSON null. The
    // token comes from the same session the request runs in, so the two cannot belong to different
    // members.
    params["token"] = token ? Json(*token) : Json(nullptr);
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = path, .params = params, .session = session},
        [complete = std::move(complete)](const Json&) {
            // The answer's body is dropped; arriving here is all the caller learns. Either handler
            // may be empty, and calling an empty std::function would throw, hence the tests.
            if (complete)
                complete();
        },
        [failed = std::move(failed)](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}

}  // namespace

void ReportManager::sendReportWithPostIdentifier(
    const std::shared_ptr<const MemberSession>& session, std::int64_t postIdentifier,
    CompleteHandler withCompleteHandler, FailedHandler withFailedHandler) {
    sendReport(session, "/report/v1/", {{"postIdentifier", postIdentifier}},
               std::move(withCompleteHandler), std::move(withFailedHandler));
}

void ReportManager::sendCommentReportWithPostIdentifier(
    const std::shared_ptr<const MemberSession>& session, std::int64_t postIdentifier,
    std::int64_t commentIdentifier, CompleteHandler withCompleteHandler,
    FailedHandler withFailedHandler) {
    sendReport(session, "/report/comment/v1/",
               {{"postIdentifier", postIdentifier}, {"commentIdentifier", commentIdentifier}},
               std::move(withCompleteHandler), std::move(withFailedHandler));
}
