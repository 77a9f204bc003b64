/*
 * Runs the timeline by turning screen events into calls on its ports. Paging goes from scrolled()
 * or refresh() to the paged list, whose loader asks the store for a page; the outcome comes back
 * through the ticket and ends in pageLoaded() or pageFailed(). posts_ shares the store's list and
 * is read again after loads, removals and clearing. start() creates the paged list, so until it
 * has run refresh() only stamps the log and loadNext() does nothing. Callbacks that need the flow
 * hold it weakly.
 */
#include "app/timeline/TimelineFlow.h"

#include <algorithm>
#include <utility>

#include "app/service/MemberSession.h"
#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVPagedList.h"
#include "app/support/ConfigurationPort.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Text.h"

namespace {

Json homeNumberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Gives null when the post has no author or the author has no identifier, so a usage stamp keeps
// its "user_id" key either way.
Json homeAuthorOf(const Post& post) {
    return homeNumberOrNull(post.user() ? post.user()->identifier() : std::nullopt);
}

// The photo of a post that rows show, when it has one.
std::optional<std::string> homeShownPhotoURL(const Post& post) {
    // Rows show the second entry, index 1. The size is tested before the index is used, and a
    // missing or empty entry counts as no photo.
    const auto& photos = post.photos();
    if (!photos || photos->size() < 2 || !(*photos)[1] || (*photos)[1]->empty())
        return std::nullopt;
    return (*photos)[1];
}

}  // namespace

// Begins with an empty list of its own, so posts() and postAt() can dereference posts_ before
// start() has read the store's list.
TimelineFlow::TimelineFlow(Ports ports)
    : ports_(std::move(ports)), posts_(std::make_shared<Posts>()) {}

TimelineFlow::~TimelineFlow() {
    // Removal goes by raw pointer because shared_from_this() no longer works during destruction.
    if (observing_)
        ports_.observed->remove(this);
}

void TimelineFlow::start() {
    if (observing_)
        return;
    posts_ = ports_.store->posts();
    makePagedList();
    // shared_from_this() throws unless a shared pointer already owns the flow, so this can't move
    // into the constructor. makePagedList() depends on the same, since a weak pointer taken too
    // early would stay empty.
    ports_.observed->add(shared_from_this());
    observing_ = true;
}

// A missing, negative or too large row gives null, so callers pass on the row they were given and
// test the result. With 10 posts, row 9 is the last that has one.
std::shared_ptr<Post> TimelineFlow::postAt(std::optional<long> row) const {
    if (!row || *row < 0 || *row >= static_cast<long>(posts_->size()))
        return nullptr;
    return (*posts_)[static_cast<std::size_t>(*row)];
}

bool TimelineFlow::isLoading() const {
    return pagedList_ && pagedList_->isLoading();
}

bool TimelineFlow::isLoadLimited() const {
    return pagedList_ && pagedList_->isLastPage();
}

std::string TimelineFlow::bannerUnit() const {
    return ports_.configuration->string(kBannerUnitKey, kDefaultBannerUnit);
}

// An author without an identifier counts as someone else, so the menu offers the report rather
// than the deletion.
bool TimelineFlow::isOwnPost(const Post& post) const {
    const auto author = post.user() ? post.user()->identifier() : std::nullopt;
    return author && ports_.member->isSelf(Json(*author));
}

// Showing

void TimelineFlow::appearing(bool ignoreReload) {
    auto& screen = *ports_.screen;
    if (!ports_.member->isMember()) {
        screen.pushReadOnly();
        return;
    }
    screen.placeNavigationBar();
    // Asking clears the mark, so this stays behind the member check: a read-only visit returns
    // earlier and leaves the mark set.
    if (ports_.device->takeAfterShooting())
        screen.scrollToTop();
    // The end of the list is judged again from its length alone: 9 posts mark the last page, 10
    // leave more to ask for.
    if (pagedList_)
        pagedList_->setIsLastPage(static_cast<long>(posts_->size()) < kPageSize);
    if (ignoreReload) {
        screen.reloadTable(false);
        return;
    }
    // Someone who scrolled far down keeps the place and the list.
    if (!(screen.scrolledOffset() >= kKeepPlaceOffset && !posts_->empty()))
        refresh();
}

void TimelineFlow::appeared() {
    if (ports_.member->isMember())
        ports_.log->stamp(UsageEvent::TimelineShown, Json(nullptr));
}

// Loading

