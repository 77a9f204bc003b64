/*
 * Routes usage events to the analytics kits and drives the analytics session from the
 * application's life-cycle hooks. Callers reach it through sharedManager(), which prefers an
 * installed object or provider and falls back to the shared instance. A stamp is looked up by its
 * event code, completed with common attributes and then sent to the kits its table entry calls
 * for. The launch and activity hooks also write LirvaneLog records, a separate log with its own
 * queue.
 */
#include "app/usage/UserLogManager.h"

#include <mutex>

#include "app/usage/LRVAppURLScheme.h"
#include "app/usage/LRVLogEventCode.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/LRVUserLogSources.h"
#include "app/usage/LirvaneLog.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/ABTesting.h"
#include "platform/kits/UsageAnalytics.h"
#include "platform/kits/WebAnalyticsTracker.h"

namespace {

constexpr const char* kDefaultAnalyticsAppKey =
    "4e07b1f3d96a2c58e0b7d14-9f2a6c01-7d3e-4b58-a1c6-5e0f2b7d9c34";
constexpr const char* kDefaultTrackingId = "UA-61045928-43";

// Reset with the other shared instances, so that a test starts with none installed. Stamps
// come from any thread: what is installed is read under the lock.
struct InstalledUserLog {
    std::mutex mutex;
    // At most one of these two is set, since each install() clears the other.
    UserLogManager::Provider provider;
    std::shared_ptr<UserLog> object;
};

}  // namespace

UserLog& UserLogManager::sharedManager() {
    auto installed = foundation::Shared<InstalledUserLog>::pointer();
    UserLogManager::Provider provider;
    {
        std::lock_guard lock(installed->mutex);
        if (installed->object) {
            // Held for this thread until its next call, as a shared instance's reference is.
            thread_local std::shared_ptr<UserLog> held;
            held = installed->object;
            return *held;
        }
        provider = installed->provider;
    }
    // Called after the lock is released, so a provider may itself use install() or sharedManager()
    // without a deadlock.
    if (provider)
        return provider();
    return sharedInstance();
}

UserLogManager& UserLogManager::sharedInstance() {
    return foundation::Shared<UserLogManager>::instance();
}

// An empty provider leaves neither field set, which brings back the fallback to the shared
// instance.
void UserLogManager::install(Provider provider) {
    auto installed = foundation::Shared<InstalledUserLog>::pointer();
    std::lock_guard lock(installed->mutex);
    installed->object = nullptr;
    installed->provider = std::move(provider);
}

void UserLogManager::install(std::shared_ptr<UserLog> log) {
    auto installed = foundation::Shared<InstalledUserLog>::pointer();
    std::lock_guard lock(installed->mutex);
    installed->provider = nullptr;
    installed->object = std::move(log);
}

std::string UserLogManager::analyticsAppKey() {
    return foundation::Config::shared().string("analytics.appKey", kDefaultAnalyticsAppKey);
}

std::string UserLogManager::webAnalyticsTrackingId() {
    return foundation::Config::shared().string("webAnalytics.trackingId", kDefaultTrackingId);
}

// Runs when the shared instance is first made. The key and the tracking id are read at that
// moment, so the configuration has to be loaded before; a later change does not reach the session
// and tracker started here.
UserLogManager::UserLogManager() {
    kits::UsageAnalytics::shared().startSession(analyticsAppKey());
    auto& tracker = kits::WebAnalyticsTracker::shared();
    tracker.setDispatchInterval(60);
    tracker.setTrackUncaughtExceptions(true);
    tracker.startTracker(webAnalyticsTrackingId());
}

// Passes null and not an empty object, which would gain "os" and "action_type" on the way.
void UserLogManager::stamp(UsageEvent event) {
    stamp(event, Json(nullptr));
}

