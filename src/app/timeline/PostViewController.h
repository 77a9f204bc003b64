#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/social/LRVShareMentionUsersDataSourceDelegate.h"
#include "app/social/ReplyTextViewDelegate.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/timeline/TimelineViewCellDelegate.h"
#include "app/uikit/SNSBaseViewController.h"
#include "app/uikit/URLLinkDelegate.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class Comment;
class LRVShareMentionUsersDataSource;
class Post;
class PostCommentCell;
class ReplyTextView;
class TimelineViewCell;
namespace foundation {
struct Notification;
}  // namespace foundation
namespace ui {
class ImageView;
class TapGestureRecognizer;
}  // namespace ui
struct PostHandOver;

// One post with its comments: the post cell, a row that loads older comments, then the
// comments oldest first. Opened with a post in hand (the opener's own object, whose
// comment list it fills) or only its identifier, which it loads first. A comment bar at
// the foot writes comments with mentions and hashtags, offering users and hashtags above
// it while one is being typed.
class PostViewController : public SNSBaseViewController,
                           public ReplyTextViewDelegate,
                           public LRVShareMentionUsersDataSourceDelegate,
                           public ui::ActionSheetDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public TimelineViewCellDelegate,
                           public URLLinkDelegate {
  public:
    using DeleteCompleteHandler = PostHandOver::DeleteCompleteHandler;

    static constexpr const char* kStoryboardName = TimelineScenes::kStoryboardName;
    static constexpr const char* kStoryboardIdentifier = TimelineScenes::kPostIdentifier;
    static constexpr long kCommentPageSize = 10;
    static constexpr double kCommentBarHeight = 44;
    // The longest comment, in UTF-16 units, for its wire text and its mention JSON alike.
    static constexpr std::size_t kCommentLimit = 3000;

    // Registers the scene and its segues in the main storyboard (once).
    static void registerScene();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    // Loading.
    void loadPost();
    void loadFirstComments();
    void loadNextComments();
    void startKeyboardOpen();

    // Table.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // Cells.
    void pressImageViewBtn(const std::shared_ptr<ui::Button>& sender) override;
    void openURL(const std::string& url) override;
    void pressUserButton(const std::shared_ptr<ui::Button>& sender);
    void pressLikeCountButton(const std::shared_ptr<ui::Button>& sender);
    void pressCommentLikeListButton(const std::shared_ptr<ui::Button>& sender);
    void pressLikeButton(const std::shared_ptr<ui::Button>& sender);
    void pressCommentLikeButton(const std::shared_ptr<ui::Button>& sender);
    void pressCommentButton(const std::shared_ptr<ui::Button>& sender);
    void pressMenuButton(const std::shared_ptr<ui::Button>& sender);
    // The menu of the comment at `index`.
    void showCommentMenu(long index);
    void actionSheet(ui::ActionSheet& actionSheet, long clickedButtonAtIndex) override;

    // Comment bar (PostViewControllerCommentBar.cpp).
    void pressWriteButton(const std::shared_ptr<ui::Button>& sender);
    // NO disables the send button; YES enables it when the text is not blank.
    void setSendingCommentEnabled(bool enabled);
    void actionSendComment();
    // Shows (YES) or parks (NO) the suggestion list above the bar.
    void searchResultShow(bool show);
    void setEnableCells(bool enabled);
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

    // The opener of another feature: the post (or its identifier), the previous screen and
    // action, where the screen starts and who hears of a deletion.
    void receive(const PostHandOver& handOver);
    const std::shared_ptr<Post>& post() const { return post_; }
    void setPost(std::shared_ptr<Post> post) { post_ = std::move(post); }
    std::optional<std::int64_t> identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::int64_t> identifier) { identifier_ = identifier; }
    bool isScrollToBottom() const { return isScrollToBottom_; }
    void setIsScrollToBottom(bool on) { isScrollToBottom_ = on; }
    bool keyboardIsOpen() const { return keyboardIsOpen_; }
    void setKeyboardIsOpen(bool on) { keyboardIsOpen_ = on; }
    bool isFromNotificationView() const { return isFromNotificationView_; }
    void setIsFromNotificationView(bool on) { isFromNotificationView_ = on; }
    const DeleteCompleteHandler& deleteCompleteHandler() const { return deleteCompleteHandler_; }
    void setDeleteCompleteHandler(DeleteCompleteHandler handler) {
        deleteCompleteHandler_ = std::move(handler);
    }

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    bool isLoading() const { return isLoading_; }
    bool isLoadLimited() const { return isLoadLimited_; }
    bool isCommentLoad() const { return isCommentLoad_; }

  private:
    // The rating prompt counts what a member does on a post opened from the news.
    void countSignificantEventIfFromNews() const;
    void loadCommentBar();
    void observeSystem();
    void stopObservingSystem();
    void tapGestureHandler();
    // Offers the users or hashtags for the mention or hashtag that ends at the caret, or
    // hides the list when none does; asks once for the same text and caret.
    void suggestAtCaret(ReplyTextView& input);
    // Whether `query` is still the mention that ends at the caret.
    bool stillAtCaret(const std::string& query) const;
    // The view's height and the parked list for a keyboard of `keyboardHeight`.
    void fitToKeyboard(const foundation::Notification& notification, double keyboardHeight);

    // Runs `action` now for a member; otherwise after the sign-up that opens first, and
    // only when the user has become a member and the screen still exists.
    void runAsMember(long previousViewType, std::function<void(PostViewController&)> action);
    void actionLike(const std::shared_ptr<ui::Button>& sender);
    void actionCommentLike(const std::shared_ptr<ui::Button>& sender);
    void replyToCommentAuthor(const std::shared_ptr<Comment>& comment);
    bool isOwnPost() const;
    bool isOwnComment(const Comment& comment) const;
    void postMenuChoice(long index);
    void commentMenuChoice(const std::shared_ptr<Comment>& comment, long index);
    void confirmPostDelete();
    void confirmPostReport();
    void confirmCommentDelete(const std::shared_ptr<Comment>& comment);
    void confirmCommentReport(const std::shared_ptr<Comment>& comment);
    void reloadIfLiving();
    // The usage stamps' "root": the opener's controller type.
    Json root() const;
    void showError(const foundation::Error& error);
    // The user list's previous controller type for this screen's opener.
    PreviousControllerType usersPreviousControllerType() const;

    std::shared_ptr<Post> post_;
    std::optional<std::int64_t> identifier_;
    bool isScrollToBottom_ = false;
    bool keyboardIsOpen_ = false;
    bool isFromNotificationView_ = false;
    DeleteCompleteHandler deleteCompleteHandler_;

    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<TimelineViewCell> timeCellForHeight_;
    std::shared_ptr<PostCommentCell> postCellForHeight_;
    ui::Rect defaultRect_;
    bool isLoading_ = false;
    bool isLoadLimited_ = false;
    bool isCommentLoad_ = false;
    bool isCellsEnable_ = true;
    // What the open menu sheet was opened for: the post, or a comment (rows may move
    // while it is shown).
    std::shared_ptr<Comment> menuComment_;
    bool menuIsPost_ = false;

    // Comment bar.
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
