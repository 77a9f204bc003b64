#include "platform/ui/TextBoundaries.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ui::TextBoundaries {

namespace {

using foundation::Range;

// A stretch between two word boundaries, and whether it is a word (letters, digits, kana,
// ideographs) rather than blanks, punctuation or symbols.
struct WordSegment {
    std::size_t start = 0;
    std::size_t end = 0;
    bool word = false;
};

std::unique_ptr<icu::BreakIterator> makeBreaks(bool words, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        words ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
              : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks)
        return nullptr;
    breaks->setText(text);
    return breaks;
}

// The text cut at its word boundaries, in order. Empty when the rules cannot be loaded.
std::vector<WordSegment> wordSegments(const std::u16string& units) {
    std::vector<WordSegment> segments;
    const icu::UnicodeString text(false, units.data(), static_cast<int32_t>(units.size()));
    auto breaks = makeBreaks(true, text);
    if (!breaks)
        return segments;
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next())
        segments.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end),
                            breaks->getRuleStatus() >= UBRK_WORD_NONE_LIMIT});
    return segments;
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
    end = std::min(end, units.size());
    if (end == 0)
        return 0;
    const icu::UnicodeString text(false, units.data(), static_cast<int32_t>(units.size()));
    auto breaks = makeBreaks(false, text);
    // Without the rules a step is one code point.
    if (!breaks)
        return splitsPair(units, end - 1) ? end - 2 : end - 1;
    const int32_t at = breaks->preceding(static_cast<int32_t>(end));
    return at == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(at);
}

std::size_t nextCharacterEnd(const std::u16string& units, std::size_t start) {
    if (start >= units.size())
        return units.size();
    const icu::UnicodeString text(false, units.data(), static_cast<int32_t>(units.size()));
    auto breaks = makeBreaks(false, text);
    if (!breaks)
        return splitsPair(units, start + 1) ? start + 2 : start + 1;
    const int32_t at = breaks->following(static_cast<int32_t>(start));
    return at == icu::BreakIterator::DONE ? units.size() : static_cast<std::size_t>(at);
}

std::size_t previousWordStart(const std::u16string& units, std::size_t position) {
    const std::size_t at = std::min(position, units.size());
    const auto segments = wordSegments(units);
    for (auto it = segments.rbegin(); it != segments.rend(); ++it)
        if (it->word && it->start < at)
            return it->start;
    return 0;
}

std::size_t nextWordEnd(const std::u16string& units, std::size_t position) {
    const std::size_t at = std::min(position, units.size());
    for (const auto& segment : wordSegments(units))
        if (segment.word && segment.end > at)
            return segment.end;
    return units.size();
}

Range wordAround(const std::u16string& units, std::size_t position) {
    if (units.empty())
        return {0, 0};
    const auto segments = wordSegments(units);
    if (segments.empty())
        return {0, units.size()};
    const std::size_t at = std::min(position, units.size() - 1);
    auto touching = std::find_if(segments.begin(), segments.end(),
                                 [at](const WordSegment& s) { return at < s.end; });
    // At the end of a word (the caret behind it) the word before is meant.
    if (touching != segments.begin() && !touching->word && touching->start == at &&
        std::prev(touching)->word)
        --touching;
    return {touching->start, touching->end - touching->start};
}

}  // namespace ui::TextBoundaries
