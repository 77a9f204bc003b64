#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/JsonFwd.h"

// The encoding of request parameters into a query string or a form body
// ("application/x-www-form-urlencoded", UTF-8).
namespace net::FormURLEncoding {

// Percent-escapes UTF-8 text: letters, digits and "-._~" stay; so do "[]" in keys, which
// name nested members. Everything else is written as %XX (space as %20).
std::string percentEscape(std::string_view text, bool isKey = false);

// "a=1&b=x%20y": the members of an object, sorted by key. Text is written as it is,
// numbers in their shortest form, booleans as 1/0; null as an empty value. Nested objects
// become "key[member]=…" and arrays "key[]=…".
std::string queryStringFromParameters(const Json& parameters);
// The same pairs, unescaped, in the same order (the fields of a multipart form).
std::vector<std::pair<std::string, std::string>> pairsFromParameters(const Json& parameters);

// The pairs of "a=1&b=x%20y", unescaped ("+" read as a space), in order.
std::vector<std::pair<std::string, std::string>> parseQueryString(std::string_view query);

// Undoes percent-escapes; malformed escapes are kept as they are.
std::string percentUnescape(std::string_view text, bool plusAsSpace = false);

}  // namespace net::FormURLEncoding
