#pragma once

// One fuzz input: text a member wrote (a caption or a comment, mention markers and
// hashtags included), rendered and measured the way the timeline shows it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/support/NSString+Mustache.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"

namespace textfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Names for the keys a text may hold, one of them longer than a name can be.
    const std::vector<std::string> names = {"Ann", "花子😀", std::string(100, 'n'), "{{x}}"};
    const std::vector<std::string> keys = {"id1", "id2", "id3", "id12"};
    Json context = Json::object();
    for (std::size_t i = 0; i < names.size(); ++i)
        context[keys[i]] = names[i];

    auto shown = Mustache::getStringFromMustacheWithKeyData(text, names, keys);
    if (!shown)
        __builtin_trap();  // member text always renders
    const auto ranges = Mustache::getAllRangesWithUserInfo(text, context);
    // Every mention range names its name within the shown text.
    const std::u16string units = foundation::utf16::fromUtf8(*shown);
    for (const auto& entry : Mustache::rangesWithinText(ranges, *shown)) {
        if (entry.range.end() > units.size())
            __builtin_trap();
    }
    if (Mustache::rangesWithinText(ranges, *shown).size() != ranges.size())
        __builtin_trap();
    (void)Mustache::decodeHtmlUnicodeCharactersToString(text);

    (void)LRVHastag::hastags(text);
    (void)LRVHastag::createHashtagIfNeeded(text);
    (void)LRVHastag::lastHashtagComponent(text);
    const std::size_t length = foundation::utf16::length(text);
    for (std::size_t cursor : {std::size_t{0}, length / 2, length, length + 1})
        (void)LRVHastag::hashtagAtRange(text, {cursor, 0});
    graphics::AttributedString attributed(text);
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(attributed, text);
    NSMutableAttributedString_LRVHashtag::setHashtagTextColor(attributed, graphics::Color::red(),
                                                              text);
    return 0;
}

}  // namespace textfuzz
