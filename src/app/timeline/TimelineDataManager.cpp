#include "app/timeline/TimelineDataManager.h"

#include "app/service/Post.h"
#include "platform/foundation/Shared.h"

TimelineDataManager& TimelineDataManager::sharedManager() {
    return foundation::Shared<TimelineDataManager>::instance();
}

TimelineDataManager::Data TimelineDataManager::loadManagedData() {
    auto stored = loadArchivedObject();
    if (stored && stored->elements())
        return std::make_shared<std::vector<std::shared_ptr<Post>>>(stored->objectsAs<Post>());
    return std::make_shared<std::vector<std::shared_ptr<Post>>>();
}
