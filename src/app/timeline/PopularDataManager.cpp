/*
 * Fetches pages of popular posts and merges them into one shared list, reusing the post objects
 * already held. The load sends the request, and its handler parses the answer against the current
 * list before replacing or extending it. Parsing collects its posts in a separate result, so the
 * old objects can still be found until the new page takes their place.
 */
#include "app/timeline/PopularDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/Post.h"
#include "platform/foundation/Shared.h"

PopularDataManager& PopularDataManager::sharedManager() {
    return foundation::Shared<PopularDataManager>::instance();
}

PopularDataManager::Data PopularDataManager::loadManagedData() {
    auto stored = loadArchivedObject();
    // Created before the archive is looked at, so the result is never null; populars()
    // dereferences it without a check.
    auto posts = std::make_shared<Posts>();
    if (stored && stored->elements())
        *posts = stored->objectsAs<Post>();
    return posts;
}

PopularDataManager::Posts PopularDataManager::parseTimeLineItems(const Json& JSON) {
    return parseTimeLineItems(JSON, populars());
}

PopularDataManager::Posts PopularDataManager::parseTimeLineItems(const Json& JSON,
                                                                 const Posts& held) {
    Posts result;
    const Json* list = foundation::json::get(JSON, "popularPosts");
    // An answer without an array gives an empty page, which empties the list if it was the first
    // page and adds nothing otherwise.
    if (!list || !list->is_array())
        return result;
    for (const auto& entry : *list) {
        auto post = Post::initWithDictionary(entry);
        if (!post)
            continue;
        // A post the screen already shows keeps its object and what changed on it locally.
        for (const auto& old : held) {
            if (old->identifier() == post->identifier()) {
                post = old;
                break;
            }
        }
        result.push_back(std::move(post));
    }
    return result;
}

void PopularDataManager::loadPopularwithLastIdentifier(const TimelineRequester& requester,
                                                       const Json& lastIdentifier,
                                                       CompleteHandler complete,
                                                       FailedHandler failed) {
    // Worked out from the request and carried into the handler, which does not look in the answer
    // for the page it got.
    const bool firstPage = foundation::json::integerFromValue(&lastIdentifier) == 0;
    if (!failed)
        failed = [](const foundation::Error&) {};
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath =
             APIManager::pathForGetPopularAPIWithLastIdentifier(requester.session, lastIdentifier),
         .session = requester.session},
        [weak = weakSelf(*this), requester, firstPage, complete](const Json& JSON) {
            auto self = weak.lock();
            if (self && requester.isStillSignedIn()) {
                auto page = self->parseTimeLineItems(JSON);
                Posts& list = self->populars();
                if (firstPage)
                    list = std::move(page);
                else
                    list.insert(list.end(), page.begin(), page.end());
            }
            // Outside the check above, so a caller waiting for the end of the load is told even
            // when the answer was dropped.
            if (complete)
                complete();
        },
        std::move(failed));
}
