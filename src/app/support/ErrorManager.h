#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"

// Turns a failed request into one code and the code into the message the user sees.
class ErrorManager {
  public:
    // The service's refusal of a program that is not its owner's: a local world answers only the
    // programs of the person it belongs to, for the networks it stands in for too.
    static constexpr long kOwnersOnly = 403;

    // The service's "error" → "code" without "err." (unless that reads -1), else 503 when
    // the failure carries "HTTPStatusCode" 503, else the error's own code.
    static long getErrorCode(const foundation::Error& error);
    // The code of the service's answer the failure carries ("error" → "code" without "err."),
    // whichever client met it; nullopt when it carries none.
    static std::optional<long> serviceCode(const foundation::Error& error);
    // The localised message of a code; codes without a message of their own read
    // "Server error.（code）".
    static std::string getErrorMessage(long code);
    // The localisation key of a code; nullopt for the codes that use the fallback text.
    static std::optional<std::string> messageKeyForCode(long code);
};