// For an event named "N", data {"app": "x"} is sent as {"app": "x", "os": "i", "action_type":
// "N"}. The caller's data is copied, not changed.
void UserLogManager::stamp(UsageEvent event, const Json& data) {
    auto entry = LRVLogEventCode::eventCode(usageEventCode(event));
    const auto& name = entry->actionName();
    Json attributes = nullptr;
    if (!data.is_null()) {
        // Data that is neither null nor an object is replaced by an empty object, because indexing
        // an array or a number by a text key throws.
        attributes = data.is_object() ? data : Json::object();
        attributes["os"] = "i";
        // The event table decides "action_type": a value the caller supplied is overwritten, or
        // removed when the entry has no name.
        if (name)
            attributes["action_type"] = *name;
        else
            attributes.erase("action_type");
    }
    // Screen views and A/B events need a name. An entry without one still reaches tagEvent below,
    // which is given the optional itself.
    if (entry->isScreen() && name) {
        kits::UsageAnalytics::shared().tagScreen(*name);
        auto& tracker = kits::WebAnalyticsTracker::shared();
        // The name is set first because the screen view goes out under the tracker's current
        // screen name.
        tracker.setScreenName(*name);
        tracker.sendScreenView();
    }
    if (entry->isABTestEvent() && name)
        kits::ABTesting::shared().sendEvent(*name, attributes);
    kits::UsageAnalytics::shared().tagEvent(name, attributes);
}

// The record's own flag prevents repeats: it is tested before the stamp and set after it, so a
// second call with the same record sends nothing.
void UserLogManager::stampWithAppURLScheme(LRVAppURLScheme& record) {
    foundation::dispatch::assertMainThread();
    if (record.isSendLog())
        return;
    stamp(UsageEvent::InstalledAppReport,
          Json{{"app", record.urlscheme()}, {"isHaving", record.isHaving()}});
    record.markSendLog();
}

// The counters are added only for an SNS user; for others those keys are absent, not 0.
Json UserLogManager::launchAttributes() {
    const LRVUserLogMember account = LRVUserLogSources::member();
    Json attributes = {{"snsFlg", account.accountLevel}};
    if (account.isSNSUser) {
        auto counters = LRVUserLogAttribute::createInstance();
        attributes["postCount"] = counters.shareCount();
        attributes["followCount"] = counters.followCount();
        attributes["followerCount"] = counters.followerCount();
        attributes["likeCount"] = counters.likeCount();
    }
    auto& status = LRVLogUserStatus::sharedObject();
    // Merged last, so on an equal key the status value replaces the one set above.
    attributes.update(status.logAttributes(status.appLogTimer().get()));
    return attributes;
}

// The start is counted before the attributes are gathered, so whatever reads the counters from
// here on sees this launch included. Both stamps share one set of attributes and cannot disagree.
void UserLogManager::applicationDidFinishLaunching() {
    foundation::dispatch::assertMainThread();
    LRVUserLogAttribute::countUpStartCount();
    LirvaneLog::log("1");
    Json attributes = launchAttributes();
    stamp(UsageEvent::Launched, attributes);
    stamp(LRVUserLogSources::member().isSNSUser ? UsageEvent::LaunchedAsMember
                                                : UsageEvent::LaunchedWithoutAccount,
          attributes);
}

// Going to the background normally calls this hook and then applicationDidEnterBackground(), so
// the session is closed and uploaded twice on that path. Only this one writes a LirvaneLog record,
// which gives one "3" for each resignation.
void UserLogManager::applicationWillResignActive() {
    foundation::dispatch::assertMainThread();
    LirvaneLog::log("3");
    closeAndUpload();
}

void UserLogManager::applicationDidEnterBackground() {
    foundation::dispatch::assertMainThread();
    closeAndUpload();
}

void UserLogManager::applicationWillEnterForeground() {
    foundation::dispatch::assertMainThread();
    resumeAndUpload();
}

// Also follows a first launch, where applicationWillEnterForeground() is not called, so the
// session is resumed here too.
void UserLogManager::applicationDidBecomeActive() {
    foundation::dispatch::assertMainThread();
    LirvaneLog::log("2");
    resumeAndUpload();
}

void UserLogManager::applicationWillTerminate() {
    foundation::dispatch::assertMainThread();
    closeAndUpload();
}

// The session is closed before the upload, so that the upload is requested with its end already
// recorded.
void UserLogManager::closeAndUpload() {
    auto& analytics = kits::UsageAnalytics::shared();
    analytics.closeSession();
    analytics.upload();
}

void UserLogManager::resumeAndUpload() {
    auto& analytics = kits::UsageAnalytics::shared();
    analytics.resumeSession();
    analytics.upload();
}
