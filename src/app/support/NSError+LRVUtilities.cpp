/*
 * Builds errors whose localised description is ready to show. The formatting functions return a
 * new error with the same domain and code and leave the one passed in unchanged.
 */
#include "app/support/NSError+LRVUtilities.h"

#include "app/support/ErrorManager.h"
#include "platform/foundation/Json.h"

namespace LRVUtilities {

foundation::Error tryAgainError() {
    // The code is 0 but the text is that of 400, so formattedErrorWithError would replace it with
    // the message of 0.
    return foundation::Error(
        kLirvaneErrorDomain, 0,
        Json{{foundation::kLocalizedDescriptionKey, ErrorManager::getErrorMessage(400)}});
}

foundation::Error responseErrorWithJSON(const Json& json) {
    // The answer's members are kept, so ErrorManager::serviceCode can still find "error" in them.
    Json userInfo = json.is_object() ? json : Json::object();
    userInfo[foundation::kLocalizedDescriptionKey] = ErrorManager::getErrorMessage(400);
    return foundation::Error(kLirvaneErrorDomain, 400, std::move(userInfo));
}

foundation::Error formattedErrorWithError(const foundation::Error& error) {
    return formattedErrorWithLocalizedDescription(
        error, ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

foundation::Error accountSaveError() {
    return tryAgainError();
}

foundation::Error formattedErrorWithLocalizedDescription(const foundation::Error& error,
                                                         const std::string& description) {
    Json userInfo = error.userInfo().is_object() ? error.userInfo() : Json::object();
    userInfo[foundation::kLocalizedDescriptionKey] = description;
    return foundation::Error(error.domain, error.code, std::move(userInfo));
}

}  // namespace LRVUtilities
