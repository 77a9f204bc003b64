/*
 * Runs the logic behind a single post's screen, reaching the screen, service, log and member
 * through the ports. appeared fetches the post if there is none yet, then its first comments;
 * these replace the post's list, and older pages are put in front of it. isLoading_ keeps an older
 * page from being asked for while another load runs. Actions meant for members pass through
 * runAsMember, which may put a sign-up before them. The thread has to be owned by a shared_ptr,
 * since its callbacks hold it strongly or weakly.
 */
#include "app/timeline/PostThread.h"

#include <algorithm>
#include <utility>

#include "app/service/Comment.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/timeline/RatingPrompt.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Utf16.h"

namespace {

// An unknown identifier is logged as null, so the key stays in the event.
Json threadNumberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The service answers newest first; the thread shows oldest first.
PostThread::Comments threadOldestFirst(const std::optional<PostThread::Comments>& page) {
    // A missing page counts as an empty one; an answer of 9, 8, 7 comes out as 7, 8, 9.
    if (!page)
        return {};
    return {page->rbegin(), page->rend()};
}

}  // namespace

PostThread::PostThread(Ports ports) : ports_(std::move(ports)) {}

std::shared_ptr<Comment> PostThread::commentAt(long row) const {
    // The row may come from a table that no longer matches the list, so a negative or too large
    // one gives null.
    if (!post_ || !post_->comments() || row < 0 ||
        row >= static_cast<long>(post_->comments()->size()))
        return nullptr;
    return (*post_->comments())[static_cast<std::size_t>(row)];
}

std::size_t PostThread::commentCount() const {
    return post_ && post_->comments() ? post_->comments()->size() : 0;
}

void PostThread::appeared() {
    isCommentLoad_ = false;
    // loadPost goes on to the first comments by itself. The shown event belongs to the other path,
    // as its attributes are read from the post.
    if (!post_) {
        loadPost();
        return;
    }
    loadFirstComments();
    Json attributes = {{"root", root()}};
    attributes.update(ports_.status->shownAttributes(*post_));
    ports_.log->stamp(UsageEvent::PostShown, attributes);
}

// Makes the next appearance start plainly: no rating events for a notification, and no keyboard
// once the comments are in.
void PostThread::disappearing() {
    isFromNotificationView_ = false;
    isScrollToBottom_ = false;
}

Json PostThread::root() const {
    // The log gets the enum's number as a string, not as a JSON number.
    return std::to_string(static_cast<unsigned long>(ports_.screen->previousControllerType()));
}

// The error handler of both reports. It holds the screen weakly, so it does not keep the screen
// alive by itself.
PostThread::Failure PostThread::showingError() {
    std::weak_ptr<Screen> screen = ports_.screen;
    return [screen](const foundation::Error& error) {
        if (auto shown = screen.lock())
            shown->showError(error);
    };
}

void PostThread::stamp(UsageEvent event, const Json& attributes) {
    ports_.log->stamp(event, attributes);
}

// Loading

void PostThread::loadPost() {
    ports_.screen->showProgress();
    // The thread is held weakly but the screen strongly, so the progress display is taken down
    // even if the thread has gone.
    std::weak_ptr<PostThread> weak = weak_from_this();
    auto screen = ports_.screen;
    ports_.service->loadPost(
        identifier_.value_or(0),
        [weak, screen](std::shared_ptr<Post> post) {
            screen->dismissProgress();
            auto self = weak.lock();
            // A null post is an answer without a post; the progress display has gone and nothing
            // else changes.
            if (!self || !post)
                return;
            self->post_ = std::move(post);
            self->loadFirstComments();
        },
        [weak, screen](const foundation::Error& error) {
            if (weak.lock())
                screen->leave();
            // The message follows once the screen has gone.
            foundation::dispatch::after(kNoticeDelay,
                                        [screen, error] { screen->showError(error); });
        });
}

