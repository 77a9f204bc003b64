/*
 * Builds an offer from a loosely typed JSON dictionary and names offer categories. Each value
 * passes through a reader that turns an unusable entry into an absent text or 0, so one bad field
 * doesn't reject the whole offer. Numbers go through integerReading first, which bounds them to 64
 * bits, and the 32-bit fields are then clamped to their own range. The identifier-only constructor
 * takes the same path, leaving the other fields at those defaults.
 */
#include "app/points/LRVPointItem.h"

#include <cmath>
#include <limits>

#include "app/points/LRVRewardTransactionManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/URL.h"

namespace {

// A text unchanged, a number as its decimal text; anything else is absent.
std::optional<std::string> offerTextReading(const Json& dictionary, const char* key) {
    const Json* value = foundation::json::get(dictionary, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    // An identifier sent as the number 123 is thus kept as "123"; booleans, nulls, arrays and
    // objects fall through to absent.
    if (value->is_number_integer() || value->is_number_unsigned() || value->is_number_float())
        return foundation::json::stringFromValue(*value);
    return std::nullopt;
}

// The text reading when it is a URL.
std::optional<std::string> offerURLReading(const Json& dictionary, const char* key) {
    auto text = offerTextReading(dictionary, key);
    if (!text || !foundation::URL::parse(*text))
        return std::nullopt;
    return text;
}

// Limits a value before narrowing, so that it can't wrap: -5 as unsigned 32-bit gives 0, and
// 3000000000 as signed 32-bit gives 2147483647. The limits of Integer must themselves fit in
// int64_t, because they are cast to it for the comparison.
template <class Integer>
Integer offerClamped(std::int64_t value) {
    if (value < static_cast<std::int64_t>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (value > static_cast<std::int64_t>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

}  // namespace

std::int64_t LRVPointItem::integerReading(const Json& dictionary, const char* key) {
    auto number = LRVRewardTransactionManager::lenientNumber(dictionary, key);
    if (!number)
        return 0;
    // Far out of range values saturate rather than overflow.
    constexpr double kLimit = 9.0e18;
    // The bound sits just below 2^63, about 9.22e18, since casting a double outside the int64_t
    // range is undefined.
    if (*number >= kLimit)
        return static_cast<std::int64_t>(kLimit);
    if (*number <= -kLimit)
        return -static_cast<std::int64_t>(kLimit);
    // The fraction is dropped towards zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<std::int64_t>(std::trunc(*number));
}

std::shared_ptr<LRVPointItem> LRVPointItem::initWithDictionary(const Json& d) {
    // Being an object is the sole condition; an empty one still yields an offer, without an
    // identifier.
    if (!d.is_object())
        return nullptr;
    auto item = std::make_shared<LRVPointItem>();
    item->pointItemId_ = offerTextReading(d, "pointGrantId");
    item->pointGrantType_ = offerClamped<std::uint32_t>(integerReading(d, "pointGrantType"));
    item->iconURL_ = offerURLReading(d, "iconFile");
    item->imageURL_ = offerURLReading(d, "image");
    item->imageThumbnailURL_ = offerURLReading(d, "imageThumbnail");
    item->local_ = offerTextReading(d, "locale");
    item->name_ = offerTextReading(d, "name");
    item->itemDescription_ = offerTextReading(d, "description");
    item->tagline_ = offerTextReading(d, "tagline");
    item->appId_ = offerTextReading(d, "appStoreId");
    item->appName_ = offerTextReading(d, "appName");
    item->urlScheme_ = offerURLReading(d, "urlScheme");
    item->questionnaire_ = offerTextReading(d, "questionnaire");
    item->getPoint_ = offerClamped<std::int32_t>(integerReading(d, "getPoint"));
    item->pointGetStatus_ = offerClamped<std::uint32_t>(integerReading(d, "pointGetStatus"));
    item->url_ = offerURLReading(d, "url");
    item->startDate_ = static_cast<double>(integerReading(d, "startDate"));
    item->endDate_ = static_cast<double>(integerReading(d, "endDate"));
    item->displayEndDate_ = static_cast<double>(integerReading(d, "displayEndDate"));
    item->expireDate_ = static_cast<double>(integerReading(d, "expireDate"));
    return item;
}

std::shared_ptr<LRVPointItem> LRVPointItem::initWithIdentifier(const std::string& pointGrantId) {
    return initWithDictionary(Json{{"pointGrantId", pointGrantId}});
}

// Checks the category before building a key, so other values cause no lookup. The number is padded
// to three digits: 0 gives a key ending in 000, and 101 one ending in 101.
std::optional<std::string> LRVPointItem::displayNameForGrantType(std::uint32_t pointGrantType) {
    if (pointGrantType != kCategoryAppInstall && (pointGrantType < 101 || pointGrantType > 117))
        return std::nullopt;
    return foundation::localizedString(
        foundation::format("REWARD_POINT_ITEM_CATEGORY_NAME_%03u", pointGrantType));
}
