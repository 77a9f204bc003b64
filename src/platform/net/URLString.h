#pragma once

#include <optional>
#include <string>
#include <string_view>

// Small operations on URL text that the HTTP client needs.
namespace net::URLString {

// The scheme in lower case ("https"); empty when the text has none.
std::string scheme(std::string_view url);
// `reference` resolved against `base` (RFC 3986); nullopt when either is not a URL.
std::optional<std::string> resolve(const std::string& base, const std::string& reference);
// "scheme://host:port" in lower case with the scheme's default port filled in: two URLs
// of one origin give the same text. nullopt when `url` is not an absolute URL with a host.
std::optional<std::string> origin(const std::string& url);
// `url` with `query` added to its query ("?" or "&"), before any fragment.
std::string appendingQuery(const std::string& url, const std::string& query);

}  // namespace net::URLString
