#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::text {

// Without white space and line ends (Unicode White_Space) at both ends.
std::string trimmed(std::string_view text);
// Without spaces (Unicode space separators) and tabs at both ends; line ends stay.
std::string trimmedSpacesAndTabs(std::string_view text);
// True for nothing, and for text that is empty once trimmed.
bool isBlank(const std::optional<std::string>& text);
bool isBlank(std::string_view text);
bool isBlank(const std::string& text);
inline bool isBlank(const char* text) {
    return !text || isBlank(std::string_view(text));
}

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
bool hasPrefixCaseInsensitive(std::string_view text, std::string_view prefix);

bool contains(std::string_view text, std::string_view needle);
bool containsCaseInsensitive(std::string_view text, std::string_view needle);

// Every occurrence of `target` replaced, left to right, without rescanning replacements.
// An empty target leaves the text as it is.
std::string replacingAll(std::string_view text, std::string_view target,
                         std::string_view replacement, bool caseInsensitive = false);

// Case-insensitive (full case folding) ordering: negative, zero or positive.
int compareCaseInsensitive(std::string_view a, std::string_view b);
bool equalsCaseInsensitive(std::string_view a, std::string_view b);

std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// The pieces between occurrences of `separator`; empty pieces are kept, so "a,,b" gives
// three pieces and the empty text one. An empty separator gives the text itself.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// Only the decimal digits of the text (any script's, such as full-width ones), in order.
std::string decimalDigits(std::string_view text);

// True when every character is ASCII (the text converts to ASCII without loss).
bool isLosslessAscii(std::string_view text);
// True when `text` is valid UTF-8.
bool isValidUtf8(std::string_view text);
// The first `maxBytes` bytes of UTF-8 text, or fewer so as not to end inside a character: a
// character cut at the limit is left out whole, one that ends at it is kept.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

// Text for XML or HTML element content and quoted attributes: "&", "<", ">" and '"' as
// character entities.
std::string xmlEscaped(std::string_view text);

}  // namespace foundation::text
