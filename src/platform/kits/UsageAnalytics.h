#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace kits {

// The usage-analytics client: a session started with the application key, tagged events
// and screens, and the session's close, resume and upload. Calls are recorded by
// KitRecorder under "analytics"; the key itself is never written out.
class UsageAnalytics {
  public:
    static UsageAnalytics& shared();

    void startSession(const std::string& appKey);
    // An event may have no name, and no attributes at all (null).
    void tagEvent(const std::optional<std::string>& name, const Json& attributes = nullptr);
    void tagScreen(const std::string& name);
    void closeSession();
    void resumeSession();
    void upload();

    bool isSessionActive() const { return active_; }
    bool hasAppKey() const { return !appKey_.empty(); }

  private:
    std::string appKey_;
    bool active_ = false;
};

}  // namespace kits
