#include "platform/kits/ABTesting.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/KitRecorder.h"

namespace kits {

namespace {
constexpr const char* kABTestingKit = "abTesting";
}

ABTesting& ABTesting::shared() {
    return foundation::Shared<ABTesting>::instance();
}

void ABTesting::configure(const std::string& applicationId, const std::string& productionKey) {
    applicationId_ = applicationId;
    productionKey_ = productionKey;
    KitRecorder::shared().record(
        kABTestingKit, "configure",
        {{"applicationId", applicationId}, {"hasProductionKey", !productionKey.empty()}});
}

void ABTesting::setUpdateCheckEnabled(bool enabled) {
    updateCheck_ = enabled;
    KitRecorder::shared().record(kABTestingKit, "setUpdateCheckEnabled", {{"enabled", enabled}});
}

void ABTesting::setStartResponseHandler(StartHandler handler) {
    startHandler_ = std::move(handler);
    // The outcome of a start already made reaches a handler registered afterwards, as the
    // client's answer would arrive later.
    if (started_)
        reportStart();
}

void ABTesting::start(const std::optional<std::string>& userId) {
    if (userId) {
        userId_ = userId;
    }
    started_ = true;
    KitRecorder::shared().record(kABTestingKit, "start",
                                 {{"userId", userId ? Json(*userId) : Json(nullptr)}});
    reportStart();
}

void ABTesting::reportStart() {
    if (!startHandler_)
        return;
    std::optional<foundation::Error> error;
    if (!isConfigured()) {
        error = foundation::Error("LRVABTestingErrorDomain", 1,
                                  {{foundation::kLocalizedDescriptionKey, "not configured"}});
    }
    auto handler = startHandler_;
    foundation::dispatch::main([handler, error] { handler(!error, error); });
}

void ABTesting::setUserId(const std::string& userId) {
    userId_ = userId;
    KitRecorder::shared().record(kABTestingKit, "setUserId", {{"userId", userId}});
}

void ABTesting::sendEvent(const std::string& name, const Json& parameters) {
    KitRecorder::shared().record(kABTestingKit, "sendEvent",
                                 {{"name", name}, {"parameters", parameters}});
}

}  // namespace kits
