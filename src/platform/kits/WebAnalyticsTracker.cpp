/*
 * Stores each tracker setting in one shared object and then reports the call to KitRecorder;
 * values are kept as given, with no range check, and the stored screen name is the only one a
 * later call here reads back.
 */
#include "platform/kits/WebAnalyticsTracker.h"

#include "platform/foundation/Shared.h"
#include "platform/kits/KitRecorder.h"

namespace kits {

namespace {
constexpr const char* kWebAnalyticsKit = "webAnalytics";
}

WebAnalyticsTracker& WebAnalyticsTracker::shared() {
    return foundation::Shared<WebAnalyticsTracker>::instance();
}

void WebAnalyticsTracker::setDispatchInterval(double seconds) {
    dispatchInterval_ = seconds;
    KitRecorder::shared().record(kWebAnalyticsKit, "setDispatchInterval", {{"seconds", seconds}});
}

void WebAnalyticsTracker::setTrackUncaughtExceptions(bool on) {
    trackUncaughtExceptions_ = on;
    KitRecorder::shared().record(kWebAnalyticsKit, "setTrackUncaughtExceptions", {{"on", on}});
}

void WebAnalyticsTracker::startTracker(const std::string& trackingId) {
    trackingId_ = trackingId;
    // Like the analytics key, the id is the application's own setting: not written out.
    KitRecorder::shared().record(kWebAnalyticsKit, "startTracker",
                                 {{"hasTrackingId", !trackingId.empty()}});
}

void WebAnalyticsTracker::setScreenName(const std::string& name) {
    screenName_ = name;
    KitRecorder::shared().record(kWebAnalyticsKit, "setScreenName", {{"name", name}});
}

void WebAnalyticsTracker::sendScreenView() {
    // Sending does not clear the name, so two sends in a row record the same screen, and a send
    // before the first setScreenName records an empty name.
    KitRecorder::shared().record(kWebAnalyticsKit, "sendScreenView", {{"screenName", screenName_}});
}

}  // namespace kits
