#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaultsRecord.h"

// The last accepted server-driven settings, each under "LRVApplicationMetadata." and its
// name. Absent values read as nothing (NO for the booleans).
class LRVApplicationMetadataDefaults : public foundation::UserDefaultsRecord {
  public:
    LRVApplicationMetadataDefaults() : UserDefaultsRecord("LRVApplicationMetadata") {}

    std::optional<std::string> shopMinimumAppVersion() const {
        return stringForKey("shopMinimumAppVersion");
    }
    // Arrays and dictionaries as stored; null when absent.
    Json sellerUserIDs() const { return valueForKey("sellerUserIDs"); }
    bool isDownloadTrackingEnabled() const { return boolForKey("isDownloadTrackingEnabled"); }
    std::optional<std::string> downloadTrackingForVersion() const {
        return stringForKey("downloadTrackingForVersion");
    }
    std::optional<std::string> rewardVisibledForVersion() const {
        return stringForKey("rewardVisibledForVersion");
    }
    Json hashtags() const { return valueForKey("hashtags"); }
    Json urlschemes() const { return valueForKey("urlschemes"); }
    std::optional<std::string> badgeID() const { return stringForKey("badgeID"); }
    Json badges() const { return valueForKey("badges"); }
    Json celebrityIDs() const { return valueForKey("celebrityIDs"); }
    // The stored seller list holds the id (a number matches a number).
    bool isSellerUserID(const Json& userID) const {
        const Json ids = sellerUserIDs();
        return ids.is_array() && std::find(ids.begin(), ids.end(), userID) != ids.end();
    }
    std::optional<std::string> questantID() const { return stringForKey("questantID"); }
    bool questantIsVisible() const { return boolForKey("questantIsVisible"); }
    std::optional<std::string> questantURLForROM() const {
        return stringForKey("questantURLForROM");
    }
    std::optional<std::string> questantURLForSNS() const {
        return stringForKey("questantURLForSNS");
    }
    std::optional<std::string> questantDialogMassage() const {
        return stringForKey("questantDialogMassage");
    }
};
