/*
 * Builds the text for an internal failure by putting its code into a localised format;
 * errorDescription simply forwards to errorDefaultString.
 */
#include "app/support/LRVInternalError.h"

#include "platform/foundation/Localization.h"

std::string LRVInternalError::errorDefaultString(std::uint32_t code) {
    return foundation::format(foundation::localizedString("ERROR_INTERNAL_MESSAGE"), code);
}

std::string LRVInternalError::errorDescription(std::uint32_t code) {
    return errorDefaultString(code);
}
