/*
 * Makes an internal error in two steps: a bare error with domain and code, then a copy carrying
 * the description that LRVInternalError gives for the same code.
 */
#include "app/support/NSError+LRVInternalErrorUtility.h"

#include "app/support/LRVInternalError.h"
#include "app/support/NSError+LRVUtilities.h"

namespace LRVInternalErrorUtility {

foundation::Error errorWithInternalErrorCode(std::uint32_t code) {
    foundation::Error error(kLRVInternalErrorDomain, static_cast<long>(code));
    return LRVUtilities::formattedErrorWithLocalizedDescription(
        error, LRVInternalError::errorDescription(code));
}

}  // namespace LRVInternalErrorUtility
