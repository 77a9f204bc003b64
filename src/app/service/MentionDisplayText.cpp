/*
 * Turns a comment's stored text into the styled text on screen, with members and hashtags as
 * links, and reads such links back. attributedText renders the mention templates into names,
 * tidies the result and then searches it for each name, because the tidying shifts positions. All
 * ranges count UTF-16 units, while the strings passed in and out are UTF-8. commentAttributedText
 * prepares a Comment for that path.
 */
#include "app/service/MentionDisplayText.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/Comment.h"
#include "app/service/User.h"
#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/support/NSString+LRVLinkSpacing.h"
#include "app/support/NSString+Mustache.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"

namespace MentionDisplayText {

namespace utf16 = foundation::utf16;

namespace {

// The units `range` covers (clamped), as utf16::substring leaves them: a cut surrogate pair
// reads as U+FFFD.
std::u16string unitsOf(const std::u16string& text, foundation::Range range) {
    // The location is clamped first, so the subtraction below cannot wrap. With 10 units, the
    // range {8, 5} becomes 8 and 2, and {12, 3} becomes 10 and 0.
    const std::size_t location = std::min(range.location, text.size());
    const std::size_t length = std::min(range.length, text.size() - location);
    return utf16::fromUtf8(utf16::toUtf8(std::u16string_view(text).substr(location, length)));
}

// What utf16::rangeOf finds, on texts already in UTF-16: the first `name` within `within`.
foundation::Range findName(const std::u16string& text, foundation::Range within,
                           const std::u16string& name) {
    // A search for an empty string would succeed at once and give a link of no length.
    if (name.empty())
        return {};
    const std::size_t location = std::min(within.location, text.size());
    const std::size_t length = std::min(within.length, text.size() - location);
    if (name.size() > length)
        return {};
    const auto at = std::u16string_view(text).substr(location, length).find(name);
    if (at == std::u16string_view::npos)
        return {};
    // The search ran on the part from `location` on, so its result is moved back to a position in
    // the whole text.
    return {location + at, name.size()};
}

}  // namespace

graphics::Font textFont() {
    return graphics::Font::systemFont(14);
}

graphics::Color textColor() {
    return graphics::Color::rgb255(58, 58, 64);
}

graphics::AttributedString attributedText(const std::optional<std::string>& plainText,
                                          const std::optional<std::string>& storedText,
                                          const std::optional<Json>& mentionUsers,
                                          bool useMention) {
    // If any part needed for mentions is missing, the plain text is shown with hashtag links only.
    if (!useMention || !storedText || !mentionUsers || !mentionUsers->is_array()) {
        const std::string shown = LRVLinkSpacing::spacedLinkText(plainText);
        graphics::AttributedString result(shown, textFont(), textColor());
        NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(result, shown);
        return result;
    }
    std::vector<std::string> names;
    std::vector<std::string> keys;
    Json context = Json::object();
    for (const auto& entry : *mentionUsers) {
        // Entries that make no user, or one without an identifier, are left out, as no key could
        // be formed for them.
        auto user = User::initWithDictionary(entry);
        if (!user || !user->identifier())
            continue;
        // Member 42 gets the key "id42". The names and keys lists run in parallel, so both must
        // grow together.
        const std::string key = "id" + std::to_string(*user->identifier());
        const std::string name = user->displayName().value_or("");
        keys.push_back(key);
        names.push_back(name);
        context[key] = name;
    }
    // The same trimmed template goes into the rendering and into the range search below; otherwise
    // the ranges would not fit the rendered text.
    const std::string stored = foundation::text::trimmed(*storedText);
    const std::string rendered =
        Mustache::getStringFromMustacheWithKeyData(stored, names, keys).value_or("");
    const std::string trimmed = foundation::text::trimmed(rendered);
    const std::string shown = LRVLinkSpacing::spacedLinkText(trimmed);
    graphics::AttributedString result(shown, textFont(), textColor());

    // Ranges are found on the rendered text; trimming moves them left and the blanks set
    // before web links move later ones right, so each name is looked up from where it
    // can at the earliest stand in the shown text.
    const std::size_t lead = trimmed.empty() ? 0 : utf16::rangeOf(rendered, trimmed).location;
    const std::size_t shownLength = utf16::length(shown);
    // Both texts in UTF-16 once, not again for every mention.
    const std::u16string renderedUnits = utf16::fromUtf8(rendered);
    const std::u16string shownUnits = utf16::fromUtf8(shown);
    // The end of the last name linked. Later searches start no earlier, so two mentions of one
    // name get a link each: if the first, rendered at 15, is found at 20 in the shown text, a
    // second "Ann" rendered at 19 is sought from 23 and not found at 20 again.
    std::size_t cursor = 0;
    for (const auto& mention : Mustache::getAllRangesWithUserInfo(stored, context)) {
        // A member without a display name renders as an empty name, which leaves nothing to link.
        if (mention.range.length == 0)
            continue;
        // For the rendered text " Ann and Ann" lead is 1: the first name, at 1, is sought from 0,
        // and the second, at 9, from 8. The comparison keeps the unsigned subtraction from
        // wrapping for a range that begins within the trimmed blanks.
        const std::size_t earliest =
            std::max(cursor, mention.range.location >= lead ? mention.range.location - lead : 0);
        // Past this check shownLength - earliest is at least 1 and cannot wrap.
        if (earliest >= shownLength)
            continue;
        const auto found = findName(shownUnits, {earliest, shownLength - earliest},
                                    unitsOf(renderedUnits, mention.range));
        // A name no longer found as rendered, such as one whose closing blank was trimmed off,
        // stays plain text, and the cursor does not move.
        if (!found.found())
            continue;
        result.setLink("id" + mention.identifier, {found.location, found.length});
        cursor = found.end();
    }
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(result, shown);
    return result;
}

graphics::AttributedString commentAttributedText(const Comment& comment) {
    // The replaced text is a backslash followed by the letter n, two characters, which becomes a
    // real line break.
    std::string stored =
        foundation::text::replacingAll(comment.comment().value_or(""), "\\n", "\n");
    stored = Mustache::decodeHtmlUnicodeCharactersToString(stored);
    const auto& users = comment.mentionUsers();
    // With no mentions the flag is false, and attributedText shows this same string as its plain
    // text.
    const bool useMention = users && users->is_array() && !users->empty();
    return attributedText(stored, stored, users, useMention);
}

bool isMemberOrHashtagLink(const std::string& url) {
    // A link that cannot be decoded is judged as it stands. Decoding first lets "%23cat" count as
    // "#cat".
    const std::string decoded = foundation::percentEncoding::decoded(url).value_or(url);
    // The full-width number sign is a character of its own and needs its own test.
    return foundation::text::hasPrefix(decoded, "id") ||
           foundation::text::hasPrefix(decoded, "#") || foundation::text::hasPrefix(decoded, "＃");
}

std::optional<std::int64_t> memberIdentifierOfLink(const std::string& digits) {
    std::int64_t identifier = 0;
    // Reading stops at the first character that is not a digit, so "42/x" gives 42. The "id" of a
    // link must be taken off beforehand, as "id42" gives nothing.
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), identifier);
    // An empty text, one without leading digits and a number too large for 64 bits all end here.
    if (error != std::errc() || end == digits.data())
        return std::nullopt;
    return identifier;
}

}  // namespace MentionDisplayText
