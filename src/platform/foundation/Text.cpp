/*
 * Helpers for UTF-8 text that share no state. Work that depends on characters decodes code points
 * with ICU's macros or goes through an ICU string and back, while case-insensitive searching is
 * handed to the utf16 functions, whose positions count UTF-16 units rather than bytes. Plain
 * matching, splitting and replacing compare bytes. Trimming has a single implementation, on which
 * the blank tests rest too. Results are new strings, except the view that utf8Prefix cuts from its
 * argument, which is valid only as long as the caller's text.
 */
#include "platform/foundation/Text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include "platform/foundation/Utf16.h"

namespace foundation::text {

namespace {

// Moves inward from both ends one code point at a time while `drop` accepts it. A malformed
// sequence decodes to a negative value and ends the trimming there, so damaged bytes are kept, not
// lost.
template <class Predicate>
std::string trimmedBy(std::string_view text, Predicate drop) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < size) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, size, c);
        if (c < 0 || !drop(c))
            break;
        start = next;
    }
    int32_t end = size;
    // Bounded by `start`: when everything was dropped, `start` already equals `size`, this loop
    // does not run and the result is empty.
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !drop(c))
            break;
        end = previous;
    }
    return std::string(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

// Malformed sequences become U+FFFD here instead of failing, so text that passes through an ICU
// string may not come back byte for byte.
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string trimmed(std::string_view text) {
    return trimmedBy(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

// The tab is named apart because Unicode classes it as a control character, not as a space
// separator.
std::string trimmedSpacesAndTabs(std::string_view text) {
    return trimmedBy(text,
                     [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; });
}

bool isBlank(const std::optional<std::string>& text) {
    return !text || isBlank(*text);
}

bool isBlank(std::string_view text) {
    return trimmed(text).empty();
}

// Without this overload a std::string would convert equally well to the optional and to the view,
// and the call would be ambiguous.
bool isBlank(const std::string& text) {
    return trimmed(text).empty();
}

// An empty prefix counts as no match, unlike in the standard library. A text shorter than the
// prefix is fine: substr stops at its end.
bool hasPrefix(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

// The size test has to come before the subtraction, which would otherwise wrap around and make
// substr throw.
bool hasSuffix(std::string_view text, std::string_view suffix) {
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.substr(text.size() - suffix.size()) == suffix;
}

bool hasPrefixCaseInsensitive(std::string_view text, std::string_view prefix) {
    return utf16::rangeOf(text, prefix, {.caseInsensitive = true, .anchored = true}).found();
}

bool contains(std::string_view text, std::string_view needle) {
    return !needle.empty() && text.find(needle) != std::string_view::npos;
}

bool containsCaseInsensitive(std::string_view text, std::string_view needle) {
    return utf16::rangeOf(text, needle, {.caseInsensitive = true}).found();
}

std::string replacingAll(std::string_view text, std::string_view target,
                         std::string_view replacement, bool caseInsensitive) {
    // An empty target would be found at `from` again and again without moving on, so the loop
    // would never end.
    if (target.empty())
        return std::string(text);
    // Continuing behind each match keeps matches from overlapping: "aa" replaced by "b" in "aaa"
    // gives "ba".
    if (!caseInsensitive) {
        std::string out;
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(target, from)) != std::string_view::npos;
             from = at + target.size()) {
            out.append(text.substr(from, at - from)).append(replacement);
        }
        return out.append(text.substr(from));
    }
    // The ranges found below are in UTF-16 units, so the text is cut and put together in that
    // form.
    std::u16string units = utf16::fromUtf8(text);
    std::u16string with = utf16::fromUtf8(replacement);
    std::u16string out;
    std::size_t from = 0;
    for (;;) {
        Range found =
            utf16::rangeOf(text, target, {.caseInsensitive = true}, {from, units.size() - from});
        if (!found.found())
            break;
        out.append(units, from, found.location - from).append(with);
        // The end of the match is used, not the target's length, since text that is equal under
        // case folding can differ in length.
        from = found.end();
    }
    out.append(units, from, std::u16string::npos);
    return utf16::toUtf8(out);
}

int compareCaseInsensitive(std::string_view a, std::string_view b) {
    int8_t order = unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool equalsCaseInsensitive(std::string_view a, std::string_view b) {
    return compareCaseInsensitive(a, b) == 0;
}

// The root locale keeps the result the same for every user; Turkish rules, for one, would turn "I"
// into a dotless i.
std::string lowercased(std::string_view text) {
    return utf8(unicode(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    return utf8(unicode(text).toUpper(icu::Locale::getRoot()));
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    if (separator.empty())
        return {std::string(text)};
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos;
         from = at + separator.size()) {
        pieces.emplace_back(text.substr(from, at - from));
    }
    // The rest is added even when empty, so "a," gives "a" and "", and joining the pieces with the
    // same separator restores the text.
    pieces.emplace_back(text.substr(from));
    return pieces;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            out.append(separator);
        out.append(pieces[i]);
    }
    return out;
}

std::string decimalDigits(std::string_view text) {
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < size;) {
        int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, size, c);
        // The digit's own bytes are copied, so a full-width digit stays full-width. Malformed
        // bytes are skipped.
        if (c >= 0 && u_isdigit(c))
            out.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

bool isLosslessAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// One pass over the input, so the "&" of an entity just written is not escaped again. Apostrophes
// stay as they are: an attribute value has to stand in double quotes.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // The character the limit falls in starts at the last byte before it that is not a
    // continuation byte; it is kept when it ends at the limit.
    std::size_t start = maxBytes;
    while (start > 0 && maxBytes - start < 4 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return text.substr(0, 0);
    // The lead byte tells the character's length. For "aé" (61 C3 A9) and a limit of 2, the lead
    // C3 at index 1 needs two bytes, 1 + 2 exceeds 2, and only "a" is returned.
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return text.substr(0, start - 1 + length <= maxBytes ? maxBytes : start - 1);
}

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < size;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, size, c);
        if (c < 0)
            return false;
    }
    return true;
}

}  // namespace foundation::text
