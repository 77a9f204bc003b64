#pragma once

#include <string>

#include "platform/foundation/Json.h"

namespace foundation {

// Well-known keys of an error's user info.
inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

// Error domains of the platform.
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* kOSStatusErrorDomain = "NSOSStatusErrorDomain";

// URL-loading codes.
inline constexpr long kURLErrorCancelled = -999;
inline constexpr long kURLErrorBadURL = -1000;
inline constexpr long kURLErrorTimedOut = -1001;
inline constexpr long kURLErrorCannotConnectToHost = -1004;
inline constexpr long kURLErrorNotConnectedToInternet = -1009;
inline constexpr long kURLErrorBadServerResponse = -1011;
inline constexpr long kURLErrorCannotDecodeContentData = -1016;
// File codes.
inline constexpr long kFileNoSuchFileError = 4;
inline constexpr long kFileReadUnknownError = 256;
inline constexpr long kFileWriteUnknownError = 512;
inline constexpr long kFileWriteFileExistsError = 516;

// An error: a domain, a code and a user-info dictionary.
struct Error {
    std::string domain;
    long code = 0;
    Json userInfo = Json::object();

    Error() = default;
    Error(std::string domain, long code, Json userInfo = Json::object());

    // The user info's description, else the platform's generic sentence.
    std::string localizedDescription() const;
    std::string description() const;
    bool operator==(const Error& other) const {
        return domain == other.domain && code == other.code && userInfo == other.userInfo;
    }
};

}  // namespace foundation
