#include "platform/kits/AdKit.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/KitRecorder.h"

namespace kits {

namespace {
constexpr const char* kAdKit = "ads";
}

AdKit& AdKit::shared() {
    return foundation::Shared<AdKit>::instance();
}

void AdKit::start() {
    started_ = true;
    KitRecorder::shared().record(kAdKit, "start");
}

void AdKit::loadBanner(const std::string& adUnitId, double width, double height, LoadHandler done) {
    KitRecorder::shared().record(kAdKit, "loadBanner",
                                 {{"adUnitId", adUnitId}, {"width", width}, {"height", height}});
    std::optional<foundation::Error> error;
    if (!started_ || adUnitId.empty()) {
        error = foundation::Error("LRVAdErrorDomain", started_ ? 2 : 1,
                                  {{foundation::kLocalizedDescriptionKey,
                                    started_ ? "no ad unit" : "the ad kit is not started"}});
    }
    if (done) {
        foundation::dispatch::main([done = std::move(done), error] { done(error); });
    }
}

}  // namespace kits