void TimelineFlow::makePagedList() {
    // The flow owns the paged list and these callbacks point back at the flow, so a strong capture
    // would form a cycle and keep both alive.
    std::weak_ptr<TimelineFlow> weak = weak_from_this();
    pagedList_ = LRVPagedList::create(
        {}, [weak](LRVPagedList::Page page, const LRVPagedList::Ticket& ticket) {
            auto self = weak.lock();
            if (!self)
                return;
            auto store = self->ports_.store;
            const bool first = page == LRVPagedList::Page::First;
            // A further page is appended to the same list, so the length before the request is
            // needed to tell how much arrived.
            const auto before = static_cast<long>(store->posts()->size());
            const std::int64_t last =
                first || self->posts_->empty() ? 0 : self->posts_->back()->identifier().value_or(0);
            // ticket.current() is asked when the answer arrives, so a page whose ticket has been
            // overtaken doesn't change the list.
            store->load(
                last,
                [store, ticket, first, before] {
                    const auto count = static_cast<long>(store->posts()->size());
                    // A full page means there may be more. The first page is judged by the whole
                    // length, a further one by growth: from 10 to 20 is full, from 10 to 17 is
                    // not.
                    ticket.answer(first ? count >= kPageSize : count - before >= kPageSize);
                },
                [ticket](const foundation::Error& error) { ticket.fail(error); },
                [ticket] { return ticket.current(); });
        });
    pagedList_->setHandlers({[weak](LRVPagedList::Page) {
                                 if (auto self = weak.lock())
                                     self->pageLoaded();
                             },
                             [weak](LRVPagedList::Page, const foundation::Error& error) {
                                 if (auto self = weak.lock())
                                     self->pageFailed(error);
                             }});
}

void TimelineFlow::pageLoaded() {
    posts_ = ports_.store->posts();
    // The table gets its new rows before loadingFinished(), where the screen looks whether to load
    // more.
    ports_.screen->reloadTable(true);
    ports_.screen->loadingFinished();
}

void TimelineFlow::pageFailed(const foundation::Error& error) {
    ports_.screen->showError(error);
    // The flag covers just the loadingFinished() call, which may come back into scrolled() before
    // it returns. Setting it any later would let the failed page be asked for again at once.
    holdsFailedPage_ = true;
    ports_.screen->loadingFinished();
    holdsFailedPage_ = false;
}

void TimelineFlow::refresh() {
    ports_.log->stamp(UsageEvent::TimelineRefreshed, Json(nullptr));
    if (pagedList_)
        pagedList_->refresh();
}

void TimelineFlow::loadNext() {
    // These tests come before the stamp, so a refused load leaves nothing in the log. An empty
    // list has no last post to continue from and is left to refresh().
    if (posts_->empty() || !pagedList_ || !pagedList_->canLoadNextPage())
        return;
    const auto count = static_cast<long>(posts_->size());
    // Counts the tens of posts already held, rounded up: 10 posts give 1 + 9/10 = 1, 11 give 1 +
    // 10/10 = 2 and 25 give 1 + 24/10 = 3.
    ports_.log->stamp(UsageEvent::TimelineMoreLoaded,
                      {{"more_count", 1 + (std::max(count, 1L) - 1) / 10}});
    pagedList_->loadNextPage();
}

void TimelineFlow::scrolled(bool nearBottom) {
    if (nearBottom && !posts_->empty() && !isLoadLimited() && !holdsFailedPage_)
        loadNext();
}

void TimelineFlow::prefetchFrom(long section, long row) {
    // The banner's row comes first, then the posts; a walk from the banner takes it as a step.
    long at = section == 0 ? -1 : row;
    std::vector<std::string> urls;
    // From the banner `at` runs from -1 to 9, which covers ten posts; from row 5 it runs from 5 to
    // 15, which covers eleven. A post without a shown photo uses up a step too.
    for (std::size_t step = 0; step < kPrefetchWalk; ++step, ++at) {
        if (at < 0)
            continue;
        if (at >= static_cast<long>(posts_->size()))
            break;
        if (auto url = homeShownPhotoURL(*(*posts_)[static_cast<std::size_t>(at)]))
            urls.push_back(*url);
    }
    if (!urls.empty())
        ports_.device->prefetch(std::move(urls));
}

// Taps

std::shared_ptr<Post> TimelineFlow::likeTapped(std::optional<long> row) {
    auto post = postAt(row);
    if (post)
        ports_.log->stamp(
            UsageEvent::TimelineLikeTapped,
            {{"user_id", homeAuthorOf(*post)}, {"photo_id", homeNumberOrNull(post->identifier())}});
    return post;
}

