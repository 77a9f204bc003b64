#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Regex.h"
#include "platform/foundation/Utf16.h"

// Hashtags in texts: a "#" or a full-width "＃" followed by 1 to 128 letters, marks or
// digits of any script. Ranges are in UTF-16 units.
namespace LRVHastag {

// Every hashtag match over the whole text, in text order.
std::vector<foundation::Regex::Match> hastagTextCheckingResult(std::string_view text);
// The matched hashtags, in text order.
std::vector<std::string> hastags(std::string_view text);
// The last of hastags(), or nullopt.
std::optional<std::string> lastHashtag(std::string_view text);
// The hashtag to search for when the user types `text`: "#" is put in front unless the
// text starts with "#" or "＃", then the first hashtag of that; "#" alone when none.
std::string createHashtagIfNeeded(std::string_view text);
// The last hashtag when it ends the text; else the last character when it is a hash
// sign; else nullopt.
std::optional<std::string> lastHashtagComponent(std::string_view text);
// The hashtag being typed at the cursor (range.location; the length is not used): the
// first hashtag whose last occurrence before the cursor ends at the cursor; else the hash
// sign just before the cursor; else nullopt (also for a cursor at 0).
std::optional<std::string> hashtagAtRange(std::string_view text, foundation::Range range);

}  // namespace LRVHastag
