#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"

// Turns a failed request into one code and the code into the message the user sees.
class ErrorManager {
  public:
    // The service's "error" → "code" without "err." (unless that reads -1), else 503 when
    // the failure carries "HTTPStatusCode" 503, else the error's own code.
    static long getErrorCode(const foundation::Error& error);
    // The localised message of a code; codes without a message of their own read
    // "Server error.（code）".
    static std::string getErrorMessage(long code);
    // The localisation key of a code; nullopt for the codes that use the fallback text.
    static std::optional<std::string> messageKeyForCode(long code);
};
