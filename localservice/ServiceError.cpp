/*
 * Keeps the message in std::runtime_error and pads the code with zeros to three digits: 4 becomes
 * "err.004".
 */
#include "ServiceError.h"

#include <cstdio>

namespace localservice {

ServiceError::ServiceError(int code, std::string message, int httpStatus)
    : std::runtime_error(std::move(message)), code_(code), httpStatus_(httpStatus) {}

std::string ServiceError::codeText() const {
    char text[16];
    std::snprintf(text, sizeof text, "err.%03d", code_);
    return text;
}

}  // namespace localservice
