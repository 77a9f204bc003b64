#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/uikit/SNSPreviousTypes.h"
#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

class Comment;
class Post;
class RatingPrompt;
class SignedInMember;
class UsageLogPort;
namespace foundation {
struct Error;
}

// What one post with its comments does: loading the post by its identifier, the first page
// of comments and the older pages before it, likes on the post and on a comment, the menus
// of the post and of a comment with their deletions and reports, sending a comment, and the
// usage stamps of each. The screen shows the post and carries out what this decides,
// through `Screen`.
//
// Main thread only. A request keeps the thread until it answers, so the opener's post takes
// its comments and the opener hears of a deletion even after the screen has gone.
class PostThread : public std::enable_shared_from_this<PostThread> {
  public:
    using Comments = std::vector<std::shared_ptr<Comment>>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using DeleteCompleteHandler = std::function<void(const std::shared_ptr<Post>& post)>;

    static constexpr std::size_t kCommentPageSize = 10;
    // The longest comment, in UTF-16 units, for its wire text and its mention JSON alike.
    static constexpr std::size_t kCommentLimit = 3000;
    // Why the sign-up was opened: a like, a comment, another action.
    static constexpr long kLikeViewType = 7;
    static constexpr long kCommentViewType = 17;
    static constexpr long kOtherActionViewType = 16;
    static constexpr double kNoticeDelay = 0.5;

    // The service's posts and comments.
    class Service {
      public:
        virtual ~Service() = default;
        // The post with this identifier, or null when the answer holds none.
        virtual void loadPost(std::int64_t identifier,
                              std::function<void(std::shared_ptr<Post> post)> done,
                              Failure failed) = 0;
        // A page of comments, newest first, older than `last` (0: the newest page).
        virtual void loadComments(std::int64_t post, std::int64_t last,
                                  std::function<void(std::optional<Comments> page)> done,
                                  Failure failed) = 0;
        virtual void deletePost(std::int64_t post, std::function<void()> done, Failure failed) = 0;
        virtual void reportPost(std::int64_t post, std::function<void()> done, Failure failed) = 0;
        virtual void deleteComment(std::int64_t comment,
                                   std::function<void(const foundation::Error* error)> done) = 0;
        virtual void reportComment(std::int64_t post, std::int64_t comment,
                                   std::function<void()> done, Failure failed) = 0;
        virtual void sendComment(const std::string& wire, const std::string& mentions,
                                 const std::shared_ptr<Post>& post,
                                 std::function<void(const foundation::Error* error)> done) = 0;
        // `done(liked, count)` with what the service confirms.
        virtual void likeComment(
            bool like, const std::shared_ptr<Post>& post, std::int64_t comment,
            std::function<void(bool liked, std::optional<std::int64_t> count)> done,
            Failure failed) = 0;
    };

    // What the usage log keeps of the member's visit besides its stamps.
    class UserStatus {
      public:
        virtual ~UserStatus() = default;
        // The attributes of the post's showing: the member, the author and the time spent.
        virtual Json shownAttributes(const Post& post) = 0;
        // A comment on a post of this author is being sent.
        virtual void commenting(const std::optional<std::int64_t>& author) = 0;
    };

    // The hashtags the member wrote.
    class Hashtags {
      public:
        virtual ~Hashtags() = default;
        virtual void rememberWritten(const std::string& hashtag) = 0;
    };

    // What the thread asks the member to confirm.
    enum class Confirmation { DeletePost, ReportPost, DeleteComment, ReportComment };
    // What the thread tells the member once done.
    enum class Notice { PostDeleted, PostReported, CommentReported };

