#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/usage/UsageEvent.h"

namespace foundation {
class SerialQueue;
template <class T>
class Shared;
}  // namespace foundation

// The rating prompt: counts uses and significant events of each application version,
// and asks the user to rate the application when the counters, the account kind and a
// network probe allow. "No" or "yes" is final for the version. Counting runs on one
// serial low-priority queue (so no count is lost); testing the conditions (they read the
// account, which belongs to the main thread), the prompt, the answers and their stamps
// run on the main queue. One prompt at a time: none is queued while one is
// shown or queued, and a queued prompt checks again that the user has not answered.
//
// Settings: the store identifier ("rating.appId", or setAppId), the store host
// ("rating.storeHost") and the page the probe asks for ("rating.probeURL").
class Rovinel {
  public:
    static Rovinel& sharedInstance();
    ~Rovinel();

    // Process-wide settings.
    static void setAppId(const std::string& appId);
    static void setDaysUntilPrompt(double days);
    static void setUsesUntilPrompt(long uses);
    static void setSignificantEventsUntilPrompt(long events);
    static void setMinimalCountForFirstAlert(long count);
    // The code of the screen about to report a significant event ("-1": none).
    static void setSource(const std::string& source);
    static std::string source();

    // Count one use or one event and maybe prompt; callable from any thread.
    static void appLaunched();
    static void appLaunched(bool canPrompt);
    static void appEnteredForeground(bool canPrompt);
    static void userDidSignificantEvent(bool canPrompt);
    // The significant-event count returns to 0 whenever the application resigns active.
    static void appWillResignActive();
    static void cleanSignificantEventCount();
    // Marks this version rated and opens its page in the store through the desktop's
    // browser, or says that there is no store page when no store identifier is set.
    static void rateApp();
    // The store's web page, "https://<host>/app/id<store identifier>"; empty without an
    // identifier.
    static std::string storeURL();

    void incrementUseCount();
    void incrementSignificantEventCount();
    void incrementAndRate(bool canPrompt);
    void incrementSignificantEventAndRate(bool canPrompt);
    bool ratingConditionsHaveBeenMetCustomized();
    bool checkRateConditionMet();
    bool connectedToNetwork();
    void prepareShowingAlert();
    void showRatingAlertCustomized();
    void declineToRate();
    void agreeToRate();
    bool userHasRatedCurrentVersion();

    // Waits until every report handed to the counting queue has been handled.
    void waitForPendingReports();

  private:
    friend class foundation::Shared<Rovinel>;
    Rovinel();

    void increment(bool use);
    void maybePrompt(bool canPrompt);
    void stamp(UsageEvent code);
    void promptAnswered();

    std::unique_ptr<foundation::SerialQueue> queue_;
    // A prompt is queued for the main thread or on screen.
    std::atomic<bool> promptPending_{false};
};
