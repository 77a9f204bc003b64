#include "platform/ui/TextBoundaries.h"

#include <algorithm>

namespace ui::TextBoundaries {

namespace {

using foundation::Range;

// Code points that attach to the character before them.
bool attachesToPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || c == 0x200D || c == 0xFE0E || c == 0xFE0F ||
           c == 0x3099 || c == 0x309A || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// The start of the code point that ends at `end` (exclusive), and that code point.
std::size_t previousCodePoint(const std::u16string& units, std::size_t end, char32_t* point) {
    std::size_t start = end - 1;
    char32_t c = units[start];
    if (isLowSurrogate(units[start]) && start > 0 && isHighSurrogate(units[start - 1])) {
        --start;
        c = 0x10000 + ((char32_t(units[start]) - 0xD800) << 10) +
            (char32_t(units[start + 1]) - 0xDC00);
    }
    *point = c;
    return start;
}

// The end of the code point that starts at `start`, and that code point.
std::size_t nextCodePoint(const std::u16string& units, std::size_t start, char32_t* point) {
    char32_t c = units[start];
    std::size_t end = start + 1;
    if (isHighSurrogate(units[start]) && end < units.size() && isLowSurrogate(units[end])) {
        c = 0x10000 + ((char32_t(units[start]) - 0xD800) << 10) + (char32_t(units[end]) - 0xDC00);
        ++end;
    }
    *point = c;
    return end;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x3000 || c == 0x00A0;
}

bool isWordUnit(char16_t c) {
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               c == u'_';
    return !isBlank(c) && !(c >= 0x3000 && c <= 0x303F) && !(c >= 0x2000 && c <= 0x206F);
}

}  // namespace

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool splitsPair(const std::u16string& units, std::size_t index) {
    return index > 0 && index < units.size() && isLowSurrogate(units[index]) &&
           isHighSurrogate(units[index - 1]);
}

Range wholeCodePoints(const std::u16string& units, Range range) {
    std::size_t start = std::min(range.location, units.size());
    std::size_t end = std::min(range.end(), units.size());
    if (splitsPair(units, start))
        --start;
    if (range.length == 0)
        return {start, 0};
    if (splitsPair(units, end))
        ++end;
    return {start, end - start};
}

std::size_t previousCharacterStart(const std::u16string& units, std::size_t end) {
    char32_t c = 0;
    std::size_t start = previousCodePoint(units, end, &c);
    while (start > 0) {
        char32_t before = 0;
        const std::size_t beforeStart = previousCodePoint(units, start, &before);
        if (!attachesToPrevious(c) && before != 0x200D)
            break;
        start = beforeStart;
        c = before;
    }
    return start;
}

std::size_t nextCharacterEnd(const std::u16string& units, std::size_t start) {
    char32_t c = 0;
    std::size_t end = nextCodePoint(units, start, &c);
    while (end < units.size()) {
        char32_t after = 0;
        const std::size_t afterEnd = nextCodePoint(units, end, &after);
        if (!attachesToPrevious(after) && c != 0x200D)
            break;
        end = afterEnd;
        c = after;
    }
    return end;
}

std::size_t previousWordStart(const std::u16string& units, std::size_t position) {
    std::size_t at = std::min(position, units.size());
    while (at > 0 && !isWordUnit(units[at - 1]))
        --at;
    while (at > 0 && isWordUnit(units[at - 1]))
        --at;
    return splitsPair(units, at) ? at - 1 : at;
}

std::size_t nextWordEnd(const std::u16string& units, std::size_t position) {
    std::size_t at = std::min(position, units.size());
    while (at < units.size() && !isWordUnit(units[at]))
        ++at;
    while (at < units.size() && isWordUnit(units[at]))
        ++at;
    return splitsPair(units, at) ? at + 1 : at;
}

Range wordAround(const std::u16string& units, std::size_t position) {
    if (units.empty())
        return {0, 0};
    std::size_t at = std::min(position, units.size() - 1);
    // At the end of a word (the caret behind it) the word before is meant.
    if (at > 0 && !isWordUnit(units[at]) && isWordUnit(units[at - 1]))
        --at;
    std::size_t start = at;
    std::size_t end = at;
    if (isWordUnit(units[at])) {
        while (start > 0 && isWordUnit(units[start - 1]))
            --start;
        while (end < units.size() && isWordUnit(units[end]))
            ++end;
    } else if (isBlank(units[at])) {
        while (start > 0 && isBlank(units[start - 1]) && units[start - 1] != u'\n')
            --start;
        while (end < units.size() && isBlank(units[end]) && units[end] != u'\n')
            ++end;
        end = std::max(end, at + 1);
    } else {
        start = at > 0 && at < units.size() && splitsPair(units, at) ? at - 1 : at;
        end = nextCharacterEnd(units, start);
    }
    return {start, end - start};
}

}  // namespace ui::TextBoundaries
