#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/timeline/TimelineViewCellDelegate.h"
#include "app/uikit/SNSBaseViewController.h"
#include "app/uikit/URLLinkDelegate.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class Comment;
class Post;
class PostCommentCell;
class TimelineViewCell;

// One post with its comments: the post cell, a row that loads older comments, then the
// comments oldest first. Opened with a post in hand (the opener's own object, whose
// comment list it fills) or only its identifier, which it loads first.
class PostViewController : public SNSBaseViewController,
                           public ui::ActionSheetDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public TimelineViewCellDelegate,
                           public URLLinkDelegate {
  public:
    using DeleteCompleteHandler = std::function<void(const std::shared_ptr<Post>& post)>;

    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "PostViewController";
    static constexpr long kCommentPageSize = 10;

    // Registers the scene and its segues in the main storyboard (once).
    static void registerScene();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const std::any& sender) override;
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
    unsigned long usersPreviousControllerType() const;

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
};
