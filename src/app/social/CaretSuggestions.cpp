/*
 * Starts the search that fits the text at the caret and reports through `show` whether there is a
 * list to offer. A mention is looked for first, and a hashtag only when there is none. The
 * callbacks of a mention search hold the input and the data source weakly, so a slow answer
 * neither keeps them alive nor reaches one that has gone.
 */
#include "app/social/CaretSuggestions.h"

#include <memory>
#include <optional>

#include "app/social/LRVShareMentionUsersDataSource.h"
#include "app/social/ReplyTextView.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/support/NSString+LRVHastag.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/TextView.h"

namespace {

// Reads the mention afresh: an answer for "@an" is refused once the input gives "@ann", gives no
// mention or no longer exists.
bool stillAtCaret(const std::weak_ptr<ReplyTextView>& weak, const std::string& mention) {
    auto input = weak.lock();
    return input && input->getLastReplyStringForInput(input->text()) == mention;
}

}  // namespace

void suggestAtCaret(ReplyTextView& input, LRVShareMentionUsersDataSource& source,
                    const std::function<void(const std::string& mention)>& asking,
                    std::function<void(bool any)> show) {
    const std::string text = input.text();
    if (auto mention = input.getLastReplyStringForInput(text)) {
        asking(*mention);
        std::weak_ptr<ReplyTextView> weakInput = input.self<ReplyTextView>();
        std::weak_ptr<LRVShareMentionUsersDataSource> weakSource = source.shared_from_this();
        // The search takes the word without its "@", so "@ann" is looked up as "ann".
        source.startSearchUsers(
            foundation::utf16::substringFrom(*mention, 1), 0, input.mentionedUsers(),
            [weakInput, weakSource, show, asked = *mention] {
                auto found = weakSource.lock();
                if (found && stillAtCaret(weakInput, asked))
                    show(!found->searchResult().empty());
            },
            [weakInput, show, asked = *mention](const foundation::Error*) {
                if (stillAtCaret(weakInput, asked))
                    show(false);
            });
        return;
    }
    if (auto hashtag = LRVHastag::hashtagAtRange(text, input.textView()->selectedRange())) {
        source.searchHasttags(
            *hashtag, [show] { show(true); }, [show](const foundation::Error*) { show(false); });
        return;
    }
    show(false);
}
