#include "app/uikit/NSError+LRVInternalErrorUtility.h"

#include "app/service/NSError+LRVUtilities.h"
#include "app/uikit/LRVInternalError.h"

namespace LRVInternalErrorUtility {

foundation::Error errorWithInternalErrorCode(std::uint32_t code) {
    foundation::Error error(kLRVInternalErrorDomain, static_cast<long>(code));
    return LRVUtilities::formattedErrorWithLocalizedDescription(
        error, LRVInternalError::errorDescription(code));
}

}  // namespace LRVInternalErrorUtility
