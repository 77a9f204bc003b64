#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Json.h"

namespace localservice {

// One file part of a multipart form. Its bytes are a view of the body it came in (a photo's
// megabytes are not copied out of it): valid while that body is.
struct UploadedFile {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string_view content;
};

// Limits on what one request body may hold; past them the body is refused as a whole.
struct BodyLimits {
    std::size_t maximumBodyBytes = 12 * 1024 * 1024;
    std::size_t maximumFields = 256;
    std::size_t maximumFieldBytes = 256 * 1024;
    std::size_t maximumFiles = 8;
    std::size_t maximumPartHeaderBytes = 8 * 1024;
};

// The decoder of request bodies and query strings as the application's HTTP client
// writes them: "application/x-www-form-urlencoded" (and query strings) and
// "multipart/form-data" with fields and file parts. Outside input: every reading is
// bounded by the limits and a malformed body is an error, never a crash.
class RequestBody {
  public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Decoded {
        Fields fields;
        std::vector<UploadedFile> files;
    };

    // Decodes a body by its content type. Another content type gives no fields (the
    // body is not a form). nullopt, with `error` set, for a malformed or oversized body. The
    // files' bytes are views of `body`.
    static std::optional<Decoded> decode(std::string_view contentType, std::string_view body,
                                         const BodyLimits& limits = {},
                                         std::string* error = nullptr);
    static std::optional<Fields> decodeForm(std::string_view text, const BodyLimits& limits = {},
                                            std::string* error = nullptr);
    static std::optional<Decoded> decodeMultipart(std::string_view boundary, std::string_view body,
                                                  const BodyLimits& limits = {},
                                                  std::string* error = nullptr);
    // JSON sent inside a field (mention lists, usage records): at most `maximumBytes`,
    // nested at most `maximumDepth` deep; nullopt past that or when it does not parse.
    static std::optional<Json> parseJSON(std::string_view text,
                                         std::size_t maximumBytes = 256 * 1024,
                                         int maximumDepth = 32);
    // The boundary parameter of a "multipart/form-data" content type, unquoted.
    static std::optional<std::string> boundaryOf(std::string_view contentType);
    // The value of `name` in a header's parameters (`; name="value"`), unquoted.
    static std::optional<std::string> headerParameter(std::string_view header,
                                                      std::string_view name);
};

}  // namespace localservice
