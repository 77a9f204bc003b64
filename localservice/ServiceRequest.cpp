/*
 * Looks up the decoded parts of one request and turns absent or malformed values into bad-request
 * errors. text() and integer() both go through parameter(), so a route capture wins over a query
 * or form field of the same name. A fallback stands in for an absent name only; a malformed number
 * still throws.
 */
#include "ServiceRequest.h"

#include <charconv>

#include "ServiceError.h"
#include "platform/net/FormURLEncoding.h"

namespace localservice {

std::optional<std::string> ServiceRequest::header(const std::string& lowerCaseName) const {
    auto found = headers.find(lowerCaseName);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> ServiceRequest::parameter(const std::string& name) const {
    auto capture = captures.find(name);
    if (capture != captures.end())
        return capture->second;
    // The first of several fields with the same name wins.
    for (const auto& [key, value] : parameters) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

std::string ServiceRequest::text(const std::string& name) const {
    auto value = parameter(name);
    if (!value)
        throw ServiceError(ServiceError::kBadRequest, "missing parameter " + name);
    return *value;
}

std::string ServiceRequest::text(const std::string& name, const std::string& fallback) const {
    return parameter(name).value_or(fallback);
}

std::optional<std::int64_t> ServiceRequest::parseInteger(const std::string& text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+12" gives
    // 12.
    if (begin != end && *begin == '+')
        ++begin;
    auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be used up: "12a" stops early, and a number beyond 64 bits sets the
    // error.
    if (error != std::errc() || stop != end || begin == end)
        return std::nullopt;
    return value;
}

std::int64_t ServiceRequest::integer(const std::string& name) const {
    auto value = parseInteger(text(name));
    if (!value)
        throw ServiceError(ServiceError::kBadRequest, "parameter " + name + " is not a number");
    return *value;
}

std::int64_t ServiceRequest::integer(const std::string& name, std::int64_t fallback) const {
    if (!has(name))
        return fallback;
    return integer(name);
}

// The pointer leads into `files`, so it holds only while the request lives and that list is
// unchanged.
const UploadedFile* ServiceRequest::file(const std::string& name) const {
    for (const auto& f : files) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

std::vector<std::string> ServiceRequest::splitPath(const std::string& rawPath) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    // After the last segment `end` is size() and `start` becomes size() + 1, which ends the loop.
    while (start <= rawPath.size()) {
        auto end = rawPath.find('/', start);
        if (end == std::string::npos)
            end = rawPath.size();
        if (end > start)
            segments.push_back(
                net::FormURLEncoding::percentUnescape(rawPath.substr(start, end - start)));
        start = end + 1;
    }
    return segments;
}

}  // namespace localservice
