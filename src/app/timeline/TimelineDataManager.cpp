/*
 * Fills one in-memory list of posts from the archive and from fetched pages, and archives it again
 * after each accepted page. A request carries a copy of who asked, and its answer is checked
 * against that copy before the list is touched. Only accepted answers are parsed, merged and
 * saved.
 */
#include "app/timeline/TimelineDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/Post.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Shared.h"

TimelineDataManager& TimelineDataManager::sharedManager() {
    return foundation::Shared<TimelineDataManager>::instance();
}

TimelineDataManager::Data TimelineDataManager::loadManagedData() {
    auto stored = loadArchivedObject();
    // Whatever the archive yields, the pointer returned is never null, which timeLineItems()
    // relies on when it dereferences the managed data.
    auto posts = std::make_shared<Posts>();
    if (stored && stored->elements())
        *posts = stored->objectsAs<Post>();
    return posts;
}

TimelineDataManager::Posts TimelineDataManager::parseTimeLineItems(const Json& JSON) {
    return ModelObject::listForKey<Post>(JSON, "posts");
}

void TimelineDataManager::loadTimelineWithIdentifier(const TimelineRequester& requester,
                                                     std::int64_t identifier,
                                                     CompleteHandler complete, FailedHandler failed,
                                                     std::function<bool()> stillWanted) {
    if (requester.readOnly) {
        if (complete)
            complete();
        return;
    }
    const std::string path =
        foundation::format("/timelines/feeds/v2/%@/%lld", requester.token.value_or(""),
                           static_cast<long long>(identifier));
    // Calling an empty std::function throws, so a missing handler becomes one that does nothing.
    if (!failed)
        failed = [](const foundation::Error&) {};
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = requester.session},
        [weak = weakSelf(*this), requester, identifier, complete,
         stillWanted = std::move(stillWanted)](const Json& JSON) {
            auto self = weak.lock();
            if (self && requester.isStillSignedIn() && (!stillWanted || stillWanted())) {
                auto page = parseTimeLineItems(JSON);
                // Both branches change the vector in place, so holders of the same list see the
                // new page. With 10 posts held and 10 fetched, identifier 0 leaves 10 and another
                // identifier leaves 20.
                Posts& list = self->timeLineItems();
                if (identifier == 0)
                    list = std::move(page);
                else
                    list.insert(list.end(), page.begin(), page.end());
                self->saveArchive();
            }
            if (complete)
                complete();
        },
        std::move(failed));
}
