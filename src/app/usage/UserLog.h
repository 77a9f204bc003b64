#pragma once

#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

class LRVAppURLScheme;

// What the rest of the application uses of the usage log: the stamps and the application's
// life-cycle hooks. UserLogManager::sharedManager() gives the installed one: the usage log
// itself in the program (installed by the shell at start-up), a fake that records the stamps
// in a test.
class UserLog {
  public:
    virtual ~UserLog() = default;

    // An event with no attributes at all.
    virtual void stamp(UsageEvent event) = 0;
    // An event whose attributes are `data` (a dictionary) plus "os" "i" and "action_type";
    // null data sends no attributes at all, as stamp() does.
    virtual void stamp(UsageEvent event, const Json& data) = 0;
    // Reports once per installation whether the application of a probed URL scheme is
    // installed (InstalledAppReport), then marks the record as reported. Main thread only.
    virtual void stampWithAppURLScheme(LRVAppURLScheme& record) = 0;

    // Life-cycle hooks of the application delegate. Main thread only.
    virtual void applicationDidFinishLaunching() = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationWillTerminate() = 0;
};