void PostThread::loadFirstComments() {
    if (!post_)
        return;
    // Set without looking at its old value, so a first page can be asked for while another load
    // runs; only loadNextComments waits for the flag.
    isLoading_ = true;
    isLoadLimited_ = false;
    // After a sent comment the reload shows progress and ends by opening the keyboard; otherwise
    // it runs without either.
    if (isScrollToBottom_)
        ports_.screen->showProgress();
    auto self = shared_from_this();
    // The answer is stored in the post it was asked for, even if post_ has been replaced
    // meanwhile.
    auto post = post_;
    // The 0 stands where loadNextComments passes a comment's identifier, and asks for the newest
    // page.
    ports_.service->loadComments(
        post->identifier().value_or(0), 0,
        [self, post](std::optional<Comments> page) {
            self->isCommentLoad_ = true;
            self->isLoading_ = false;
            Comments comments = threadOldestFirst(page);
            // A page shorter than the page size means nothing older is left. If the oldest page
            // happens to be full, one more request comes back empty and sets the flag then.
            if (comments.size() < kCommentPageSize)
                self->isLoadLimited_ = true;
            // Replaces the whole list, so older pages loaded before have to be fetched again.
            post->setComments(std::move(comments));
            auto& screen = *self->ports_.screen;
            screen.dismissProgress();
            if (screen.isShown())
                screen.reload();
            if (self->isScrollToBottom_)
                screen.openKeyboard();
        },
        [self](const foundation::Error& error) {
            self->isLoading_ = false;
            self->ports_.screen->showError(error);
        });
}

void PostThread::loadNextComments() {
    // Without at least one comment there is no identifier to continue from.
    if (isLoading_ || !post_ || !post_->comments() || post_->comments()->empty())
        return;
    // The list runs oldest first, so its front is the oldest comment held, and the service is
    // asked for what comes before it.
    const auto last = post_->comments()->front()->identifier().value_or(0);
    isLoading_ = true;
    auto self = shared_from_this();
    auto post = post_;
    ports_.service->loadComments(
        post->identifier().value_or(0), last,
        [self, post](std::optional<Comments> page) {
            self->isLoading_ = false;
            Comments older = threadOldestFirst(page);
            const bool limited = older.size() < kCommentPageSize;
            if (limited)
                self->isLoadLimited_ = true;
            auto& comments = post->comments();
            // The list may have been taken away while the request ran, so an empty one is made for
            // the page.
            if (!comments)
                comments.emplace();
            // With 7, 8, 9 held and 6, 5, 4 answered, `older` is 4, 5, 6 and the list becomes 4 to
            // 9, still oldest first.
            comments->insert(comments->begin(), older.begin(), older.end());
            // The screen learns how many rows came in at the top, which is how far the existing
            // rows have moved down.
            self->ports_.screen->showOlder(older.size(), limited);
        },
        [self](const foundation::Error& error) {
            self->isLoading_ = false;
            self->ports_.screen->showError(error);
        });
}

// Who

bool PostThread::isOwnPost() const {
    // A post without an author, or an author without an identifier, is never taken as the member's
    // own.
    const auto author = post_ && post_->user() ? post_->user()->identifier() : std::nullopt;
    return author && ports_.member->isSelf(Json(*author));
}

bool PostThread::isOwnComment(const Comment& comment) const {
    const auto author = comment.user() ? comment.user()->identifier() : std::nullopt;
    return author && ports_.member->isSelf(Json(*author));
}

// Translates the way this screen was opened into the value for a user's screen opened from here,
// so the origin is carried one step further.
PreviousControllerType PostThread::usersPreviousControllerType() const {
    switch (ports_.screen->previousControllerType()) {
        case PreviousControllerType::Timeline:
            return PreviousControllerType::TimelinePost;
        case PreviousControllerType::PopularTab:
            return PreviousControllerType::PopularTabPost;
        case PreviousControllerType::OwnProfile:
            return PreviousControllerType::OwnPost;
        case PreviousControllerType::UserProfile:
            // A profile opened as a user's may be the member's own, so the post's author decides.
            return isOwnPost() ? PreviousControllerType::OwnPost : PreviousControllerType::UserPost;
        case PreviousControllerType::LatestTab:
            return PreviousControllerType::LatestTabPost;
        default:
            return PreviousControllerType::Other;
    }
}

