/*
 * Hands out the stored Facebook identity only while the session check passes. Each getter sends
 * its stored value through whileOpen, which asks isSessionOpen() anew, so a closed session hides
 * the values without erasing them.
 */
#include "app/share/LRVFBManager.h"

#include "app/uikit/NSString+LRVUtilities.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/FacebookSession.h"

LRVFBManager& LRVFBManager::sharedManager() {
    return foundation::Shared<LRVFBManager>::instance();
}

bool LRVFBManager::isSessionOpen() const {
    auto session = kits::FacebookSession::activeSession();
    // A blank stored identifier, even one of spaces, counts as no login although the client's
    // session is open.
    return session && session->isOpen() &&
           LRVUtilities::nonEmptyTrimmedStringOrNil(defaults_.facebookID()).has_value();
}

std::optional<std::string> LRVFBManager::whileOpen(std::optional<std::string> value) const {
    return isSessionOpen() ? value : std::nullopt;
}

std::optional<std::string> LRVFBManager::facebookID() const {
    return whileOpen(defaults_.facebookID());
}

std::optional<std::string> LRVFBManager::facebookToken() const {
    return whileOpen(defaults_.facebookToken());
}

std::optional<std::string> LRVFBManager::facebookName() const {
    return whileOpen(defaults_.facebookName());
}

std::optional<std::string> LRVFBManager::facebookProfileImageURLString() const {
    return whileOpen(defaults_.facebookProfileImageURLString());
}
