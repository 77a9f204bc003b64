#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kits {

// The error an outside service's client reports: the description, the HTTP status (as
// "HTTPStatusCode", when there is one) and, under `bodyKey`, the service's parsed answer.
foundation::Error serviceError(const char* domain, long code, const std::string& description,
                               long status = 0, const char* bodyKey = nullptr,
                               const Json* body = nullptr);

// The refusal in an error answer of the local world, which stands in for the outside services on
// this machine and refuses at its gate, before any service's own answer, whatever does not come
// from its owner's programs: the "error" dictionary of its envelope ({"status": 0, "error":
// {"code": "err.…", "message": …}}), for the caller to keep under "error", where the application
// reads the service's codes; nullopt for any other answer.
std::optional<Json> worldRefusal(long status, const std::string& body);
// The same of an answer already parsed (nullptr: none).
std::optional<Json> worldRefusal(long status, const Json* answer);

}  // namespace kits
