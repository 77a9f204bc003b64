/*
 * Translates property names into the stored keys of the usage counters and narrows stored integers
 * to 32 bits. Names in a fixed table get their own key, and the others take the base class's
 * naming.
 */
#include "app/usage/LRVUserLogAttributeDefaults.h"

#include <algorithm>
#include <limits>
#include <map>

#include "platform/foundation/Json.h"

LRVUserLogAttributeDefaults::LRVUserLogAttributeDefaults()
    : foundation::UserDefaultsRecord("LRVUserLogAttribute") {}

// "startCount" gives "USERLOGMANAGER_UDKEY_START_COUNT", while "isFirstLaunch" is not in the table
// and falls through. Changing a table entry leaves the values saved under the old key unread.
std::string LRVUserLogAttributeDefaults::transformKey(const std::string& name) const {
    static const std::map<std::string, std::string> fixed = {
        {"startCount", "USERLOGMANAGER_UDKEY_START_COUNT"},
        {"saveCount", "USERLOGMANAGER_UDKEY_SAVE_COUNT"},
        {"shareCount", "USERLOGMANAGER_UDKEY_SHARE_COUNT"},
        {"likeCount", "USERLOGMANAGER_UDKEY_LIKE_COUNT"},
        {"commentCount", "USERLOGMANAGER_UDKEY_COMMENT_COUNT"},
        {"followCount", "USERLOGMANAGER_UDKEY_FOLLOW_COUNT"},
        {"followerCount", "USERLOGMANAGER_UDKEY_FOLLOWER_COUNT"},
        {"lastStartDate", "USERLOGMANAGER_UDKEY_LASTSTART_COUNT"},
        {"followerLogType", "USERLOGMANAGER_UDKEY_FOLLOWER_ACTION"},
    };
    auto found = fixed.find(name);
    return found != fixed.end() ? found->second : UserDefaultsRecord::transformKey(name);
}

void LRVUserLogAttributeDefaults::setupDefaults() {
    registerDefaults(Json{{"isFirstLaunch", true}});
}

// Clamps instead of casting directly: a stored 3000000000 reads as 2147483647, not as a wrapped
// negative number.
std::int32_t LRVUserLogAttributeDefaults::int32ForKey(const std::string& name) const {
    std::int64_t value = integerForKey(name);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
