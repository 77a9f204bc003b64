#include "platform/kits/UsageAnalytics.h"

#include "platform/foundation/Shared.h"
#include "platform/kits/KitRecorder.h"

namespace kits {

namespace {
constexpr const char* kKit = "analytics";
}

UsageAnalytics& UsageAnalytics::shared() {
    return foundation::Shared<UsageAnalytics>::instance();
}

void UsageAnalytics::startSession(const std::string& appKey) {
    appKey_ = appKey;
    active_ = true;
    KitRecorder::shared().record(kKit, "startSession", {{"hasAppKey", !appKey.empty()}});
}

void UsageAnalytics::tagEvent(const std::optional<std::string>& name, const Json& attributes) {
    Json arguments = {{"name", name ? Json(*name) : Json(nullptr)}, {"attributes", attributes}};
    KitRecorder::shared().record(kKit, "tagEvent", std::move(arguments));
}

void UsageAnalytics::tagScreen(const std::string& name) {
    KitRecorder::shared().record(kKit, "tagScreen", {{"name", name}});
}

void UsageAnalytics::closeSession() {
    active_ = false;
    KitRecorder::shared().record(kKit, "closeSession");
}

void UsageAnalytics::resumeSession() {
    active_ = true;
    KitRecorder::shared().record(kKit, "resumeSession");
}

void UsageAnalytics::upload() {
    KitRecorder::shared().record(kKit, "upload");
}

}  // namespace kits