void PostThread::countSignificantEventIfFromNews() {
    if (isFromNotificationView_)
        ports_.ratingPrompt->significantEvent();
}

void PostThread::closing() {
    countSignificantEventIfFromNews();
    ports_.log->stamp(UsageEvent::PostCloseTapped, {{"root", root()}});
    if (isOwnPost())
        ports_.log->stamp(UsageEvent::OwnPostCloseTapped, Json(nullptr));
}

// Likes

void PostThread::runAsMember(long viewType, std::function<void()> action) {
    // For a member the action runs at once, within this call; otherwise it waits for the sign-up
    // to end.
    if (ports_.member->isMember()) {
        action();
        return;
    }
    // The sign-up comes first; the action runs only for whoever is a member afterwards.
    std::weak_ptr<PostThread> weak = weak_from_this();
    ports_.screen->signUp(viewType, [weak, action = std::move(action)] {
        auto self = weak.lock();
        // Ending the sign-up does not prove membership, so it is checked again. If the thread has
        // gone by then, the action is dropped.
        if (self && self->ports_.member->isMember())
            action();
    });
}

void PostThread::likePost(std::function<void()> toggle) {
    if (!post_)
        return;
    // A member's tap counts on its own, and the like it makes counts again.
    if (ports_.member->isMember())
        countSignificantEventIfFromNews();
    std::weak_ptr<PostThread> weak = weak_from_this();
    runAsMember(kLikeViewType, [weak, toggle = std::move(toggle)] {
        auto self = weak.lock();
        if (!self)
            return;
        // With a post opened from a notification, a member's like thus gives two significant
        // events, and one made after signing up here gives at most one.
        self->countSignificantEventIfFromNews();
        self->ports_.log->stamp(UsageEvent::PostLikeTapped, {{"root", self->root()}});
        toggle();
    });
}

void PostThread::likeComment(long row, std::function<void(bool liked, bool busy)> show) {
    if (ports_.member->isMember())
        countSignificantEventIfFromNews();
    std::weak_ptr<PostThread> weak = weak_from_this();
    runAsMember(kLikeViewType, [weak, row, show = std::move(show)] {
        auto self = weak.lock();
        // The row is looked up when the action runs, not at the tap, because a sign-up can lie
        // between the two. If it no longer names a comment, nothing is changed or sent.
        auto comment = self ? self->commentAt(row) : nullptr;
        if (!comment)
            return;
        self->countSignificantEventIfFromNews();
        // Kept for the failure handler, as the comment is flipped before the request goes out.
        const bool wasLiked = comment->liked();
        comment->setLiked(!wasLiked);
        // `show` is called twice for each like: busy with the expected state now, and not busy
        // with the final state after the answer.
        show(comment->liked(), true);
        self->ports_.log->stamp(UsageEvent::PostCommentLikeTapped, {{"root", self->root()}});
        auto screen = self->ports_.screen;
        self->ports_.service->likeComment(
            comment->liked(), self->post_, comment->identifier().value_or(0),
            [weak, screen, comment, show](bool liked, std::optional<std::int64_t> count) {
                // The comment is held by the callback and gets its final state even if the thread
                // has gone; only the reload depends on the thread.
                comment->setLiked(liked);
                if (count)
                    comment->setLikeCount(count);
                show(liked, false);
                if (weak.lock())
                    screen->reload();
            },
            [weak, screen, comment, wasLiked, show](const foundation::Error& error) {
                // The comment goes back to what the service still holds.
                comment->setLiked(wasLiked);
                show(wasLiked, false);
                if (weak.lock())
                    screen->showError(error);
            });
    });
}

// Menus

void PostThread::postMenuOpened() {
    ports_.log->stamp(UsageEvent::PostMenuOpened, {{"root", root()}});
}

