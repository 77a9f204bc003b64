#include "app/timeline/LRVRemoteAlertMessage.h"

namespace {
const bool registered =
    foundation::Coding::registerClass<LRVRemoteAlertMessage>("LRVRemoteAlertMessage");

std::optional<std::string> text(const Json& dictionary, const char* key) {
    const Json* value = foundation::json::get(dictionary, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}
}  // namespace

std::shared_ptr<LRVRemoteAlertMessage> LRVRemoteAlertMessage::initWithDictionary(
    const Json& dictionary) {
    if (!dictionary.is_object())
        return nullptr;
    auto message = std::make_shared<LRVRemoteAlertMessage>();
    message->locale_ = text(dictionary, "locale");
    message->title_ = text(dictionary, "title");
    message->message_ = text(dictionary, "message");
    return message;
}

void LRVRemoteAlertMessage::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(locale_, "locale");
    coder.encodeObject(title_, "title");
    coder.encodeObject(message_, "message");
}

void LRVRemoteAlertMessage::initWithCoder(foundation::KeyedUnarchiver& coder) {
    locale_ = coder.decodeString("locale");
    title_ = coder.decodeString("title");
    message_ = coder.decodeString("message");
}
