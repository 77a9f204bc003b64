#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/social/LRVShareMentionUsersDataSourceDelegate.h"
#include "app/social/ReplyTextViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"

class LRVShareMentionUsersDataSource;
class ReplyTextView;
class SignedInMember;
namespace ui {
class Button;
class ImageView;
class TableView;
class TapGestureRecognizer;
class View;
}  // namespace ui

// The single-post screen's comment bar at the foot of its view: the text being written with
// its mentions and hashtags, the send button, the users or hashtags offered above the bar for
// the word at the caret, and the screen's view fitted to the keyboard (and restored after the
// application was in the background). The screen sends what is written.
class PostCommentBar : public std::enable_shared_from_this<PostCommentBar>,
                       public ReplyTextViewDelegate,
                       public LRVShareMentionUsersDataSourceDelegate {
  public:
    static constexpr double kHeight = 44;

    // Lays the bar and the parked suggestion list into `root`; `table` is the screen's list,
    // kept in place across the background; `keyboardShown` hears the keyboard rise and fall.
    // The service's mention search goes out for `member`.
    static std::shared_ptr<PostCommentBar> create(const std::shared_ptr<ui::View>& root,
                                                  std::weak_ptr<ui::TableView> table,
                                                  std::shared_ptr<SignedInMember> member,
                                                  std::function<void(bool shown)> keyboardShown);

    // The screen's height without a keyboard, taken once it has appeared.
    void setRestingFrame(const ui::Rect& frame) { restingFrame_ = frame; }
    // Follows the keyboard and the application between will-appear and did-disappear.
    void observeSystem();
    void stopObservingSystem();
    // NO disables the send button; YES enables it when the text is not blank.
    void setSendingCommentEnabled(bool enabled);
    // Empties the text after a sent comment and takes the bar back to one line; the next
    // editing asks for suggestions afresh.
    void clear();
    // Shows (YES) or parks (NO) the suggestion list above the bar.
    void searchResultShow(bool show);

    bool replyTextView(ReplyTextView& replyTextView, foundation::Range shouldChangeTextInRange,
                       const std::string& replacementText) override;
    void replyTextViewDidChange(ReplyTextView& replyTextView) override;
    void replyTextViewDidChangeSelection(ReplyTextView& replyTextView) override;
    void replyTextViewDidBeginEditing(ReplyTextView& replyTextView) override;
    void replyTextViewDidEndEditing(ReplyTextView& replyTextView) override;
    void replyTextViewWillChangeHeight(ReplyTextView& replyTextView, double height) override;
    void mentionUserDataSource(LRVShareMentionUsersDataSource& dataSource,
                               const std::shared_ptr<User>& didSelectUserInfo) override;
    void didSelectHastag(const std::string& hashtag) override;
    void keyboardWillShow(const foundation::Notification& notification);
    void keyboardWillHide(const foundation::Notification& notification);
    void didEnterBackground();
    void didBecameActive();

    const std::shared_ptr<ReplyTextView>& replyTextView() const { return textView_; }
    const std::shared_ptr<ui::TableView>& searchResultTableView() const {
        return searchResultTableView_;
    }
    const std::shared_ptr<ui::View>& contentsView() const { return contentsView_; }
    const std::shared_ptr<ui::Button>& writeButton() const { return writeButton_; }
    const std::shared_ptr<LRVShareMentionUsersDataSource>& mentionUsersDataSource() const {
        return mentionUsersDataSource_;
    }

  private:
    PostCommentBar(std::shared_ptr<ui::View> root, std::weak_ptr<ui::TableView> table,
                   std::function<void(bool shown)> keyboardShown);
    void build(ui::View& root, std::shared_ptr<SignedInMember> member);
    const std::shared_ptr<ui::View>& view() const { return root_; }
    void tapGestureHandler();
    // Offers the users or hashtags for the mention or hashtag that ends at the caret, or
    // hides the list when none does; asks once for the same text and caret.
    void suggestAtCaret(ReplyTextView& input);
    // The view's height and the parked list for a keyboard of `keyboardHeight`.
    void fitToKeyboard(const foundation::Notification& notification, double keyboardHeight);

    std::shared_ptr<ui::View> root_;
    std::weak_ptr<ui::TableView> table_;
    std::function<void(bool shown)> keyboardShown_;
    ui::Rect restingFrame_;
    std::shared_ptr<ui::View> contentsView_;
    std::shared_ptr<ui::ImageView> contentsImageView_;
    std::shared_ptr<ReplyTextView> textView_;
    std::shared_ptr<ui::Button> writeButton_;
    std::shared_ptr<ui::TableView> searchResultTableView_;
    std::shared_ptr<LRVShareMentionUsersDataSource> mentionUsersDataSource_;
    std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
    std::string replyString_;
    // The text and cursor the suggestions were last asked for: the input reports one edit
    // more than once.
    std::optional<std::pair<std::string, std::size_t>> lastSuggested_;
    bool enterBackground_ = false;
    ui::Rect beforeViewFrame_;
    ui::Point beforeScrollPosition_;
    bool observing_ = false;
};
