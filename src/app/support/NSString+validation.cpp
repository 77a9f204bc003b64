/*
 * Measures and checks typed names and addresses. The length check rests on the character count,
 * which walks the UTF-16 form of the text, while the e-mail check first demands plain ASCII and
 * then a match of the whole text.
 */
#include "app/support/NSString+validation.h"

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"

namespace validation {

std::string stringByTrimmingWhitespaceCharacter(std::string_view text) {
    return foundation::text::trimmedSpacesAndTabs(text);
}

// One step per visible character: "A" followed by a face emoji (two units) gives 2, and a flag of
// four units gives 1.
std::int32_t numberOfEmoji(std::string_view text) {
    const std::u16string units = foundation::utf16::fromUtf8(text);
    const std::size_t length = units.size();
    // Past the end this reads 0, which is no regional indicator, so the look-ahead for flags needs
    // no bounds checks of its own.
    auto at = [&](std::size_t i) -> char16_t { return i < length ? units[i] : 0; };
    auto isRegionalLow = [](char16_t u) { return u >= 0xDDE6 && u <= 0xDDFF; };
    std::int32_t count = 0;
    std::size_t i = 0;
    while (i < length) {
        char16_t u = units[i];
        if (u == 0xD83C) {
            ++count;
            // Reads ahead only within the text: a flag cut short counts as one character.
            if (isRegionalLow(at(i + 1)) && at(i + 2) == 0xD83C && isRegionalLow(at(i + 3))) {
                i += 4;
            } else {
                i += 2;
            }
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            ++count;
            i += 2;
        } else if (u == 0x20E3 || (u >= 0xDC00 && u <= 0xDFFF)) {
            i += 1;
        } else {
            ++count;
            i += 1;
        }
    }
    return count;
}

bool checkNumberOfCharactersCount(std::string_view text, std::int32_t limit) {
    return numberOfEmoji(text) <= limit;
}

bool validationOfEmail(std::string_view text) {
    if (!foundation::text::isLosslessAscii(text))
        return false;
    static const auto pattern =
        foundation::Regex::make("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,6}");
    // A pattern that failed to compile rejects every address.
    return pattern && pattern->matchesWhole(text);
}

}  // namespace validation
