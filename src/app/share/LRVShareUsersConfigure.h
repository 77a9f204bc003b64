#pragma once

#include "app/share/LRVShareViewUserDefaults.h"

namespace foundation {
template <class T>
class Shared;
}

// The share screen's four remembered toggles, read and written through the stored record.
// The own-service toggle starts on: its first reading stores YES.
class LRVShareUsersConfigure {
  public:
    static LRVShareUsersConfigure& standardConfigure();

    bool lirvaneToggleButtonOn();
    void setLirvaneToggleButtonOn(bool on);
    bool facebookToggleButtonOn() const;
    void setFacebookToggleButtonOn(bool on);
    bool twitterToggleButtonOn() const;
    void setTwitterToggleButtonOn(bool on);
    bool mixiToggleButtonOn() const;
    void setMixiToggleButtonOn(bool on);

    LRVShareViewUserDefaults& shareViewUserDefaults() { return shareViewUserDefaults_; }

  private:
    friend class foundation::Shared<LRVShareUsersConfigure>;
    LRVShareUsersConfigure() = default;

    LRVShareViewUserDefaults shareViewUserDefaults_;
};
