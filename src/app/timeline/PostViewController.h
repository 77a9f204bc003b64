#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/social/handover/TimelineHandOvers.h"
#include "app/timeline/PostCommentBar.h"
#include "app/timeline/PostThread.h"
#include "app/timeline/TimelineFlow.h"
#include "app/timeline/TimelineViewCellDelegate.h"
#include "app/uikit/SNSBaseViewController.h"
#include "app/uikit/URLLinkDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class Comment;
class LRVShareMentionUsersDataSource;
class TimelinePictures;
class Post;
class PostCommentCell;
class ReplyTextView;
class SignedInMember;
class TimelineViewCell;
struct TimelinePorts;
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
                           public ui::ActionSheetDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public TimelineViewCellDelegate,
                           public URLLinkDelegate {
  public:
    using DeleteCompleteHandler = PostHandOver::DeleteCompleteHandler;

    static constexpr const char* kStoryboardName = TimelineScenes::kStoryboardName;
    static constexpr const char* kStoryboardIdentifier = TimelineScenes::kPostIdentifier;
    static constexpr long kCommentPageSize = PostThread::kCommentPageSize;
    static constexpr double kCommentBarHeight = PostCommentBar::kHeight;
    static constexpr std::size_t kCommentLimit = PostThread::kCommentLimit;
    // The scenes a tap opens, as the screen's segues name them.
    static constexpr const char* kProfileSegue = "PostProfile";
    static constexpr const char* kMentionProfileSegue = "MentionProfile";
    static constexpr const char* kLikeListSegue = "LikeList";
    static constexpr const char* kCommentLikeListSegue = "CommentLikeList";

    explicit PostViewController(TimelinePorts ports);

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
    void loadPost() { thread_->loadPost(); }
    void loadFirstComments() { thread_->loadFirstComments(); }
    void loadNextComments() { thread_->loadNextComments(); }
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

    // Comment bar.
    void pressWriteButton(const std::shared_ptr<ui::Button>& sender);
    // NO disables the send button; YES enables it when the text is not blank.
    void setSendingCommentEnabled(bool enabled) { commentBar_->setSendingCommentEnabled(enabled); }
    void actionSendComment();
    void setEnableCells(bool enabled);
    const std::shared_ptr<PostCommentBar>& commentBar() const { return commentBar_; }
    const std::shared_ptr<ReplyTextView>& replyTextView() const {
        return commentBar_->replyTextView();
    }
    const std::shared_ptr<ui::TableView>& searchResultTableView() const {
        return commentBar_->searchResultTableView();
    }
    const std::shared_ptr<ui::View>& contentsView() const { return commentBar_->contentsView(); }
    const std::shared_ptr<ui::Button>& writeButton() const { return commentBar_->writeButton(); }

    // The opener of another feature: the post (or its identifier), the previous screen and
    // action, where the screen starts and who hears of a deletion.
    void receive(const PostHandOver& handOver);
    const std::shared_ptr<Post>& post() const { return thread_->post(); }
    void setPost(std::shared_ptr<Post> post) { thread_->setPost(std::move(post)); }
    std::optional<std::int64_t> identifier() const { return thread_->identifier(); }
    void setIdentifier(std::optional<std::int64_t> identifier) {
        thread_->setIdentifier(identifier);
    }
    bool isScrollToBottom() const { return thread_->isScrollToBottom(); }
    void setIsScrollToBottom(bool on) { thread_->setIsScrollToBottom(on); }
    bool keyboardIsOpen() const { return thread_->keyboardIsOpen(); }
    void setKeyboardIsOpen(bool on) { thread_->setKeyboardIsOpen(on); }
    bool isFromNotificationView() const { return thread_->isFromNotificationView(); }
    void setIsFromNotificationView(bool on) { thread_->setIsFromNotificationView(on); }
    const DeleteCompleteHandler& deleteCompleteHandler() const {
        return thread_->deleteCompleteHandler();
    }
    void setDeleteCompleteHandler(DeleteCompleteHandler handler) {
        thread_->setDeleteCompleteHandler(std::move(handler));
    }

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    bool isLoading() const { return thread_->isLoading(); }
    bool isLoadLimited() const { return thread_->isLoadLimited(); }
    bool isCommentLoad() const { return thread_->isCommentLoad(); }

  private:
    class ThreadScreen;

    // Puts the author of `comment` into the comment being written.
    std::function<void()> replyingTo(const std::shared_ptr<Comment>& comment);
    // Reloads and keeps the shown comments in place below `count` older ones.
    void showOlder(std::size_t count, bool limited);
    void showMenu(std::vector<std::string> buttons, long tag);

    // The timeline a like is saved with, and the log the post's cell stamps links in.
    std::shared_ptr<TimelineFlow::Store> timeline_;
    std::shared_ptr<UsageLogPort> usageLog_;
    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<TimelinePictures> pictures_;
    std::shared_ptr<ThreadScreen> threadScreen_;
    std::shared_ptr<PostThread> thread_;

    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<TimelineViewCell> timeCellForHeight_;
    std::shared_ptr<PostCommentCell> postCellForHeight_;
    bool isCellsEnable_ = true;
    // What the open menu sheet was opened for: the post, or a comment (rows may move
    // while it is shown).
    std::shared_ptr<Comment> menuComment_;
    bool menuIsPost_ = false;
    std::shared_ptr<PostCommentBar> commentBar_;
};
