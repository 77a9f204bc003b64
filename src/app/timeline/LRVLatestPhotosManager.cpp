/*
 * Feeds the shared paging with the service's newest posts. The base class makes the guard before
 * it sends a page and asks it when the answer arrives, so a change of member in between keeps the
 * page out of the list. Paging ends at an empty page, not at one below a page size.
 */
#include "app/timeline/LRVLatestPhotosManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "platform/foundation/Localization.h"

std::shared_ptr<LRVLatestPhotosManager> LRVLatestPhotosManager::init(
    std::shared_ptr<SignedInMember> member) {
    return std::shared_ptr<LRVLatestPhotosManager>(new LRVLatestPhotosManager(std::move(member)));
}

std::string LRVLatestPhotosManager::latestTitle() {
    return foundation::format("#%@", foundation::localizedString("SNS_LATEST_PHOTO_TITLE"));
}

LRVLatestPhotosManager::LRVLatestPhotosManager(std::shared_ptr<SignedInMember> member)
    : LRVPagedPostManager(latestTitle()), member_(std::move(member)) {}

LRVLatestPhotosManager::Posts LRVLatestPhotosManager::parseNewsItems(const Json& JSON) {
    return postsInAnswer(JSON, "newPosts");
}

// The requester is captured when the guard is made; taken only on arrival, it would compare the
// new member with itself.
LRVPagedPostManager::AnswerGuard LRVLatestPhotosManager::answerGuard() const {
    return [requester = TimelineRequester::of(member_)] { return requester.isStillSignedIn(); };
}

void LRVLatestPhotosManager::requestPage(const Json& lastIdentifier, PageHandler onPage,
                                         Failure onFailure) {
    if (!onFailure)
        onFailure = [](const foundation::Error&) {};
    // Needs a non-null member. One session serves both path and request, so the two cannot belong
    // to different sign-ins.
    auto session = member_->session();
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = APIManager::pathForGetNewPostsAPIWithLastIdentifier(session, lastIdentifier),
         .session = session},
        [onPage = std::move(onPage)](const Json& JSON) {
            auto posts = parseNewsItems(JSON);
            // The service sends no end marker: a page with nothing new is the end.
            const bool more = !posts.empty();
            onPage(std::move(posts), more);
        },
        std::move(onFailure));
}
