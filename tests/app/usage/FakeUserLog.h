#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/usage/UserLog.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Json.h"

namespace usagetest {

// A usage log that sends nothing anywhere and records what was stamped, for tests that check
// the stamps a screen or manager makes without the analytics clients behind the real one.
// Stamps may come from any thread.
class FakeUserLog : public UserLog {
  public:
    struct Stamp {
        std::optional<std::string> code;  // the event's code in the event table
        Json data;                        // null for a stamp without attributes
    };

    // Installs a new fake as the usage log until the shared instances are reset.
    static std::shared_ptr<FakeUserLog> install() {
        auto log = std::make_shared<FakeUserLog>();
        UserLogManager::install(std::static_pointer_cast<UserLog>(log));
        return log;
    }

    void stamp(UsageEvent event) override { stamp(event, Json(nullptr)); }
    void stamp(UsageEvent event, const Json& data) override {
        std::lock_guard lock(mutex_);
        stamps_.push_back({usageEventCode(event), data});
    }
    void stampWithAppURLScheme(LRVAppURLScheme&) override { record("stampWithAppURLScheme"); }

    void applicationDidFinishLaunching() override { record("applicationDidFinishLaunching"); }
    void applicationWillResignActive() override { record("applicationWillResignActive"); }
    void applicationDidEnterBackground() override { record("applicationDidEnterBackground"); }
    void applicationWillEnterForeground() override { record("applicationWillEnterForeground"); }
    void applicationDidBecomeActive() override { record("applicationDidBecomeActive"); }
    void applicationWillTerminate() override { record("applicationWillTerminate"); }

    std::vector<Stamp> stamps() const {
        std::lock_guard lock(mutex_);
        return stamps_;
    }
    // The codes stamped, in order (a stamp without a code as "").
    std::vector<std::string> codes() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> result;
        for (const auto& s : stamps_)
            result.push_back(s.code.value_or(""));
        return result;
    }
    // The attributes of the last stamp with `code`; nullopt when there was none.
    std::optional<Json> lastData(const std::string& code) const {
        std::lock_guard lock(mutex_);
        for (auto it = stamps_.rbegin(); it != stamps_.rend(); ++it) {
            if (it->code == code)
                return it->data;
        }
        return std::nullopt;
    }
    // The life-cycle hooks and URL-scheme reports called, in order.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        stamps_.clear();
        calls_.clear();
    }

  private:
    void record(const char* call) {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(call);
    }

    mutable std::mutex mutex_;
    std::vector<Stamp> stamps_;
    std::vector<std::string> calls_;
};

}  // namespace usagetest
