#include "app/news/FollowerNotificationManager.h"

#include "platform/foundation/Shared.h"

FollowerNotificationManager& FollowerNotificationManager::sharedManager() {
    return foundation::Shared<FollowerNotificationManager>::instance();
}

FollowerNotificationManager::Data FollowerNotificationManager::loadManagedData() {
    auto stored = loadArchivedObject();
    auto list = std::make_shared<foundation::ArchiveValue::Array>();
    if (stored && stored->elements())
        *list = *stored->elements();
    return list;
}
