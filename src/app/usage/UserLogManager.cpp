#include "app/usage/UserLogManager.h"

#include "app/usage/LRVAppURLScheme.h"
#include "app/usage/LRVLogEventCode.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/LRVUserLogSources.h"
#include "app/usage/LirvaneLog.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/ABTesting.h"
#include "platform/kits/UsageAnalytics.h"
#include "platform/kits/WebAnalyticsTracker.h"

namespace {

constexpr const char* kDefaultAnalyticsAppKey =
    "4e07b1f3d96a2c58e0b7d14-9f2a6c01-7d3e-4b58-a1c6-5e0f2b7d9c34";
constexpr const char* kDefaultTrackingId = "UA-61045928-43";

}  // namespace

UserLogManager& UserLogManager::sharedManager() {
    return foundation::Shared<UserLogManager>::instance();
}

std::string UserLogManager::analyticsAppKey() {
    return foundation::Config::shared().string("analytics.appKey", kDefaultAnalyticsAppKey);
}

std::string UserLogManager::webAnalyticsTrackingId() {
    return foundation::Config::shared().string("webAnalytics.trackingId", kDefaultTrackingId);
}

UserLogManager::UserLogManager() {
    kits::UsageAnalytics::shared().startSession(analyticsAppKey());
    auto& tracker = kits::WebAnalyticsTracker::shared();
    tracker.setDispatchInterval(60);
    tracker.setTrackUncaughtExceptions(true);
    tracker.startTracker(webAnalyticsTrackingId());
}

void UserLogManager::stamp(UsageEvent event) {
    stamp(event, Json(nullptr));
}

void UserLogManager::stamp(UsageEvent event, const Json& data) {
    auto entry = LRVLogEventCode::eventCode(usageEventCode(event));
    const auto& name = entry->actionName();
    Json attributes = nullptr;
    if (!data.is_null()) {
        attributes = data.is_object() ? data : Json::object();
        attributes["os"] = "i";
        if (name)
            attributes["action_type"] = *name;
        else
            attributes.erase("action_type");
    }
    if (entry->isScreen() && name) {
        kits::UsageAnalytics::shared().tagScreen(*name);
        auto& tracker = kits::WebAnalyticsTracker::shared();
        tracker.setScreenName(*name);
        tracker.sendScreenView();
    }
    if (entry->isABTestEvent() && name)
        kits::ABTesting::shared().sendEvent(*name, attributes);
    kits::UsageAnalytics::shared().tagEvent(name, attributes);
}

void UserLogManager::stampWithAppURLScheme(LRVAppURLScheme& record) {
    if (record.isSendLog())
        return;
    stamp(UsageEvent::InstalledAppReport,
          Json{{"app", record.urlscheme()}, {"isHaving", record.isHaving()}});
    record.markSendLog();
}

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
    attributes.update(status.logAttributes(status.appLogTimer().get()));
    return attributes;
}

void UserLogManager::applicationDidFinishLaunching() {
    LRVUserLogAttribute::countUpStartCount();
    LirvaneLog::log("1");
    Json attributes = launchAttributes();
    stamp(UsageEvent::Launched, attributes);
    stamp(LRVUserLogSources::member().isSNSUser ? UsageEvent::LaunchedAsMember
                                                : UsageEvent::LaunchedWithoutAccount,
          attributes);
}

void UserLogManager::applicationWillResignActive() {
    LirvaneLog::log("3");
    closeAndUpload();
}

void UserLogManager::applicationDidEnterBackground() {
    closeAndUpload();
}

void UserLogManager::applicationWillEnterForeground() {
    resumeAndUpload();
}

void UserLogManager::applicationDidBecomeActive() {
    LirvaneLog::log("2");
    resumeAndUpload();
}

void UserLogManager::applicationWillTerminate() {
    closeAndUpload();
}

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
