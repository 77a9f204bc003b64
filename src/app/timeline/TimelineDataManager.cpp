#include "app/timeline/TimelineDataManager.h"

#include "app/service/Post.h"
#include "platform/foundation/Shared.h"

TimelineDataManager& TimelineDataManager::sharedManager() {
    return foundation::Shared<TimelineDataManager>::instance();
}

TimelineDataManager::Data TimelineDataManager::loadManagedData() {
    auto stored = loadArchivedObject();
    auto posts = std::make_shared<std::vector<std::shared_ptr<Post>>>();
    if (stored && stored->elements())
        *posts = stored->objectsAs<Post>();
    return posts;
}
