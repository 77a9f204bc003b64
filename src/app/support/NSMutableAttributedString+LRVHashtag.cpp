/*
 * Decorates the hashtags of an attributed text with links or with one colour. Both functions
 * search the plain text afresh through LRVHastag and apply the UTF-16 ranges they get without
 * shifting them.
 */
#include "app/support/NSMutableAttributedString+LRVHashtag.h"

#include "app/support/NSString+LRVHastag.h"
#include "app/support/NSString+LRVUtilities.h"

namespace NSMutableAttributedString_LRVHashtag {

void setHastagLinkToOriginalText(graphics::AttributedString& receiver, const std::string& text) {
    // The matches and their texts, in the same order, each found in one pass.
    const auto matches = LRVHastag::hastagTextCheckingResult(text);
    // Both lists come from one expression over one text, so index i stands for the same tag in
    // each; the double bound below keeps the indexing in range.
    const auto hashtags = LRVHastag::hastags(text);
    for (std::size_t i = 0; i < matches.size() && i < hashtags.size(); ++i) {
        const foundation::Range range = matches[i].range();
        receiver.setLink(LRVUtilities::URLEncodedString(hashtags[i]),
                         {range.location, range.length});
    }
}

void setHashtagTextColor(graphics::AttributedString& receiver, const graphics::Color& color,
                         const std::string& originalText) {
    for (const auto& match : LRVHastag::hastagTextCheckingResult(originalText)) {
        const foundation::Range range = match.range();
        receiver.setColor(color, {range.location, range.length});
    }
}

}  // namespace NSMutableAttributedString_LRVHashtag
