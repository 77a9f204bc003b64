/*
 * Turns one entry of the inquiry file into an object and carries it through the keyed archive.
 * Both ways in check the details for an array, so details_ holds an array or null.
 */
#include "app/account/LRVInquiry.h"

namespace {
// Initializing this constant is what registers the class for archiving.
const bool registered = foundation::Coding::registerClass<LRVInquiry>("LRVInquiry");
}

std::shared_ptr<LRVInquiry> LRVInquiry::initWithDictionary(const Json& dictionary) {
    if (!dictionary.is_object())
        return nullptr;
    auto inquiry = std::make_shared<LRVInquiry>();
    if (const Json* category = foundation::json::get(dictionary, "category");
        category && category->is_string())
        inquiry->category_ = category->get<std::string>();
    if (const Json* details = foundation::json::get(dictionary, "details");
        details && details->is_array())
        inquiry->details_ = *details;
    return inquiry;
}

void LRVInquiry::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(category_, "category");
    // Null details get no key at all.
    if (details_.is_array())
        coder.encodeObject(foundation::ArchiveValue::fromJson(details_), "details");
}

void LRVInquiry::initWithCoder(foundation::KeyedUnarchiver& coder) {
    category_ = coder.decodeString("category");
    foundation::ArchiveValue details = coder.decodeObject("details");
    Json json = details.toJson();
    // Anything but an array becomes null, as in initWithDictionary.
    details_ = json.is_array() ? json : Json();
}