// Index 0 is the tweet, 1 deletes an own post or reports someone else's, and anything else counts
// as cancelling.
void PostThread::postMenuChoice(long index) {
    if (index == 0) {
        ports_.log->stamp(UsageEvent::PostMenuTweetTapped, {{"snsId", "1"}});
        if (post_)
            ports_.screen->tweet();
    } else if (index == 1 && isOwnPost()) {
        confirmPostDelete();
    } else if (index == 1) {
        std::weak_ptr<PostThread> weak = weak_from_this();
        runAsMember(kOtherActionViewType, [weak] {
            if (auto self = weak.lock()) {
                self->ports_.log->stamp(UsageEvent::PostMenuReportTapped, {{"root", self->root()}});
                self->confirmPostReport();
            }
        });
    } else {
        ports_.log->stamp(UsageEvent::PostMenuCancelled, {{"root", root()}});
    }
}

void PostThread::commentMenuOpened(const Comment& comment) {
    const Json ids = {{"com_id", threadNumberOrNull(comment.identifier())},
                      {"photo_id", threadNumberOrNull(post_ ? post_->identifier() : std::nullopt)}};
    // The comment's author is tested first, so a member's own comment under their own post is
    // logged as an own comment.
    ports_.log->stamp(isOwnComment(comment) ? UsageEvent::OwnCommentMenuOpened
                      : isOwnPost()         ? UsageEvent::CommentOnOwnPostMenuOpened
                                            : UsageEvent::OthersCommentMenuOpened,
                      ids);
}

void PostThread::commentMenuChoice(const std::shared_ptr<Comment>& comment, long index,
                                   std::function<void()> reply) {
    const bool ownComment = isOwnComment(*comment);
    // An own comment offers one action, so cancel is 1; another's offers reply (0) and report (1),
    // so cancel is 2. A negative index also cancels.
    const long cancel = ownComment ? 1 : 2;
    if (index == cancel || index < 0) {
        ports_.log->stamp(ownComment    ? UsageEvent::OwnCommentMenuCancelled
                          : isOwnPost() ? UsageEvent::CommentOnOwnPostMenuCancelled
                                        : UsageEvent::OthersCommentMenuCancelled,
                          Json(nullptr));
        return;
    }
    // Deleting has its own confirmation and goes there without the sign-up step that replying and
    // reporting take.
    if (ownComment) {
        confirmCommentDelete(comment);
        return;
    }
    std::weak_ptr<PostThread> weak = weak_from_this();
    runAsMember(kOtherActionViewType, [weak, comment, index, reply = std::move(reply)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (index == 0)
            self->replyTo(comment, reply);
        else
            self->confirmCommentReport(comment);
    });
}

void PostThread::replyTo(const std::shared_ptr<Comment>& comment, std::function<void()> reply) {
    const auto author = post_ ? post_->user() : nullptr;
    const Json replyUser = {
        {"reply_user_id",
         threadNumberOrNull(comment->user() ? comment->user()->identifier() : std::nullopt)}};
    // The first match wins, so at most one of these three events is logged; the general reply
    // event below follows in each case.
    if (author && author->userType() == 2)
        ports_.log->stamp(UsageEvent::CelebrityPostReplyTapped, replyUser);
    else if (ports_.screen->previousActionType() == PreviousActionType::LatestTab)
        ports_.log->stamp(UsageEvent::NewPostsReplyTapped, replyUser);
    else if (ports_.screen->previousControllerType() == PreviousControllerType::OwnProfile)
        ports_.log->stamp(UsageEvent::OwnPostReplyTapped, replyUser);
    ports_.log->stamp(UsageEvent::PostCommentReplyTapped, {{"root", root()}});
    // The reply raises the keyboard on the newest comment; the comment bar takes it.
    keyboardIsOpen_ = true;
    std::weak_ptr<PostThread> weak = weak_from_this();
    // The delay gives the menu time to go before the keyboard is asked for, and the weak pointer
    // lets the request lapse if the thread has gone.
    foundation::dispatch::after(kNoticeDelay, [weak] {
        if (auto self = weak.lock())
            self->ports_.screen->openKeyboard();
    });
    // Without an author there is nobody to address, so `reply` is skipped, but sending is enabled
    // all the same.
    if (comment->user())
        reply();
    ports_.screen->setSendingEnabled(true);
}

// Deleting and reporting

