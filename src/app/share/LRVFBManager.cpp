#include "app/share/LRVFBManager.h"

#include "app/uikit/NSString+LRVUtilities.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/FacebookSession.h"

LRVFBManager& LRVFBManager::sharedManager() {
    return foundation::Shared<LRVFBManager>::instance();
}

bool LRVFBManager::isSessionOpen() const {
    auto session = kits::FacebookSession::activeSession();
    return session && session->isOpen() &&
           LRVUtilities::nonEmptyTrimmedStringOrNil(defaults_.facebookID()).has_value();
}

std::optional<std::string> LRVFBManager::facebookID() const {
    if (!isSessionOpen())
        return std::nullopt;
    return defaults_.facebookID();
}
