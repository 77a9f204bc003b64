#include "app/support/NSString+Mustache.h"

#include <algorithm>
#include <unordered_map>

#include "platform/foundation/Json.h"
#include "platform/foundation/Regex.h"

namespace Mustache {
namespace {

// A display name has at most 15 characters, each at most two surrogate pairs; a longer
// one is cut, so that a text of many markers cannot multiply one huge name.
constexpr std::size_t kMaximumNameLength = 60;
constexpr std::size_t kOpenLength = 6;   // "<-{{->"
constexpr std::size_t kCloseLength = 6;  // "<-}}->"

const foundation::Regex& markerExpression() {
    static const foundation::Regex expression =
        *foundation::Regex::make("<-\\{\\{->[\\w]{1,35}<-\\}\\}->");
    return expression;
}

// Calls `visit(markerRange, key)` for each marker of `units`, in text order. One pass over
// the text: the markers are found by one search and read from the converted text.
template <class Visit>
void forEachMarker(const std::u16string& units, Visit&& visit) {
    // The search runs over the same characters as `units` (invalid UTF-8 already
    // replaced), so that its positions index `units`.
    for (const auto& match : markerExpression().matches(foundation::utf16::toUtf8(units))) {
        const foundation::Range marker = match.range();
        const std::string key = foundation::utf16::toUtf8(std::u16string_view(units).substr(
            marker.location + kOpenLength, marker.length - kOpenLength - kCloseLength));
        visit(marker, key);
    }
}

std::string removingAll(std::string text, std::string_view what) {
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos)
        text.erase(at, what.size());
    return text;
}

}  // namespace

std::optional<std::string> getStringFromMustacheWithKeyData(const std::string& text,
                                                            const std::vector<std::string>& names,
                                                            const std::vector<std::string>& keys) {
    std::unordered_map<std::string, std::u16string> context;
    const std::size_t count = std::min(names.size(), keys.size());
    for (std::size_t i = 0; i < count; ++i)
        context[keys[i]] =
            foundation::utf16::fromUtf8(foundation::utf16::prefix(names[i], kMaximumNameLength));
    const std::u16string units = foundation::utf16::fromUtf8(text);
    std::u16string shown;
    shown.reserve(units.size());
    std::size_t copied = 0;
    forEachMarker(units, [&](foundation::Range marker, const std::string& key) {
        shown.append(units, copied, marker.location - copied);
        if (auto it = context.find(key); it != context.end())
            shown += it->second;
        copied = marker.end();
    });
    shown.append(units, copied);
    return foundation::utf16::toUtf8(shown);
}

std::vector<MentionRange> getAllRangesWithUserInfo(const std::string& text, const Json& context) {
    std::vector<MentionRange> result;
    // Signed: a name longer than its marker moves later names to the right.
    std::ptrdiff_t shift = 0;
    forEachMarker(foundation::utf16::fromUtf8(text), [&](foundation::Range marker,
                                                         const std::string& key) {
        std::size_t nameLength = 0;
        if (auto name = foundation::json::stringFromValue(foundation::json::get(context, key))) {
            const std::string_view shown = foundation::utf16::prefix(*name, kMaximumNameLength);
            result.push_back(
                getRevisionRange(removingAll(key, "id"), std::string(shown), marker, shift));
            nameLength = foundation::utf16::length(shown);
        }
        shift +=
            static_cast<std::ptrdiff_t>(marker.length) - static_cast<std::ptrdiff_t>(nameLength);
    });
    return result;
}

MentionRange getRevisionRange(const std::string& identifier, const std::string& displayName,
                              foundation::Range markerRange, std::ptrdiff_t padding) {
    const std::ptrdiff_t location = static_cast<std::ptrdiff_t>(markerRange.location) - padding;
    return MentionRange{identifier,
                        {static_cast<std::size_t>(std::max<std::ptrdiff_t>(location, 0)),
                         foundation::utf16::length(displayName)}};
}

std::vector<MentionRange> rangesWithinText(const std::vector<MentionRange>& ranges,
                                           std::string_view shownText) {
    const std::size_t length = foundation::utf16::length(shownText);
    std::vector<MentionRange> result;
    for (const auto& entry : ranges) {
        if (entry.range.found() && entry.range.location <= length &&
            entry.range.length <= length - entry.range.location) {
            result.push_back(entry);
        }
    }
    return result;
}

std::string decodeHtmlUnicodeCharactersToString(const std::string& text) {
    if (text.empty())
        return text;
    std::u16string units = foundation::utf16::fromUtf8(text);
    int replacements = 0;
    std::size_t p = 0;
    while (p < units.size()) {
        // The group is five characters; one cut off by the end of the text is left alone.
        if (units[p] != u'&' || p + 1 >= units.size() || units[p + 1] != u'#' ||
            p + 5 > units.size()) {
            ++p;
            continue;
        }
        int code = 0;
        for (std::size_t i = p + 2; i < p + 4 && units[i] >= u'0' && units[i] <= u'9'; ++i) {
            code = code * 10 + (units[i] - u'0');
        }
        ++replacements;
        if (code == 0) {
            units.erase(p, 5);  // the next character now stands at p
        } else {
            units.replace(p, 5, 1, static_cast<char16_t>(code));
            ++p;
        }
    }
    std::string result = foundation::utf16::toUtf8(units);
    if (replacements >= 3)
        return decodeHtmlUnicodeCharactersToString(result);
    return result;
}

}  // namespace Mustache
