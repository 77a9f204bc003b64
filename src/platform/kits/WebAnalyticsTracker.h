#pragma once

#include <string>

namespace kits {

// The web-analytics tracker: dispatch interval, uncaught-exception reporting, a tracker
// for a tracking id, a screen-name field and screen-view hits. Recorded under
// "webAnalytics"; the tracking id itself is never written out.
class WebAnalyticsTracker {
  public:
    static WebAnalyticsTracker& shared();

    void setDispatchInterval(double seconds);
    double dispatchInterval() const { return dispatchInterval_; }
    void setTrackUncaughtExceptions(bool on);
    bool trackUncaughtExceptions() const { return trackUncaughtExceptions_; }
    void startTracker(const std::string& trackingId);
    const std::string& trackingId() const { return trackingId_; }

    void setScreenName(const std::string& name);
    const std::string& screenName() const { return screenName_; }
    // Sends a screen view for the current screen name.
    void sendScreenView();

  private:
    double dispatchInterval_ = 120;
    bool trackUncaughtExceptions_ = false;
    std::string trackingId_;
    std::string screenName_;
};

}  // namespace kits
