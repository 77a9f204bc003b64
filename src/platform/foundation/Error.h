#pragma once

#include <memory>
#include <string>

#include "platform/foundation/JsonFwd.h"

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
//
// The user info lives behind a pointer so that this header, included by nearly every source of
// the application, needs only the JSON forward header; whoever reads or writes the user info
// includes Json.h. A copy owns a copy of the user info, so changing one never changes the other.
// An error without user info (or one moved from) holds none and reads as an empty object.
struct Error {
    std::string domain;
    long code = 0;

    Error();
    Error(std::string domain, long code);
    Error(std::string domain, long code, Json userInfo);
    Error(const Error& other);
    Error(Error&& other) noexcept;
    Error& operator=(const Error& other);
    Error& operator=(Error&& other) noexcept;
    ~Error();

    // Always a JSON object.
    const Json& userInfo() const;
    Json& userInfo();

    // The user info's description, else the platform's generic sentence.
    std::string localizedDescription() const;
    std::string description() const;
    bool operator==(const Error& other) const;

  private:
    std::unique_ptr<Json> userInfo_;
};

}  // namespace foundation