void PostThread::confirmPostDelete() {
    // The deletion keeps the thread until it ends, so the opener always hears of it.
    auto self = shared_from_this();
    ports_.screen->confirm(
        Confirmation::DeletePost,
        [self] {
            auto& screen = *self->ports_.screen;
            screen.showProgress();
            // Read when the deletion is confirmed and then kept by the callback, which hands this
            // same post to the opener.
            auto post = self->post_;
            self->ports_.service->deletePost(
                post->identifier().value_or(0),
                [self, post] {
                    auto screen = self->ports_.screen;
                    screen->dismissProgress();
                    // The delayed call holds the screen itself, so the notice can still be shown
                    // after leave() below.
                    foundation::dispatch::after(
                        kNoticeDelay, [screen] { screen->showNotice(Notice::PostDeleted); });
                    screen->leave();
                    if (self->deleteCompleteHandler_)
                        self->deleteCompleteHandler_(post);
                },
                [self](const foundation::Error& error) {
                    self->ports_.screen->dismissProgress();
                    self->ports_.screen->showError(error);
                });
        },
        nullptr);
}

void PostThread::confirmPostReport() {
    // What the report needs is copied here, so it can be confirmed and sent without reaching back
    // to the thread. A missing identifier is sent as 0.
    const auto identifier = post_ ? post_->identifier().value_or(0) : 0;
    auto service = ports_.service;
    auto screen = ports_.screen;
    auto failed = showingError();
    ports_.screen->confirm(
        Confirmation::ReportPost,
        [service, screen, identifier, failed] {
            screen->showProgress();
            service->reportPost(
                identifier, [screen] { screen->showNotice(Notice::PostReported); }, failed);
        },
        nullptr);
}

void PostThread::confirmCommentDelete(const std::shared_ptr<Comment>& comment) {
    // The cancel handler uses this copy, so cancelling is logged whether or not the thread still
    // exists.
    auto log = ports_.log;
    std::weak_ptr<PostThread> weak = weak_from_this();
    ports_.screen->confirm(
        Confirmation::DeleteComment,
        [weak, comment] {
            auto self = weak.lock();
            if (!self)
                return;
            auto post = self->post_;
            // Logged when the deletion is confirmed, before the service has answered, so it also
            // covers deletions that then fail.
            self->ports_.log->stamp(
                UsageEvent::OwnCommentDeleted,
                {{"com_id", threadNumberOrNull(comment->identifier())},
                 {"photo_id", threadNumberOrNull(post ? post->identifier() : std::nullopt)}});
            self->ports_.screen->showProgress();
            auto screen = self->ports_.screen;
            // One callback serves both outcomes: a null error means the comment was deleted.
            self->ports_.service->deleteComment(
                comment->identifier().value_or(0),
                [weak, screen, comment, post](const foundation::Error* error) {
                    screen->dismissProgress();
                    if (!weak.lock())
                        return;
                    if (error) {
                        screen->showError(*error);
                        return;
                    }
                    auto& comments = post->comments();
                    if (!comments)
                        return;
                    // Looks for the comment object rather than a remembered row, because pages
                    // loaded during the request shift the rows. If it is no longer in the list,
                    // neither the rows nor the count change.
                    const auto found = std::find(comments->begin(), comments->end(), comment);
                    if (found == comments->end())
                        return;
                    // The row has to be worked out before erase, which makes the iterator invalid.
                    const long at = static_cast<long>(found - comments->begin());
                    comments->erase(found);
                    // Keeps the count from falling below 0: 3 becomes 2, while 0 or a missing
                    // count stays as it is.
                    if (post->commentsCount().value_or(0) > 0)
                        post->setCommentsCount(post->commentsCount().value_or(0) - 1);
                    // Comes after the list has changed, so the table finds one row fewer when it
                    // asks for the count.
                    screen->removeCommentRow(at);
                });
        },
        [log] { log->stamp(UsageEvent::OwnCommentMenuCancelled, Json(nullptr)); });
}

