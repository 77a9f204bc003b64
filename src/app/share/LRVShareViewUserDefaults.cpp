/*
 * Maps the four share toggles to their unprefixed storage keys and reads them so that a toggle
 * never written stays distinct from one switched off.
 */
#include "app/share/LRVShareViewUserDefaults.h"

#include "platform/foundation/Json.h"

std::string LRVShareViewUserDefaults::transformKey(const std::string& name) const {
    if (name == "lirvaneToggleButtonOn")
        return "lirvaneToggleBtn";
    if (name == "twitterToggleButtonOn")
        return "twitterToggleBtn";
    if (name == "facebookToggleButtonOn")
        return "facebookToggleBtn";
    if (name == "mixiToggleButtonOn")
        return "mixiToggleBtn";
    return UserDefaultsRecord::transformKey(name);
}

std::optional<bool> LRVShareViewUserDefaults::flag(const std::string& name) const {
    // Tested before boolForKey, whose plain bool could not report an absent value.
    if (valueForKey(name).is_null())
        return std::nullopt;
    return boolForKey(name);
}
