#pragma once

#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"

// Hashtag links and colours on an attributed text. The attributed text holds the same
// characters as `text`; the hashtag ranges found in `text` are applied to it.
// (The namespace carries the receiver's type: the hashtag-history record owns the name
// LRVHashtag.)
namespace NSMutableAttributedString_LRVHashtag {

// Links each hashtag's range to the URL-encoded hashtag ("#a" → "%23a"), the form the
// link label reads; its link handler decodes the link to get the hashtag back.
void setHastagLinkToOriginalText(graphics::AttributedString& receiver, const std::string& text);
// Colours each hashtag's range.
void setHashtagTextColor(graphics::AttributedString& receiver, const graphics::Color& color,
                         const std::string& originalText);

}  // namespace NSMutableAttributedString_LRVHashtag