void PostThread::confirmCommentReport(const std::shared_ptr<Comment>& comment) {
    // Settled when the menu choice is made, so the report and the cancel handler log the same kind
    // of post even if post_ changes before the answer.
    const bool ownPost = isOwnPost();
    const auto postIdentifier = post_ ? post_->identifier().value_or(0) : 0;
    auto log = ports_.log;
    auto service = ports_.service;
    auto screen = ports_.screen;
    auto failed = showingError();
    std::weak_ptr<PostThread> weak = weak_from_this();
    ports_.screen->confirm(
        Confirmation::ReportComment,
        [weak, log, service, screen, failed, comment, postIdentifier, ownPost] {
            auto self = weak.lock();
            // The origin can be asked for only while the thread exists; a fixed value takes its
            // place otherwise, so the report is still logged and sent.
            log->stamp(UsageEvent::PostCommentReported,
                       {{"root", self ? self->root() : Json("9999")}});
            log->stamp(
                ownPost ? UsageEvent::CommentOnOwnPostReported : UsageEvent::OthersCommentReported,
                {{"com_id", threadNumberOrNull(comment->identifier())},
                 {"photo_id", postIdentifier}});
            screen->showProgress();
            service->reportComment(
                postIdentifier, comment->identifier().value_or(0),
                [screen] { screen->showNotice(Notice::CommentReported); }, failed);
        },
        [log, ownPost] {
            log->stamp(ownPost ? UsageEvent::CommentOnOwnPostMenuCancelled
                               : UsageEvent::OthersCommentMenuCancelled,
                       Json(nullptr));
        });
}

// Sending

void PostThread::sendComment(const std::string& typed, const std::string& wire,
                             const std::string& mentions,
                             const std::vector<std::string>& hashtags) {
    if (!post_ || typed.empty())
        return;
    // Runs before the length check, so the hashtags of a comment that turns out too long are
    // remembered too.
    for (const auto& hashtag : hashtags)
        ports_.hashtags->rememberWritten(hashtag);
    // The sent text and the mentions are checked separately, each in UTF-16 units: exactly
    // kCommentLimit still passes, and a character outside the basic plane, such as many emoji,
    // counts as 2.
    if (foundation::utf16::length(wire) > kCommentLimit ||
        foundation::utf16::length(mentions) > kCommentLimit) {
        ports_.screen->showCommentLimit();
        return;
    }
    auto& screen = *ports_.screen;
    // Blocks a second tap while the comment is on its way.
    screen.setSendingEnabled(false);
    ports_.status->commenting(post_->user() ? post_->user()->identifier() : std::nullopt);
    screen.showProgress();
    // Taken now so that the event carries the origin at the time of sending, not at the time of
    // the answer.
    const Json sentRoot = root();
    std::weak_ptr<PostThread> weak = weak_from_this();
    ports_.service->sendComment(
        wire, mentions, post_, [weak, typed, sentRoot](const foundation::Error* error) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& screen = *self->ports_.screen;
            if (error) {
                screen.showError(*error);
                // Puts back the text as typed, not the `wire` form that was sent, so the member
                // can edit it and try again.
                screen.restoreComment(typed);
                screen.setSendingEnabled(true);
                return;
            }
            auto& log = *self->ports_.log;
            log.stamp(UsageEvent::PostCommentSent, {{"root", sentRoot}});
            const auto& post = self->post_;
            if (post->user() && post->user()->userType() == 2)
                log.stamp(UsageEvent::CelebrityPostCommentSent,
                          {{"reply_photo_id", threadNumberOrNull(post->identifier())}});
            // Has to be set before loadFirstComments, which reads it to decide on the progress
            // display and on opening the keyboard.
            self->isScrollToBottom_ = true;
            // Counted here without waiting for the service's own figure: a missing count becomes
            // 1, and 4 becomes 5.
            post->setCommentsCount(post->commentsCount().value_or(0) + 1);
            if (screen.isShown())
                self->loadFirstComments();
            screen.clearComment();
            // The text has just been emptied, so sending stays off, unlike after an error, where
            // there is text to send again.
            screen.setSendingEnabled(false);
            screen.dismissProgress();
        });
}