    // What the screen carries out.
    class Screen {
      public:
        virtual ~Screen() = default;
        virtual PreviousControllerType previousControllerType() = 0;
        virtual PreviousActionType previousActionType() = 0;
        // Whether the screen is in a navigation stack (its table is worth reloading).
        virtual bool isShown() = 0;
        virtual void showProgress() = 0;
        virtual void dismissProgress() = 0;
        virtual void showError(const foundation::Error& error) = 0;
        virtual void showNotice(Notice notice) = 0;
        virtual void reload() = 0;
        // Reloads with `count` older comments put before the shown ones, keeping them in place.
        virtual void showOlder(std::size_t count, bool limited) = 0;
        // Raises the keyboard when asked to and scrolls to the newest comment.
        virtual void openKeyboard() = 0;
        virtual void removeCommentRow(long row) = 0;
        virtual void leave() = 0;
        // Opens the sign-up; `then` runs once it closes.
        virtual void signUp(long viewType, std::function<void()> then) = 0;
        virtual void confirm(Confirmation confirmation, std::function<void()> ok,
                             std::function<void()> cancel) = 0;
        virtual void showCommentLimit() = 0;
        // The comment being written: restored after a failed send, cleared after a sent one.
        virtual void restoreComment(const std::string& typed) = 0;
        virtual void clearComment() = 0;
        virtual void setSendingEnabled(bool enabled) = 0;
        virtual void tweet() = 0;
    };

    struct Ports {
        std::shared_ptr<Service> service;
        std::shared_ptr<SignedInMember> member;
        std::shared_ptr<UsageLogPort> log;
        std::shared_ptr<RatingPrompt> ratingPrompt;
        std::shared_ptr<UserStatus> status;
        std::shared_ptr<Hashtags> hashtags;
        std::shared_ptr<Screen> screen;
    };

    explicit PostThread(Ports ports);

    // The opener's post (whose comment list this fills) or only its identifier.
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
    bool isLoading() const { return isLoading_; }
    bool isLoadLimited() const { return isLoadLimited_; }
    bool isCommentLoad() const { return isCommentLoad_; }
    // The comment on row `row`, or null.
    std::shared_ptr<Comment> commentAt(long row) const;
    std::size_t commentCount() const;

    // The screen appeared: the post is loaded first when only its identifier is known, then
    // the first page of comments; the showing is stamped.
    void appeared();
    // The screen is leaving: the next showing starts plain.
    void disappearing();
    void loadPost();
    void loadFirstComments();
    void loadNextComments();

    bool isOwnPost() const;
    bool isOwnComment(const Comment& comment) const;
    // The usage stamps' "root": the opener's controller type.
    Json root() const;
    // The user list's previous controller type for this screen's opener.
    PreviousControllerType usersPreviousControllerType() const;
    // The rating prompt counts what a member does on a post opened from the news.
    void countSignificantEventIfFromNews();
    void stamp(UsageEvent event, const Json& attributes);
    void closing();

    // Runs `action` now for a member; otherwise after the sign-up that opens first, and only
    // when the user has become a member by then.
    void runAsMember(long viewType, std::function<void()> action);
    // `toggle` carries out the like once the member may like.
    void likePost(std::function<void()> toggle);
    // `show(liked, busy)` shows the comment's heart while its like is under way and after.
    void likeComment(long row, std::function<void(bool liked, bool busy)> show);
    // `reply` puts the comment's author into the comment being written.
    void replyTo(const std::shared_ptr<Comment>& comment, std::function<void()> reply);

    // The post menu's buttons after the cancel button: tweet, then delete or report.
    void postMenuOpened();
    void postMenuChoice(long index);
    void commentMenuOpened(const Comment& comment);
    // `reply` as for `replyTo`.
    void commentMenuChoice(const std::shared_ptr<Comment>& comment, long index,
                           std::function<void()> reply);

    // Sends the comment as written (`typed`), its wire text and mention JSON.
    void sendComment(const std::string& typed, const std::string& wire, const std::string& mentions,
                     const std::vector<std::string>& hashtags);

  private:
    void confirmPostDelete();
    void confirmPostReport();
    void confirmCommentDelete(const std::shared_ptr<Comment>& comment);
    void confirmCommentReport(const std::shared_ptr<Comment>& comment);
    Failure showingError();

    Ports ports_;
    std::shared_ptr<Post> post_;
    std::optional<std::int64_t> identifier_;
    bool isScrollToBottom_ = false;
    bool keyboardIsOpen_ = false;
    bool isFromNotificationView_ = false;
    DeleteCompleteHandler deleteCompleteHandler_;
    bool isLoading_ = false;
    bool isLoadLimited_ = false;
    bool isCommentLoad_ = false;
};
