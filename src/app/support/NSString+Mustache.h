#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/Utf16.h"

// Mention markers in stored texts: "<-{{->" + key + "<-}}->", the key being "id" and the
// member identifier. Rendering replaces each marker by the member's display name.
// Positions and lengths are in UTF-16 units.
namespace Mustache {

// Where one mentioned member's name stands in the rendered text.
struct MentionRange {
    std::string identifier;  // the marker key with every "id" removed
    foundation::Range range;
    bool operator==(const MentionRange&) const = default;
};

// The display text: each marker is replaced by the name its key is bound to, keys[i]
// ("id" + identifier) → names[i], as it is (never escaped); a marker whose key is not
// bound renders as nothing. Everything else stays exactly as the member typed it: braces
// and anything else that looks like template syntax is text, never interpreted (the
// markers are the only syntax of the stored form). Extra elements of the longer array
// are ignored. A name longer than a display name can be (60 UTF-16 units) is cut.
// Never nullopt.
std::optional<std::string> getStringFromMustacheWithKeyData(const std::string& text,
                                                            const std::vector<std::string>& names,
                                                            const std::vector<std::string>& keys);

// The range of each named marker's name in the rendered text, in text order; markers
// whose key the context (key → display name) lacks render as nothing and give no entry.
// Names are cut as getStringFromMustacheWithKeyData cuts them. One pass over the text.
std::vector<MentionRange> getAllRangesWithUserInfo(const std::string& text, const Json& context);

// {identifier: (marker location − shift, length of the name)}.
MentionRange getRevisionRange(const std::string& identifier, const std::string& displayName,
                              foundation::Range markerRange, std::ptrdiff_t padding);

// The entries whose range lies within `shownText` (a range that runs past it, e.g. after
// the shown text was changed, is dropped and the others kept).
std::vector<MentionRange> rangesWithinText(const std::vector<MentionRange>& ranges,
                                           std::string_view shownText);

// Numeric character groups ("&#39;") decoded; used when measuring comment heights.
// Only the two characters after "&#" are read as the code; a group cut off by the end
// of the text stays as it is and a group of code 0 is dropped.
std::string decodeHtmlUnicodeCharactersToString(const std::string& text);

}  // namespace Mustache
