#pragma once

#include <optional>
#include <string>

#include "platform/foundation/UserDefaultsRecord.h"

// The stored share toggles: boolean numbers, absent until first written. The four toggle
// keys carry no prefix ("lirvaneToggleBtn", …); any further property would be stored
// under "LRVSettingUserDefaults.<name>".
class LRVShareViewUserDefaults : public foundation::UserDefaultsRecord {
  public:
    LRVShareViewUserDefaults() : UserDefaultsRecord("LRVSettingUserDefaults") {}

    std::string transformKey(const std::string& name) const override;

    std::optional<bool> lirvaneToggleButtonOn() const { return flag("lirvaneToggleButtonOn"); }
    void setLirvaneToggleButtonOn(bool on) { setBool(on, "lirvaneToggleButtonOn"); }
    std::optional<bool> facebookToggleButtonOn() const { return flag("facebookToggleButtonOn"); }
    void setFacebookToggleButtonOn(bool on) { setBool(on, "facebookToggleButtonOn"); }
    std::optional<bool> twitterToggleButtonOn() const { return flag("twitterToggleButtonOn"); }
    void setTwitterToggleButtonOn(bool on) { setBool(on, "twitterToggleButtonOn"); }
    std::optional<bool> mixiToggleButtonOn() const { return flag("mixiToggleButtonOn"); }
    void setMixiToggleButtonOn(bool on) { setBool(on, "mixiToggleButtonOn"); }

  private:
    std::optional<bool> flag(const std::string& name) const;
};
