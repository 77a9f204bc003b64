#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/usage/UsageEvent.h"
#include "app/usage/UserLog.h"
#include "platform/foundation/JsonFwd.h"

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
class UserLogManager : public UserLog {
  public:
    // The installed usage log; when none is installed, this class's shared instance.
    static UserLog& sharedManager();

    // Where sharedManager() finds the usage log, asked at each call; installing nothing
    // removes it. The shell installs this class's shared instance at start-up (still made on
    // first use); a test installs a fake. Safe from any thread, though installing belongs to
    // start-up.
    using Provider = std::function<UserLog&()>;
    static void install(Provider provider);
    // Installs one object (until another is installed or the shared instances are reset).
    static void install(std::shared_ptr<UserLog> log);
    // This class's shared instance, whatever is installed.
    static UserLogManager& sharedInstance();

    void stamp(UsageEvent event) override;
    void stamp(UsageEvent event, const Json& data) override;
    void stampWithAppURLScheme(LRVAppURLScheme& record) override;

    void applicationDidFinishLaunching() override;
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidBecomeActive() override;
    void applicationWillTerminate() override;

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
