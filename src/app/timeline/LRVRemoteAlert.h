#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/KeyedArchive.h"

class LRVRemoteAlertMessage;

// An announcement of the popular screen, as the server-driven settings give it: a time
// window (local times of the device), the lowest application version that shows it, an
// image and its texts per language.
class LRVRemoteAlert : public foundation::Coding {
  public:
    using Messages = std::vector<std::shared_ptr<LRVRemoteAlertMessage>>;

    // nullptr for anything but a dictionary.
    static std::shared_ptr<LRVRemoteAlert> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    const std::optional<std::string>& alertId() const { return alertId_; }
    const std::optional<double>& startDate() const { return startDate_; }
    const std::optional<double>& endDate() const { return endDate_; }
    const std::optional<std::string>& fromVer() const { return fromVer_; }
    const std::optional<std::string>& imageurl() const { return imageurl_; }
    const Messages& messages() const { return messages_; }

    // The message whose locale is exactly the device's first preferred language ("en"
    // when it has none); nullptr when none is.
    std::shared_ptr<LRVRemoteAlertMessage> messageForLocale() const;

  private:
    std::optional<std::string> alertId_;
    std::optional<double> startDate_;
    std::optional<double> endDate_;
    std::optional<std::string> fromVer_;
    std::optional<std::string> imageurl_;
    Messages messages_;
};
