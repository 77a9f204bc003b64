#include "platform/kits/KitRecorder.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"

namespace kits {

KitRecorder& KitRecorder::shared() {
    return foundation::Shared<KitRecorder>::instance();
}

std::filesystem::path KitRecorder::logFile(const std::string& kit) {
    return foundation::Sandbox::applicationSupport() / "Kits" / (kit + ".jsonl");
}

void KitRecorder::record(const std::string& kit, const std::string& call, Json arguments) {
    KitEvent event{kit, call, std::move(arguments), foundation::Clock::current().now()};
    const Json line = {{"time", event.time}, {"call", event.call}, {"arguments", event.arguments}};
    std::lock_guard lock(mutex_);
    if (events_.size() == kKeptEvents)
        events_.pop_front();
    events_.push_back(std::move(event));
    // The file is a record for people; a failure to write it never disturbs the caller.
    foundation::FileManager::appendToFile(
        line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n', logFile(kit));
}

std::vector<KitEvent> KitRecorder::events(const std::string& kit) const {
    std::lock_guard lock(mutex_);
    if (kit.empty()) {
        return {events_.begin(), events_.end()};
    }
    std::vector<KitEvent> out;
    for (const auto& event : events_) {
        if (event.kit == kit) {
            out.push_back(event);
        }
    }
    return out;
}

void KitRecorder::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace kits
