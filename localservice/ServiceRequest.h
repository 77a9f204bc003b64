#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RequestBody.h"

namespace localservice {

// One decoded request: its method, path segments (percent-decoded one by one, so an
// escaped "/" stays inside its segment), the captures of the route it matched, its
// parameters (query string, then form fields) and file parts. Readers of parameters
// refuse missing or malformed values with the service's bad-request error.
class ServiceRequest {
  public:
    std::string method;
    std::vector<std::string> segments;
    std::map<std::string, std::string> captures;
    RequestBody::Fields parameters;
    std::vector<UploadedFile> files;
    std::map<std::string, std::string> headers;  // names in lower case
    // The member whose token the service checked before the handler ran, kept for the
    // handler's own first check of it (the same token in the same snapshot) and then
    // forgotten, so that a check after a write looks again.
    mutable std::optional<std::int64_t> checkedMember;

    std::optional<std::string> header(const std::string& lowerCaseName) const;
    std::optional<std::string> parameter(const std::string& name) const;
    bool has(const std::string& name) const { return parameter(name).has_value(); }
    // A parameter or capture that must be present.
    std::string text(const std::string& name) const;
    std::string text(const std::string& name, const std::string& fallback) const;
    // Decimal integers (a capture or a parameter); anything else is a bad request.
    std::int64_t integer(const std::string& name) const;
    std::int64_t integer(const std::string& name, std::int64_t fallback) const;
    const UploadedFile* file(const std::string& name) const;

    // The segments of a raw path ("/a/b%2Fc/" → "a", "b/c"); empty segments dropped.
    static std::vector<std::string> splitPath(const std::string& rawPath);
    static std::optional<std::int64_t> parseInteger(const std::string& text);
};

}  // namespace localservice
