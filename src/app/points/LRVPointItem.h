#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// One point offer (a point grant item): install a promoted application, or one of the
// other categories of action. Made only from service answers; the list manager and the
// application records change its status.
class LRVPointItem {
  public:
    // Offer status values.
    static constexpr std::uint32_t kStatusOpen = 0;
    static constexpr std::uint32_t kStatusGot = 1;
    static constexpr std::uint32_t kStatusAlreadyHave = 2;
    static constexpr std::uint32_t kStatusCanGet = 4;
    // The app-install category; the others run from 101 to 117.
    static constexpr std::uint32_t kCategoryAppInstall = 0;

    // An offer from one answer dictionary; nullptr for anything else.
    static std::shared_ptr<LRVPointItem> initWithDictionary(const nlohmann::json& dictionary);
    // An offer whose only value is its identifier.
    static std::shared_ptr<LRVPointItem> initWithIdentifier(const std::string& pointGrantId);

    // The localised name of a category; nothing for a value outside 0 and 101–117.
    static std::optional<std::string> displayNameForGrantType(std::uint32_t pointGrantType);
    std::optional<std::string> pointGrantTypeDisplayName() const {
        return displayNameForGrantType(pointGrantType_);
    }

    void beAlreadyHaveAppStataus() { pointGetStatus_ = kStatusAlreadyHave; }
    void beCanGetPointStatus() { pointGetStatus_ = kStatusCanGet; }
    // Got, except that an offer whose application was already there stays so.
    void beDonePoitGetStatus() {
        if (pointGetStatus_ != kStatusAlreadyHave)
            pointGetStatus_ = kStatusGot;
    }

    const std::optional<std::string>& pointItemId() const { return pointItemId_; }
    std::uint32_t pointGrantType() const { return pointGrantType_; }
    const std::optional<std::string>& iconURL() const { return iconURL_; }
    const std::optional<std::string>& imageURL() const { return imageURL_; }
    const std::optional<std::string>& imageThumbnailURL() const { return imageThumbnailURL_; }
    const std::optional<std::string>& local() const { return local_; }
    const std::optional<std::string>& name() const { return name_; }
    const std::optional<std::string>& itemDescription() const { return itemDescription_; }
    const std::optional<std::string>& tagline() const { return tagline_; }
    const std::optional<std::string>& appId() const { return appId_; }
    const std::optional<std::string>& appName() const { return appName_; }
    const std::optional<std::string>& urlScheme() const { return urlScheme_; }
    const std::optional<std::string>& questionnaire() const { return questionnaire_; }
    std::int32_t getPoint() const { return getPoint_; }
    std::uint32_t pointGetStatus() const { return pointGetStatus_; }
    const std::optional<std::string>& url() const { return url_; }
    // Seconds since 1970; a missing date is the epoch itself.
    double startDate() const { return startDate_; }
    double endDate() const { return endDate_; }
    double displayEndDate() const { return displayEndDate_; }
    double expireDate() const { return expireDate_; }

    // Readings of answer values shared with the balance model: a number, or a text read as
    // a decimal number; the integer part, 0 when neither.
    static std::int64_t integerReading(const nlohmann::json& dictionary, const char* key);

  private:
    std::optional<std::string> pointItemId_;
    std::uint32_t pointGrantType_ = 0;
    std::optional<std::string> iconURL_;
    std::optional<std::string> imageURL_;
    std::optional<std::string> imageThumbnailURL_;
    std::optional<std::string> local_;
    std::optional<std::string> name_;
    std::optional<std::string> itemDescription_;
    std::optional<std::string> tagline_;
    std::optional<std::string> appId_;
    std::optional<std::string> appName_;
    std::optional<std::string> urlScheme_;
    std::optional<std::string> questionnaire_;
    std::int32_t getPoint_ = 0;
    std::uint32_t pointGetStatus_ = 0;
    std::optional<std::string> url_;
    double startDate_ = 0;
    double endDate_ = 0;
    double displayEndDate_ = 0;
    double expireDate_ = 0;
};
