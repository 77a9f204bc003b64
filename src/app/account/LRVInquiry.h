#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/KeyedArchive.h"

// One inquiry category of the support mail and its details, as the inquiry file gives
// them; archived under "category" and "details".
class LRVInquiry : public foundation::Coding {
  public:
    LRVInquiry() = default;
    // Any dictionary gives an inquiry (its "category" text and "details" array, when
    // present); anything else gives none.
    static std::shared_ptr<LRVInquiry> initWithDictionary(const Json& dictionary);

    const std::optional<std::string>& category() const { return category_; }
    // The details as the file gives them (an array), or null.
    const Json& details() const { return details_; }

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

  private:
    std::optional<std::string> category_;
    Json details_;
};
