/*
 * Gathers small helpers for versions, encoding, digests, missing or blank texts, names and text
 * size. The text checks come in overloads for JSON, optional, string and C string values; in the
 * two nonEmpty families the others unwrap their value and hand it to the std::string overload,
 * which holds the rule. Functions that can come up empty return nullopt, so callers can tell
 * nothing from an empty text.
 */
#include "app/support/NSString+LRVUtilities.h"

#include <cstdlib>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/media/AddressBook.h"
#include "platform/security/Digest.h"

namespace LRVUtilities {

std::string systemVersionString() {
    // "8.1" stands in when the setting is absent.
    return foundation::Config::shared().string("device.systemVersion", "8.1");
}

std::string applicationOSVersionString() {
    // strtof stops at the second dot, so "8.1.2" reads as 8.1 and prints with six decimals as
    // "iOS8.100000".
    float version = std::strtof(systemVersionString().c_str(), nullptr);
    return foundation::format("iOS%f", version);
}

std::string randomUUIDString() {
    return foundation::uuidString();
}

std::string URLEncodedString(std::string_view text) {
    return foundation::percentEncoding::encoded(text,
                                                foundation::percentEncoding::kReservedCharacters);
}

std::optional<std::string> URLDecodedString(std::string_view text) {
    return foundation::percentEncoding::decoded(text);
}

std::optional<std::string> SHA256Hash(std::string_view text) {
    std::string ascii;
    // Walk the code points; every decimal digit (of any script) becomes its ASCII digit.
    std::u16string units = foundation::utf16::fromUtf8(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        UChar32 c = units[i];
        // Digits beyond the first 65536 code points take two UTF-16 units, so a pair is joined
        // into one code point and its second unit skipped. An unpaired half stays as it is and is
        // no digit.
        if (U16_IS_LEAD(units[i]) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1])) {
            c = U16_GET_SUPPLEMENTARY(units[i], units[i + 1]);
            ++i;
        }
        // Everything but digits is dropped, so "+81 90-1234" and "81901234" give the same hash.
        if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) {
            int digit = u_charDigitValue(c);
            if (digit >= 0 && digit <= 9)
                ascii.push_back(static_cast<char>('0' + digit));
        }
    }
    // Without this, all texts lacking digits would share the hash of the empty text.
    if (ascii.empty())
        return std::nullopt;
    return security::Digest::sha256Hex(ascii);
}

bool isNullString(const Json& value) {
    // The type test must come first, since get_ref throws for a value that is not text; the
    // reference spares a copy.
    return !value.is_string() || value.get_ref<const std::string&>().empty();
}
bool isNullString(const std::optional<std::string>& value) {
    return !value || value->empty();
}
bool isNullString(const std::string& value) {
    return value.empty();
}
bool isNullString(const char* value) {
    return !value || !*value;
}

// Nothing and "" are different here, although isNullString holds for both.
bool isString(const std::optional<std::string>& string, const std::optional<std::string>& equalTo) {
    if (!string && !equalTo)
        return true;
    if (!string || !equalTo)
        return false;
    return *string == *equalTo;
}

std::string nonNullString(const Json& value) {
    // Numbers and booleans are not converted: 5 gives "", not "5".
    return value.is_string() ? value.get<std::string>() : std::string();
}
std::string nonNullString(const std::optional<std::string>& value) {
    return value.value_or("");
}

std::optional<std::string> nonEmptyStringOrNil(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return nonEmptyStringOrNil(value.get<std::string>());
}
std::optional<std::string> nonEmptyStringOrNil(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    // Dereferencing selects the std::string overload; passing the optional itself would call this
    // function again without end.
    return nonEmptyStringOrNil(*value);
}
std::optional<std::string> nonEmptyStringOrNil(const std::string& value) {
    // Blankness is only tested, not removed: " a " comes back with its blanks, while "  " gives
    // nullopt.
    if (foundation::text::isBlank(value))
        return std::nullopt;
    return value;
}
std::optional<std::string> nonEmptyStringOrNil(const char* value) {
    if (!value)
        return std::nullopt;
    // The explicit std::string is needed, as passing the pointer on would call this same overload
    // forever.
    return nonEmptyStringOrNil(std::string(value));
}

std::optional<std::string> nonEmptyTrimmedStringOrNil(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return nonEmptyTrimmedStringOrNil(value.get<std::string>());
}
std::optional<std::string> nonEmptyTrimmedStringOrNil(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    return nonEmptyTrimmedStringOrNil(*value);
}
std::optional<std::string> nonEmptyTrimmedStringOrNil(const std::string& value) {
    // Unlike nonEmptyStringOrNil, this gives back the trimmed text: " a " becomes "a".
    std::string trimmed = foundation::text::trimmed(value);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}
std::optional<std::string> nonEmptyTrimmedStringOrNil(const char* value) {
    if (!value)
        return std::nullopt;
    return nonEmptyTrimmedStringOrNil(std::string(value));
}

std::string fullNameWithLastName(const std::optional<std::string>& lastName,
                                 const std::optional<std::string>& firstName) {
    // The sort order is asked for on each call, so a name built earlier does not follow a later
    // change of the setting.
    if (media::AddressBook::sortOrdering() == media::ContactSortOrdering::ByLastName) {
        return foundation::format("%@ %@", lastName, firstName);
    }
    return foundation::format("%@ %@", firstName, lastName);
}

graphics::Size sizeForOneLineTextWithFont(const std::string& text, const graphics::Font& font) {
    // With no limit on the width, the text is never wrapped for lack of room.
    constexpr double unlimited = graphics::TextLayout::unlimited;
    return graphics::TextLayout::measure(text, font, {unlimited, unlimited}).size;
}

}  // namespace LRVUtilities