void TimelineFlow::menuTapped(std::optional<long> row) {
    auto post = postAt(row);
    if (!post)
        return;
    ports_.log->stamp(UsageEvent::TimelinePostMenuOpened, Json(nullptr));
    menuPost_ = post;
    ports_.screen->showMenu(isOwnPost(*post));
}

void TimelineFlow::menuChoice(long index) {
    // Taking the post out before acting makes each menu count once: a further choice finds no post
    // and stamps nothing.
    auto post = std::move(menuPost_);
    menuPost_.reset();
    if (!post)
        return;
    if (index == 1) {
        // Ownership is asked again at the moment of the choice, not carried over from when the
        // menu was shown.
        if (isOwnPost(*post)) {
            confirmDelete(post);
        } else {
            ports_.log->stamp(UsageEvent::TimelinePostMenuReportTapped, Json(nullptr));
            confirmReport(post);
        }
        return;
    }
    if (index == 0) {
        ports_.log->stamp(UsageEvent::TimelinePostMenuTweetTapped, Json(nullptr));
        // The callback holds only these two values and the log, so the tweet's outcome is stamped
        // even when the flow has gone.
        const Json author = homeAuthorOf(*post);
        const Json photo = homeNumberOrNull(post->identifier());
        auto log = ports_.log;
        ports_.screen->tweet(post, [log, author, photo](bool sent) {
            if (sent)
                log->stamp(UsageEvent::TimelinePostMenuTweetSent,
                           {{"photo_id", photo}, {"user_id", author}});
            else
                log->stamp(UsageEvent::TimelinePostMenuTweetNotSent, Json(nullptr));
        });
        return;
    }
    // An index other than 0 and 1 counts as cancelling.
    ports_.log->stamp(UsageEvent::TimelinePostMenuCancelled, Json(nullptr));
}

void TimelineFlow::confirmDelete(const std::shared_ptr<Post>& post) {
    std::weak_ptr<TimelineFlow> weak = weak_from_this();
    auto screen = ports_.screen;
    auto service = ports_.service;
    // Screen, service and post are held strongly and the flow weakly. A deletion under way
    // therefore still ends with its notice or error once the flow has gone, and only the list
    // update is skipped.
    screen->confirm(PostThread::Confirmation::DeletePost, [weak, screen, service, post] {
        screen->showProgress();
        service->deletePost(
            post->identifier().value_or(0),
            [weak, screen, post] {
                screen->showNotice(PostThread::Notice::PostDeleted);
                // The post leaves the list only after the deletion has succeeded; a failure keeps
                // its row.
                if (auto self = weak.lock())
                    self->removePost(post);
            },
            [screen](const foundation::Error& error) {
                screen->dismissProgress();
                screen->showError(error);
            });
    });
}

void TimelineFlow::confirmReport(const std::shared_ptr<Post>& post) {
    // No pointer to the flow is needed here, because a reported post stays in the list.
    auto screen = ports_.screen;
    auto service = ports_.service;
    auto log = ports_.log;
    screen->confirm(PostThread::Confirmation::ReportPost, [screen, service, log, post] {
        // Stamped on confirmation, before the service answers, so a report that then fails is
        // logged too.
        log->stamp(UsageEvent::TimelinePostReported, {{"user_id", homeAuthorOf(*post)}});
        screen->showProgress();
        service->reportPost(
            post->identifier().value_or(0),
            [screen] { screen->showNotice(PostThread::Notice::PostReported); },
            [screen](const foundation::Error& error) {
                screen->dismissProgress();
                screen->showError(error);
            });
    });
}

void TimelineFlow::removePost(const std::shared_ptr<Post>& post) {
    // The store drops the post first, so that the list read next and the table drawn from it no
    // longer hold it.
    ports_.store->remove(post);
    posts_ = ports_.store->posts();
    ports_.screen->reloadTable(true);
}

void TimelineFlow::linkTapped(const std::string& url) {
    // This test comes first, so a link starting with "id" never opens as a web page. For "id42"
    // the part looked at is "42".
    if (foundation::text::hasPrefix(url, "id")) {
        // A link without a number opens nothing.
        if (auto identifier = MentionDisplayText::memberIdentifierOfLink(url.substr(2)))
            ports_.screen->openProfile(*identifier);
        return;
    }
    // Decoding lets an escaped mark be recognised: "%23cats" becomes "#cats" and opens the
    // hashtag. A link that can't be decoded is used as it came.
    const std::string decoded = foundation::percentEncoding::decoded(url).value_or(url);
    if (foundation::text::hasPrefix(decoded, "#") || foundation::text::hasPrefix(decoded, "＃")) {
        ports_.screen->openHashtag(decoded);
        return;
    }
    // The web page gets the link undecoded, since its escapes can be part of the address.
    ports_.screen->openWebPage(url);
}

