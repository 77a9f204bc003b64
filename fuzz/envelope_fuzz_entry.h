#pragma once

// One fuzz input: an answer of the service, judged as the service client judges it (its
// status envelope, the error it makes of a failure and the message the user sees).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/service/APIManager.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/Json.h"

namespace envelopefuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto answer = foundation::json::parse(text);
    const Json JSON = answer ? *answer : Json();
    // A status other than 1 (or an answer that is not an object) makes an error of the
    // answer; the user sees the message of its code.
    const bool succeeded = JSON.is_object() && foundation::json::stringFromValue(
                                                   foundation::json::get(JSON, "status")) == "1";
    if (!succeeded) {
        const foundation::Error base(kLirvaneErrorDomain, 400,
                                     JSON.is_object() ? JSON : Json::object());
        const foundation::Error error = APIManager::statusCode(JSON, base, nullptr);
        const long code = ErrorManager::getErrorCode(error);
        (void)ErrorManager::messageKeyForCode(code);
        (void)ErrorManager::getErrorMessage(code);
        (void)error.localizedDescription();
    }
    return 0;
}

}  // namespace envelopefuzz
