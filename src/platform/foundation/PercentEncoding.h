#pragma once

#include <optional>
#include <string>
#include <string_view>

// Percent-encoding of text as UTF-8 with upper-case hexadecimal digits.
namespace foundation::percentEncoding {

// Characters a URL may hold as they are: letters, digits and "!#$&'()*+,-./:;=?@_~".
// Everything else (space, "%", quotes, brackets, non-ASCII, controls) is always escaped.
bool isLegalURLCharacter(unsigned char c);

// The characters that the URL-encoding of a parameter escapes besides the illegal ones.
inline constexpr std::string_view kReservedCharacters = "!*'();:@&=+$,/?%#[]";

// Escapes every byte that is not a legal URL character, and every character of
// `alsoEscape`.
std::string encoded(std::string_view text, std::string_view alsoEscape);
// Encoding for one component (parameter name or value, path piece, OAuth value): only the
// unreserved characters of RFC 3986 (letters, digits and "-._~") and those of `alsoKeep`
// stay; the same as `encoded` with `kReservedCharacters` escaped too.
std::string urlEncoded(std::string_view text, std::string_view alsoKeep = {});
// Encoding of a whole address: only the illegal characters are escaped ("%" included).
std::string legalURLEscaped(std::string_view text);

// Escapes decoded as UTF-8; "+" stays "+". nullopt when an escape is malformed or the
// decoded bytes are not UTF-8.
std::optional<std::string> decoded(std::string_view text);
// The same for binary content: the decoded bytes need not be UTF-8.
std::optional<std::string> decodedBytes(std::string_view text);

}  // namespace foundation::percentEncoding
