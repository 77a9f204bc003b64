#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace kits {

// The A/B-testing client: configured with an application id and production key, started
// with or without a user id, events with parameters. Recorded under "abTesting"; the
// production key is never written out. Nothing is fetched, so a start always succeeds.
class ABTesting {
  public:
    // Called on the main queue after start (also when registered after it): success, or
    // an error.
    using StartHandler =
        std::function<void(bool succeeded, const std::optional<foundation::Error>&)>;

    static ABTesting& shared();

    void configure(const std::string& applicationId, const std::string& productionKey);
    void setUpdateCheckEnabled(bool enabled);
    void setStartResponseHandler(StartHandler handler);
    void start(const std::optional<std::string>& userId = std::nullopt);
    void setUserId(const std::string& userId);
    void sendEvent(const std::string& name, const Json& parameters = nullptr);

    bool isConfigured() const { return !applicationId_.empty() && !productionKey_.empty(); }
    bool isStarted() const { return started_; }
    bool updateCheckEnabled() const { return updateCheck_; }
    const std::optional<std::string>& userId() const { return userId_; }

  private:
    void reportStart();

    std::string applicationId_;
    std::string productionKey_;
    std::optional<std::string> userId_;
    bool updateCheck_ = true;
    bool started_ = false;
    StartHandler startHandler_;
};

}  // namespace kits
