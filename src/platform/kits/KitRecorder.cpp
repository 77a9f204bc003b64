#include "platform/kits/KitRecorder.h"

#include <fstream>

#include "platform/foundation/Clock.h"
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
    events_.push_back(std::move(event));
    // The file is a record for people; a failure to write it never disturbs the caller.
    const auto path = logFile(kit);
    // The folder is made once, when the first line finds it missing.
    std::ofstream out(path, std::ios::app);
    if (!out) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        out.clear();
        out.open(path, std::ios::app);
    }
    if (out) {
        out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }
}

std::vector<KitEvent> KitRecorder::events(const std::string& kit) const {
    std::lock_guard lock(mutex_);
    if (kit.empty()) {
        return events_;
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
