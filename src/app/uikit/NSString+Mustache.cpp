#include "app/uikit/NSString+Mustache.h"

#include <algorithm>

#include "platform/foundation/Regex.h"
#include "platform/kits/TemplateRenderer.h"

namespace Mustache {
namespace {

constexpr std::string_view kOpen = "<-{{->";
constexpr std::string_view kClose = "<-}}->";

const foundation::Regex& markerExpression() {
    static const foundation::Regex expression =
        *foundation::Regex::make("<-\\{\\{->[\\w]{1,35}<-\\}\\}->");
    return expression;
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::string removingAll(std::string text, std::string_view what) {
    return replacingAll(std::move(text), what, "");
}

}  // namespace

std::optional<std::string> getStringFromMustacheWithKeyData(const std::string& text,
                                                            const std::vector<std::string>& names,
                                                            const std::vector<std::string>& keys) {
    std::string templateText = replacingAll(text, kOpen, "{{{");
    templateText = replacingAll(std::move(templateText), kClose, "}}}");
    Json context = Json::object();
    const std::size_t count = std::min(names.size(), keys.size());
    for (std::size_t i = 0; i < count; ++i)
        context[keys[i]] = names[i];
    return kits::TemplateRenderer::render(templateText, context);
}

std::vector<MentionRange> getAllRangesWithUserInfo(const std::string& text, const Json& context) {
    std::vector<MentionRange> result;
    // Signed: a name longer than its marker moves later names to the right.
    std::ptrdiff_t shift = 0;
    for (const auto& match : markerExpression().matches(text)) {
        const foundation::Range marker = match.range();
        const std::string key =
            removingAll(removingAll(foundation::utf16::substring(text, marker), kOpen), kClose);
        std::size_t nameLength = 0;
        if (auto name = foundation::json::stringFromValue(foundation::json::get(context, key))) {
            result.push_back(getRevisionRange(removingAll(key, "id"), *name, marker, shift));
            nameLength = foundation::utf16::length(*name);
        }
        shift +=
            static_cast<std::ptrdiff_t>(marker.length) - static_cast<std::ptrdiff_t>(nameLength);
    }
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
