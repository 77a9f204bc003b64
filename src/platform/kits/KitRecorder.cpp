#include "platform/kits/KitRecorder.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"

namespace kits {

KitRecorder& KitRecorder::shared() {
    return foundation::Shared<KitRecorder>::instance();
}

std::filesystem::path KitRecorder::logFile(const std::string& kit) {
    return foundation::Sandbox::applicationSupport() / "Kits" / (kit + ".jsonl");
}

namespace {

// The file is a record for people; a failure to write it never disturbs the caller.
void append(const KitEvent& event) {
    const Json line = {{"time", event.time}, {"call", event.call}, {"arguments", event.arguments}};
    foundation::FileManager::appendToFile(
        line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n',
        KitRecorder::logFile(event.kit));
}

}  // namespace

void KitRecorder::record(const std::string& kit, const std::string& call, Json arguments) {
    KitEvent event{kit, call, std::move(arguments), foundation::Clock::current().now()};
    bool queueWrite = false;
    {
        std::lock_guard lock(mutex_);
        if (events_.size() == kKeptEvents)
            events_.pop_front();
        events_.push_back(event);
        // A start makes a few dozen calls before its first frame, each a line to format and a
        // file to open: they wait for the frame.
        if (foundation::FirstFrame::isHeld()) {
            // The first line kept hands the frame the writing of all of them.
            queueWrite = unwritten_.empty();
            unwritten_.push_back(std::move(event));
        } else {
            // Lines kept are written first, also when what was to write them was dropped.
            writeKeptLocked();
            append(event);
        }
    }
    if (queueWrite)
        foundation::FirstFrame::afterDrawn([] { shared().writeKept(); });
}

void KitRecorder::writeKept() {
    std::lock_guard lock(mutex_);
    writeKeptLocked();
}

void KitRecorder::writeKeptLocked() {
    for (const KitEvent& event : unwritten_)
        append(event);
    unwritten_.clear();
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
