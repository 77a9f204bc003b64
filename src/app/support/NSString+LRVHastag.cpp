/*
 * Finds hashtags in UTF-8 texts with one shared expression, on whose matches the other functions
 * build. Match ranges count UTF-16 units, not bytes, so a text is converted to UTF-16 before it is
 * cut and the pieces are converted back. The last two functions serve typing: they look for a tag,
 * or a bare hash sign, that ends at the end of the text or at the cursor.
 */
#include "app/support/NSString+LRVHastag.h"

#include <algorithm>

namespace LRVHastag {
namespace {

const foundation::Regex& hashtagExpression() {
    static const foundation::Regex expression = [] {
        foundation::RegexOptions options;
        options.caseInsensitive = true;
        // Compiled once and reused. Characters outside the three classes end a tag, so "#a_b"
        // yields "#a" and "#a#b" yields two tags. The result is dereferenced without a test
        // because the pattern is a constant.
        return *foundation::Regex::make("([#＃][\\p{L}\\p{M}\\p{N}]{1,128})", options);
    }();
    return expression;
}

// The full-width sign takes three bytes in UTF-8 but one UTF-16 unit, so callers test units, not
// bytes.
bool isHashSign(char16_t unit) {
    return unit == u'#' || unit == u'\uFF03';
}

}  // namespace

std::vector<foundation::Regex::Match> hastagTextCheckingResult(std::string_view text) {
    return hashtagExpression().matches(text);
}

namespace {

// The hashtags of text already converted to UTF-16 units, in text order. The search runs
// over the same characters as `units` (invalid UTF-8 replaced), so its ranges index them.
std::vector<std::u16string_view> hashtagsOf(const std::u16string& units) {
    std::vector<std::u16string_view> result;
    for (const auto& match : hashtagExpression().matches(foundation::utf16::toUtf8(units))) {
        const foundation::Range range = match.range();
        // The views point into `units`, which must outlive the result.
        result.push_back(std::u16string_view(units).substr(range.location, range.length));
    }
    return result;
}

}  // namespace

std::vector<std::string> hastags(std::string_view text) {
    const std::u16string units = foundation::utf16::fromUtf8(text);
    std::vector<std::string> result;
    for (const auto tag : hashtagsOf(units))
        result.push_back(foundation::utf16::toUtf8(tag));
    return result;
}

std::optional<std::string> lastHashtag(std::string_view text) {
    auto all = hastags(text);
    if (all.empty())
        return std::nullopt;
    return all.back();
}

std::string createHashtagIfNeeded(std::string_view text) {
    std::string candidate(text);
    const std::u16string units = foundation::utf16::fromUtf8(text);
    if (units.empty() || !isHashSign(units.front()))
        candidate = "#" + candidate;
    // "cats dogs" becomes "#cats dogs" and yields "#cats"; "!" becomes "#!", which holds no tag
    // and yields "#".
    auto all = hastags(candidate);
    return all.empty() ? std::string("#") : all.front();
}

std::optional<std::string> lastHashtagComponent(std::string_view text) {
    const std::u16string units = foundation::utf16::fromUtf8(text);
    if (auto last = lastHashtag(text)) {
        foundation::utf16::SearchOptions backwards;
        backwards.backwards = true;
        // Searching backwards matters for repeated tags: in "#a #a" the last one ends at 5, the
        // text's length, while a forward search would stop at the first, ending at 2.
        auto found = foundation::utf16::rangeOf(text, *last, backwards);
        if (found.found() && found.end() == units.size())
            return last;
    }
    // Reached for a text such as "abc #", where a tag has been started but has no letters yet. The
    // sign is returned in the form it was typed.
    if (!units.empty() && isHashSign(units.back())) {
        return foundation::utf16::toUtf8(std::u16string_view(units).substr(units.size() - 1));
    }
    return std::nullopt;
}

std::optional<std::string> hashtagAtRange(std::string_view text, foundation::Range range) {
    const std::u16string units = foundation::utf16::fromUtf8(text);
    if (range.location == foundation::NotFound)
        return std::nullopt;
    // A cursor beyond the text counts as one at its end, which keeps the cuts below in range.
    const std::size_t cursor = std::min(range.location, units.size());
    if (cursor == 0)
        return std::nullopt;
    // A tag whose last occurrence before the cursor ends at the cursor is one that the
    // text before the cursor ends with.
    const std::u16string_view before = std::u16string_view(units).substr(0, cursor);
    // The tags come from the whole text, not from the part before the cursor: in "#ab" with the
    // cursor at 2, the tag is "#ab", "#a" does not end with it, and the result is nullopt.
    for (const auto tag : hashtagsOf(units)) {
        if (before.ends_with(tag))
            return foundation::utf16::toUtf8(tag);
    }
    // The index is valid because a cursor at 0 has already returned.
    if (isHashSign(units[cursor - 1])) {
        return foundation::utf16::toUtf8(std::u16string_view(units).substr(cursor - 1, 1));
    }
    return std::nullopt;
}

}  // namespace LRVHastag
