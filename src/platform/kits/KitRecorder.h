#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace kits {

// One call made on an outside kit.
struct KitEvent {
    std::string kit;   // "analytics", "webAnalytics", "abTesting", "crashReporter", "ads"
    std::string call;  // the operation, e.g. "tagEvent"
    Json arguments = Json::object();
    double time = 0;  // the clock's time of the call
};

// Where the outside kits put what they are told: nothing leaves the machine. Each call is
// appended as one JSON line to Library/Application Support/Kits/<kit>.jsonl in the sandbox,
// and the latest ones are kept in memory too (tests read them): a session of hours makes
// thousands of calls, which the file keeps, not the memory. The calls a start makes before its
// first frame reach the file once that frame is drawn, in the order they were made.
class KitRecorder {
  public:
    static constexpr std::size_t kKeptEvents = 512;

    static KitRecorder& shared();

    void record(const std::string& kit, const std::string& call, Json arguments = Json::object());
    // The latest calls (at most kKeptEvents of all kits), oldest first; all kits when `kit` is
    // empty.
    std::vector<KitEvent> events(const std::string& kit = {}) const;
    void clear();
    static std::filesystem::path logFile(const std::string& kit);

  private:
    void writeKept();
    void writeKeptLocked();

    mutable std::mutex mutex_;
    std::deque<KitEvent> events_;
    std::vector<KitEvent> unwritten_;  // kept for the file until the first frame
};

}  // namespace kits
