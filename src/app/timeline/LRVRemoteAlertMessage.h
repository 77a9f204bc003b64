/*
 * Holds a locale and two texts, each of them optional, filled either from a JSON dictionary or
 * from an archive and read-only to callers afterwards.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/KeyedArchive.h"

// The texts of a popular-screen alert in one language.
class LRVRemoteAlertMessage : public foundation::Coding {
  public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<LRVRemoteAlertMessage> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    const std::optional<std::string>& locale() const { return locale_; }
    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }

  private:
    // messageForLocale of LRVRemoteAlert picks by this value, which has to equal the preferred
    // language exactly.
    std::optional<std::string> locale_;
    std::optional<std::string> title_;
    std::optional<std::string> message_;
};
