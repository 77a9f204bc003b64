#pragma once

#include <cstdint>
#include <string>

// Internal failures of the application, shown to the user with their code.
inline constexpr const char* kLRVInternalErrorDomain = "LRVUnternalErrorCode";

class LRVInternalError {
  public:
    // The localised "ERROR_INTERNAL_MESSAGE" with the code filled in.
    static std::string errorDefaultString(std::uint32_t code);
    static std::string errorDescription(std::uint32_t code);
};
