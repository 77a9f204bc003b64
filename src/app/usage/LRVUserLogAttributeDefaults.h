#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/UserDefaultsRecord.h"

// The user-defaults record behind the usage counters: nine properties keep the fixed
// "USERLOGMANAGER_UDKEY_…" keys of earlier versions, the others live under
// "LRVUserLogAttribute." and their name.
class LRVUserLogAttributeDefaults : public foundation::UserDefaultsRecord {
  public:
    LRVUserLogAttributeDefaults();

    std::string transformKey(const std::string& name) const override;
    // Registers isFirstLaunch = YES.
    void setupDefaults();

    bool isFirstLaunch() const { return boolForKey("isFirstLaunch"); }
    void setIsFirstLaunch(bool v) { setBool(v, "isFirstLaunch"); }
    std::optional<std::string> downloadFromCelebrityId() const {
        return stringForKey("downloadFromCelebrityId");
    }
    void setDownloadFromCelebrityId(const std::optional<std::string>& v) {
        setString(v, "downloadFromCelebrityId");
    }
    std::optional<std::string> downloadFromURL() const { return stringForKey("downloadFromURL"); }
    void setDownloadFromURL(const std::optional<std::string>& v) {
        setString(v, "downloadFromURL");
    }
    // Counters and the follower log type, by property name ("startCount", …).
    std::int32_t int32ForKey(const std::string& name) const;
    void setInt32(std::int32_t value, const std::string& name) { setInteger(value, name); }
    std::optional<double> lastStartDate() const { return dateForKey("lastStartDate"); }
    void setLastStartDate(const std::optional<double>& v) { setDate(v, "lastStartDate"); }
};
