/*
 * Keeps the application key and a session flag in one shared object and passes each call on to
 * KitRecorder as a named record. No method here tests the flag, so events are recorded whether or
 * not a session is active.
 */
#include "platform/kits/UsageAnalytics.h"

#include "platform/foundation/Shared.h"
#include "platform/kits/KitRecorder.h"

namespace kits {

namespace {
constexpr const char* kAnalyticsKit = "analytics";
}

UsageAnalytics& UsageAnalytics::shared() {
    return foundation::Shared<UsageAnalytics>::instance();
}

void UsageAnalytics::startSession(const std::string& appKey) {
    appKey_ = appKey;
    active_ = true;
    // An empty key is recorded as hasAppKey false, yet the session still becomes active.
    KitRecorder::shared().record(kAnalyticsKit, "startSession", {{"hasAppKey", !appKey.empty()}});
}

void UsageAnalytics::tagEvent(const std::optional<std::string>& name, const Json& attributes) {
    // A missing name becomes JSON null, which keeps it distinct from an empty one.
    Json arguments = {{"name", name ? Json(*name) : Json(nullptr)}, {"attributes", attributes}};
    KitRecorder::shared().record(kAnalyticsKit, "tagEvent", std::move(arguments));
}

void UsageAnalytics::tagScreen(const std::string& name) {
    KitRecorder::shared().record(kAnalyticsKit, "tagScreen", {{"name", name}});
}

void UsageAnalytics::closeSession() {
    active_ = false;
    KitRecorder::shared().record(kAnalyticsKit, "closeSession");
}

void UsageAnalytics::resumeSession() {
    active_ = true;
    KitRecorder::shared().record(kAnalyticsKit, "resumeSession");
}

void UsageAnalytics::upload() {
    KitRecorder::shared().record(kAnalyticsKit, "upload");
}

}  // namespace kits
