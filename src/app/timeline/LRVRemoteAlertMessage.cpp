/*
 * Turns one language's alert texts from a settings dictionary into an object, and moves the same
 * three strings into and out of a keyed archive.
 */
#include "app/timeline/LRVRemoteAlertMessage.h"

#include "platform/foundation/Json.h"

namespace {
// The constant exists for the side effect of its initializer, which registers the class under this
// name during static initialization.
const bool remoteAlertMessageRegistered =
    foundation::Coding::registerClass<LRVRemoteAlertMessage>("LRVRemoteAlertMessage");
}  // namespace

std::shared_ptr<LRVRemoteAlertMessage> LRVRemoteAlertMessage::initWithDictionary(
    const Json& dictionary) {
    if (!dictionary.is_object())
        return nullptr;
    auto message = std::make_shared<LRVRemoteAlertMessage>();
    message->locale_ = foundation::json::optionalString(dictionary, "locale");
    message->title_ = foundation::json::optionalString(dictionary, "title");
    message->message_ = foundation::json::optionalString(dictionary, "message");
    return message;
}

void LRVRemoteAlertMessage::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    // These keys must stay the same as those in initWithCoder, or archived texts are no longer
    // found.
    coder.encodeObject(locale_, "locale");
    coder.encodeObject(title_, "title");
    coder.encodeObject(message_, "message");
}

void LRVRemoteAlertMessage::initWithCoder(foundation::KeyedUnarchiver& coder) {
    locale_ = coder.decodeString("locale");
    title_ = coder.decodeString("title");
    message_ = coder.decodeString("message");
}
