#pragma once

#include <string>

#include "app/usage/UsageEvent.h"
#include "platform/foundation/Json.h"

namespace foundation {
template <class T>
class Shared;
}
class LRVAppURLScheme;

// The one front of every usage stamp: looks the event code up in the event table and
// sends the event to the usage-analytics client (always; a screen tag for screen events),
// the web-analytics tracker (screen views) and the A/B-testing client (events flagged for
// it). It also runs the analytics session through the application's life and writes the
// launch stamps. Calls run on the caller's thread; the front keeps no state.
class UserLogManager {
  public:
    static UserLogManager& sharedManager();

    // An event with no attributes at all.
    void stamp(UsageEvent event);
    // An event whose attributes are `data` (a dictionary) plus "os" "i" and "action_type";
    // null data sends no attributes at all, as stamp() does.
    void stamp(UsageEvent event, const Json& data);
    // Reports once per installation whether the application of a probed URL scheme is
    // installed (InstalledAppReport), then marks the record as reported.
    void stampWithAppURLScheme(LRVAppURLScheme& record);

    // Life-cycle hooks of the application delegate.
    void applicationDidFinishLaunching();
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // The attributes of the launch stamps.
    static Json launchAttributes();

    // Settings: the usage-analytics application key ("analytics.appKey") and the
    // web-analytics tracking id ("webAnalytics.trackingId").
    static std::string analyticsAppKey();
    static std::string webAnalyticsTrackingId();

  private:
    friend class foundation::Shared<UserLogManager>;
    UserLogManager();

    void closeAndUpload();
    void resumeAndUpload();
};
