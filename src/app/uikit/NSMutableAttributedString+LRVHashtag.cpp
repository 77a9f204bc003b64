#include "app/uikit/NSMutableAttributedString+LRVHashtag.h"

#include "app/uikit/NSString+LRVHastag.h"
#include "app/uikit/NSString+LRVUtilities.h"
#include "platform/foundation/Utf16.h"

namespace NSMutableAttributedString_LRVHashtag {

void setHastagLinkToOriginalText(graphics::AttributedString& receiver, const std::string& text) {
    for (const auto& match : LRVHastag::hastagTextCheckingResult(text)) {
        const foundation::Range range = match.range();
        const std::string hashtag = foundation::utf16::substring(text, range);
        receiver.setLink(LRVUtilities::URLEncodedString(hashtag), {range.location, range.length});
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
