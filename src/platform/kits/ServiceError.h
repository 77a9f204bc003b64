#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace kits {

// The error an outside service's client reports: the description, the HTTP status (as
// "HTTPStatusCode", when there is one) and, under `bodyKey`, the service's parsed answer.
foundation::Error serviceError(const char* domain, long code, const std::string& description,
                               long status = 0, const char* bodyKey = nullptr,
                               const Json* body = nullptr);

}  // namespace kits
