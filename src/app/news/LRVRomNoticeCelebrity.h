#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/KeyedArchive.h"

// An example user of the read-only news placeholder, chosen by the service: an icon, a
// photo, a name and the kind of example news (0 or 2 a like of a photo, 1 of a comment).
class LRVRomNoticeCelebrity : public foundation::Coding {
  public:
    // From one settings entry: texts (a number as its decimal text), and a kind that is 0
    // for anything but 0, 1 or 2.
    static std::shared_ptr<LRVRomNoticeCelebrity> initWithParameters(const Json& parameters);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    const std::optional<std::string>& userImageURL() const { return userImageURL_; }
    const std::optional<std::string>& postImageURL() const { return postImageURL_; }
    const std::optional<std::string>& displayName() const { return displayName_; }
    std::uint32_t newsType() const { return newsType_; }

  private:
    std::optional<std::string> userImageURL_;
    std::optional<std::string> postImageURL_;
    std::optional<std::string> displayName_;
    std::uint32_t newsType_ = 0;
};
