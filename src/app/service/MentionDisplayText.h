#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/AttributedString.h"

class Comment;

// The display text of a caption or comment: mention markers replaced by the members'
// names and linked to "id" + identifier, web links set apart, hashtags linked. The cell
// draws it and the screens measure row heights from it, so both always agree.
namespace MentionDisplayText {

// The font and colour of post and comment texts.
graphics::Font textFont();
graphics::Color textColor();

// `storedText` is the text with mention markers and `mentionUsers` the user
// dictionaries; when `useMention` is NO, `plainText` is shown instead. A name's link
// covers the name where it stands in the text actually shown; a name that cannot be
// found there (a damaged marker or list) gets no link and the rest stays linked.
graphics::AttributedString attributedText(const std::optional<std::string>& plainText,
                                          const std::optional<std::string>& storedText,
                                          const std::optional<Json>& mentionUsers, bool useMention);

// The display text of a comment, for its cell and its row height alike: the stored text
// with each "\\n" turned into a line feed and numeric character references decoded,
// then the mentions of its user list shown and linked.
graphics::AttributedString commentAttributedText(const Comment& comment);

// Whether a tapped link of such a text is a member ("id…") or hashtag link, which the
// screen opens itself, rather than a web address.
bool isMemberOrHashtagLink(const std::string& url);

// The member identifier a member link's text holds after its "id" ("123" → 123);
// nullopt when it does not start with a number.
std::optional<std::int64_t> memberIdentifierOfLink(const std::string& digits);

}  // namespace MentionDisplayText