// Segues

TimelineFlow::HandOver TimelineFlow::handOver(const std::string& segue, std::optional<long> row,
                                              std::optional<std::int64_t> number,
                                              bool fromCommentButton) {
    auto post = postAt(row);
    const std::int64_t identifier = number.value_or(0);
    if (segue == kProfileSegue) {
        if (!post)
            return {};
        ports_.log->stamp(UsageEvent::TimelineProfileTapped, {{"user_id", homeAuthorOf(*post)}});
        return ProfileHandOver{.user = post->user(),
                               .transNavi = true,
                               .previousControllerType = PreviousControllerType::Timeline};
    }
    if (segue == kMentionProfileSegue || segue == kDirectUserSegue) {
        // These segues bring a number instead of a row, so the user handed over is built from the
        // identifier alone.
        ProfileHandOver profile{.user = User::initWithDictionary(Json{{"identifier", identifier}}),
                                .transNavi = true,
                                .previousControllerType = PreviousControllerType::Timeline};
        if (segue == kDirectUserSegue) {
            profile.previousControllerType = PreviousControllerType::DirectOpen;
            profile.selectedTabType = 1;
        }
        return profile;
    }
    if (segue == kPostDetailSegue)
        return postDetail(post, fromCommentButton);
    if (segue == kLikeListSegue) {
        if (post)
            ports_.log->stamp(UsageEvent::TimelineLikersTapped, {{"user_id", homeAuthorOf(*post)}});
        // Unlike the profile segue, this one hands over a list even without a post, with
        // identifier 0 and nothing stamped.
        return UsersHandOver{.type = UsersHandOver::kTypeLikes,
                             .identifier = post ? post->identifier().value_or(0) : 0,
                             .previousControllerType = PreviousControllerType::Timeline};
    }
    if (segue == kDirectPostSegue)
        return PostHandOver{.identifier = identifier,
                            .previousControllerType = PreviousControllerType::DirectOpen};
    if (segue == kDirectLikeListSegue)
        return UsersHandOver{.type = UsersHandOver::kTypeLikes,
                             .identifier = identifier,
                             .previousControllerType = PreviousControllerType::DirectOpen};
    return {};
}

PostHandOver TimelineFlow::postDetail(const std::shared_ptr<Post>& post, bool fromCommentButton) {
    PostHandOver handOver;
    if (post) {
        std::weak_ptr<TimelineFlow> weak = weak_from_this();
        // The handler may be called after the flow has gone, so it holds the flow weakly and then
        // does nothing.
        handOver.deleteCompleteHandler = [weak](const std::shared_ptr<Post>& deleted) {
            if (auto self = weak.lock())
                self->removePost(deleted);
        };
        handOver.post = post;
        // With a post, a tap on its picture is the one case that doesn't ask for scrolling to the
        // bottom.
        handOver.isScrollToBottom = !isPressedImageViewBtn_;
    }
    // The comment button outranks a picture tap, and a picture tap outranks the plain row. Only
    // the first and the last are stamped here.
    if (fromCommentButton) {
        ports_.log->stamp(UsageEvent::TimelineCommentTapped, Json(nullptr));
        handOver.previousActionType = PreviousActionType::CommentButton;
        handOver.keyboardIsOpen = true;
    } else if (isPressedImageViewBtn_) {
        handOver.previousActionType = PreviousActionType::Picture;
    } else {
        if (post)
            ports_.log->stamp(UsageEvent::TimelineCommentsOpened,
                              {{"user_id", homeAuthorOf(*post)}});
        handOver.previousActionType = PreviousActionType::Post;
    }
    // A picture tap counts for one hand-over. Left set, it would make a later tap on the row look
    // like a picture tap; cleared earlier, the tests above would miss it.
    isPressedImageViewBtn_ = false;
    return handOver;
}

// Observed

void TimelineFlow::signedInMemberDidChange(const MemberSession& session) {
    refresh();
    if (!session.isMember())
        ports_.screen->leaveToReadOnly();
}

void TimelineFlow::commonDataManagerDidClearAllData(CommonDataManager&) {
    // posts_ may still point at the list read before the clearing, so the store's list is taken
    // again before the table is drawn.
    posts_ = ports_.store->posts();
    ports_.screen->reloadTable(true);
}
