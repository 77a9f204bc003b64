#pragma once

#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

// The application's error factory.
inline constexpr const char* kLirvaneErrorDomain = "Lirvane";

namespace LRVUtilities {

// "Lirvane" 0, described by the message of code 400: the request is to be tried again.
foundation::Error tryAgainError();
// "Lirvane" 400: the answer's entries, described by the message of code 400.
foundation::Error responseErrorWithJSON(const Json& json);
// The error described by the message of the code ErrorManager finds in it.
foundation::Error formattedErrorWithError(const foundation::Error& error);
// An account that could not be saved: as the try-again error.
foundation::Error accountSaveError();
// The error with its description replaced by `description`.
foundation::Error formattedErrorWithLocalizedDescription(const foundation::Error& error,
                                                         const std::string& description);

}  // namespace LRVUtilities
