#include "app/news/FollowerNotificationManager.h"

#include "platform/foundation/Shared.h"

FollowerNotificationManager& FollowerNotificationManager::sharedManager() {
    return foundation::Shared<FollowerNotificationManager>::instance();
}

FollowerNotificationManager::Data FollowerNotificationManager::loadManagedData() {
    auto stored = loadArchivedObject();
    if (stored) {
        if (const auto* list = stored->elements())
            return std::make_shared<foundation::ArchiveValue::Array>(*list);
    }
    return std::make_shared<foundation::ArchiveValue::Array>();
}
