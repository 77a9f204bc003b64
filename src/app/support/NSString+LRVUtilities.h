#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Geometry.h"

namespace graphics {
class Font;
}

// Text helpers used all over the application.
namespace LRVUtilities {

// "iOS%f" of the system version read as a single-precision number ("iOS8.100000").
std::string applicationOSVersionString();
// A new random UUID, upper-case 8-4-4-4-12 text.
std::string randomUUIDString();

// UTF-8 percent-encoding that also escapes "!*'();:@&=+$,/?%#[]".
std::string URLEncodedString(std::string_view text);
// Escapes decoded as UTF-8 ("+" stays "+"); nullopt when an escape does not decode.
std::optional<std::string> URLDecodedString(std::string_view text);
// SHA-256 (lower-case hex) of the decimal digits of the text, in order; digits of other
// scripts count as their ASCII digit. nullopt when the text holds no digit.
std::optional<std::string> SHA256Hash(std::string_view text);

// YES for nothing, a non-text value and the empty text (white space is not empty).
bool isNullString(const Json& value);
bool isNullString(const std::optional<std::string>& value);
bool isNullString(const std::string& value);
bool isNullString(const char* value);
// Both nothing, or equal texts (nothing first and text second is NO).
bool isString(const std::optional<std::string>& string, const std::optional<std::string>& equalTo);
// The value when it is text, else "".
std::string nonNullString(const Json& value);
std::string nonNullString(const std::optional<std::string>& value);
// The text unchanged unless it is nothing, not text, or blank once trimmed.
std::optional<std::string> nonEmptyStringOrNil(const Json& value);
std::optional<std::string> nonEmptyStringOrNil(const std::optional<std::string>& value);
std::optional<std::string> nonEmptyStringOrNil(const std::string& value);
std::optional<std::string> nonEmptyStringOrNil(const char* value);
// The trimmed text, or nullopt for a non-text value or a blank text.
std::optional<std::string> nonEmptyTrimmedStringOrNil(const Json& value);
std::optional<std::string> nonEmptyTrimmedStringOrNil(const std::optional<std::string>& value);
std::optional<std::string> nonEmptyTrimmedStringOrNil(const std::string& value);
std::optional<std::string> nonEmptyTrimmedStringOrNil(const char* value);
// "last first" when the address book sorts by last name, else "first last".
std::string fullNameWithLastName(const std::optional<std::string>& lastName,
                                 const std::optional<std::string>& firstName);

// The size of the text laid out on one line with the font as its only attribute.
graphics::Size sizeForOneLineTextWithFont(const std::string& text, const graphics::Font& font);

// The system version text (setting "device.systemVersion").
std::string systemVersionString();

}  // namespace LRVUtilities
