#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/service/ModelObject.h"

// The incentive item of a celebrity notice: its text and the part of it that links to
// the celebrity's incentive ("celeb_<identifier>_<subIdentifier>").
class CelebrityIncentive : public ModelObject {
  public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<CelebrityIncentive> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    std::optional<std::int64_t> identifier() const { return identifier_; }
    std::optional<std::int64_t> subIdentifier() const { return subIdentifier_; }
    const std::optional<std::string>& iconFile() const { return iconFile_; }
    const std::optional<std::string>& descriptionString() const { return descriptionString_; }
    const std::optional<std::string>& linkString() const { return linkString_; }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::int64_t> identifier_;
    std::optional<std::int64_t> subIdentifier_;
    std::optional<std::string> iconFile_;
    std::optional<std::string> descriptionString_;
    std::optional<std::string> linkString_;
};
