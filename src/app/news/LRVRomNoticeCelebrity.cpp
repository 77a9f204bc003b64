/*
 * Builds a record from a settings entry and moves it in and out of a keyed archive. Both ways in
 * apply the same 0 to 2 range to the kind, with 0 as the fallback. The keys in encodeWithCoder and
 * initWithCoder have to stay the same, or stored values are no longer found.
 */
#include "app/news/LRVRomNoticeCelebrity.h"

#include "platform/foundation/Json.h"

namespace {

// The initialiser of this constant makes the registration run at static initialisation.
const bool registered =
    foundation::Coding::registerClass<LRVRomNoticeCelebrity>("LRVRomNoticeCelebrity");

std::uint32_t newsTypeOf(const Json& parameters) {
    const Json* value = foundation::json::get(parameters, "newsType");
    if (!value || !(value->is_number() || value->is_string()))
        return 0;
    double number = foundation::json::numberFromValue(*value).value_or(0);
    // The range is tested on the double, before the cast drops the fraction: 2.9 passes and
    // becomes 2, while 3 and -1 give 0.
    if (number < 0 || number >= 3)
        return 0;
    return static_cast<std::uint32_t>(number);
}

}  // namespace

std::shared_ptr<LRVRomNoticeCelebrity> LRVRomNoticeCelebrity::initWithParameters(
    const Json& parameters) {
    auto record = std::make_shared<LRVRomNoticeCelebrity>();
    record->userImageURL_ = foundation::json::optionalString(parameters, "userImageURL");
    record->postImageURL_ = foundation::json::optionalString(parameters, "postImageURL");
    record->displayName_ = foundation::json::optionalString(parameters, "displayName");
    record->newsType_ = newsTypeOf(parameters);
    return record;
}

void LRVRomNoticeCelebrity::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(userImageURL_, "userImageURL");
    coder.encodeObject(postImageURL_, "postImageURL");
    coder.encodeObject(displayName_, "displayName");
    coder.encodeInteger(newsType_, "newsType");
}

void LRVRomNoticeCelebrity::initWithCoder(foundation::KeyedUnarchiver& coder) {
    userImageURL_ = coder.decodeString("userImageURL");
    postImageURL_ = coder.decodeString("postImageURL");
    displayName_ = coder.decodeString("displayName");
    auto type = coder.decodeInteger("newsType");
    newsType_ = type >= 0 && type < 3 ? static_cast<std::uint32_t>(type) : 0;
}
