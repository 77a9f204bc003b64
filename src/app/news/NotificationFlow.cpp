/*
 * Runs the two news lists behind a screen that it holds weakly, so each use of the screen first
 * checks that it still exists. A refresh goes through a paged list to the news manager; the answer
 * carries no data, so the list is then read from the manager and the screen gets a ListUpdate. A
 * tap is resolved against the shown list, stamped and turned into a Destination. A push is stored
 * first and carried out once, shortly after the screen has appeared. start has to run before
 * anything that refreshes, because it creates the paged lists.
 */
#include "app/news/NotificationFlow.h"

#include <charconv>

#include "app/news/NewsPorts.h"
#include "app/news/Notification.h"
#include "app/news/NotificationStamps.h"
#include "app/news/NotificationUser.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/SignedInMember.h"
#include "app/social/LRVPagedList.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace {

// One lasting empty list, so that the accessors can return a reference even before a manager has
// given a list.
const NotificationFlow::Notifications& noNews() {
    static const NotificationFlow::Notifications none;
    return none;
}

// The action codes whose rows follow a change in the member relation; other rows are left alone
// when it changes.
bool isFollowRow(std::int64_t action) {
    return action == 0 || action == 4 || action == 5 || action == 7;
}

using Kind = NotificationFlow::Destination::Kind;

// The text links that open a member or a user list, by their first component.
struct LinkRoute {
    const char* kind;
    Kind opens;
};
constexpr LinkRoute kLinkRoutes[] = {{"user", Kind::Profile},
                                     {"postLike", Kind::Likes},
                                     {"postComment", Kind::Comments},
                                     {"postCommentLike", Kind::CommentLikes}};

}  // namespace

// Observers are not added here: shared_from_this works only once a shared_ptr owns the object, so
// that is left to start.
NotificationFlow::NotificationFlow(const NewsPorts& ports)
    : news_(ports.news),
      relations_(ports.relations),
      wallpapers_(ports.wallpapers),
      member_(ports.member),
      overlay_(ports.overlay),
      badges_(ports.badges),
      log_(ports.log),
      questionnaire_(ports.questionnaire),
      stamps_(std::make_unique<NotificationStamps>(ports.log)) {}

// Removal goes by plain address, because no shared_ptr to this object can be made any more during
// destruction.
NotificationFlow::~NotificationFlow() {
    if (member_)
        member_->removeObserver(this);
    if (news_)
        news_->removeObserver(this);
    if (relations_)
        relations_->removeObserver(this);
}

// The flow must already be owned by a shared_ptr here, or shared_from_this throws.
void NotificationFlow::start(std::weak_ptr<Screen> screen) {
    screen_ = std::move(screen);
    selectedIndex_ = kOwnNews;
    member_->addObserver(shared_from_this());
    news_->addObserver(shared_from_this());
    relations_->addObserver(shared_from_this());
    makePagedLists();
}

// The whole text has to be the number. "42" gives 42 and "-5" gives -5, while "", "42a", "+42" and
// a value beyond 64 bits give none. Callers check the sign themselves.
std::optional<std::int64_t> NotificationFlow::linkNumber(const std::string& text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Lists

const NotificationFlow::Notifications& NotificationFlow::notifications() const {
    return notifications_ ? *notifications_ : noNews();
}

const NotificationFlow::Notifications& NotificationFlow::followNotifications() const {
    return followNotifications_ ? *followNotifications_ : noNews();
}

// The index has to be one of the two segment constants: here anything but kOwnNews means the
// following news, while refresh takes anything but kFollowingNews as the own news.
const NotificationFlow::Notifications& NotificationFlow::currentList() const {
    return selectedIndex_ == kOwnNews ? notifications() : followNotifications();
}

std::shared_ptr<Notification> NotificationFlow::itemAt(long row) const {
    const auto& list = currentList();
    // The negative check comes first because the cast below would turn -1 into a huge index.
    if (row < 0 || row >= static_cast<long>(list.size()))
        return nullptr;
    return list[static_cast<std::size_t>(row)];
}

// The null checks make this false before start has created the lists.
bool NotificationFlow::isLoading() const {
    return (ownNews_ && ownNews_->isLoading()) || (followingNews_ && followingNews_->isLoading());
}

bool NotificationFlow::isROMUser() const {
    return !member_->isMember();
}

// The flow owns both lists, so their callbacks hold it weakly; a strong reference stored in them
// would be a cycle and neither would be freed. The strong one taken for a running load ends with
// that load's handlers.
void NotificationFlow::makePagedLists() {
    const LRVPagedList::Rules whole{false, LRVPagedList::RefreshWhileLoading::Supersede};
    std::weak_ptr<NotificationFlow> weak = weak_from_this();
    for (long segment : {kOwnNews, kFollowingNews}) {
        auto list = LRVPagedList::create(
            whole, [weak, segment](LRVPagedList::Page, const LRVPagedList::Ticket& ticket) {
                auto self = weak.lock();
                if (!self)
                    return;
                // The answer keeps the flow until it arrives.
                self->news_->load(
                    segment, [ticket, self] { ticket.answer(false); },
                    [ticket](const foundation::Error& error) { ticket.fail(error); });
            });
        list->setHandlers({[weak, segment](LRVPagedList::Page) {
                               if (auto self = weak.lock())
                                   self->listLoaded(segment);
                           },
                           // Either list's failure shows the error and ends the pull.
                           [weak](LRVPagedList::Page, const foundation::Error& error) {
                               if (auto self = weak.lock())
                                   self->listFailed(error);
                           }});
        (segment == kOwnNews ? ownNews_ : followingNews_) = list;
    }
}

void NotificationFlow::listLoaded(long segment) {
    ListUpdate update;
    update.endRefresh = true;
    // An answer for the hidden segment updates the stored list without redrawing rows. If the own
    // news arrives while the following news is shown, the rows stay as they are but the badges are
    // still cleared.
    update.reloadRows = selectedIndex_ == segment;
    if (segment == kOwnNews) {
        notifications_ = news_->managedNews(kOwnNews);
        // The member has seen the own news: no count waits on the tab or the icon.
        update.clearTabBadge = true;
        badges_->clearApplicationBadge();
    } else {
        followNotifications_ = news_->managedNews(kFollowingNews);
    }
    // The local variable hides the method of the same name, hence the explicit this.
    if (auto screen = this->screen())
        screen->updateList(update);
}

// The lists keep their last content. Without a screen the error is not shown at all.
void NotificationFlow::listFailed(const foundation::Error& error) {
    auto screen = this->screen();
    if (!screen)
        return;
    overlay_->showError(error);
    ListUpdate update;
    update.endRefresh = true;
    screen->updateList(update);
}

// Takes what the managers hold now and sends no request, so it leaves a running pull alone by not
// setting endRefresh.
void NotificationFlow::reloadDataManagers() {
    notifications_ = news_->managedNews(kOwnNews);
    followNotifications_ = news_->managedNews(kFollowingNews);
    if (auto screen = this->screen()) {
        ListUpdate update;
        update.reloadRows = true;
        screen->updateList(update);
    }
}

void NotificationFlow::reloadTableViewDataSource() {
    log_->stamp(UsageEvent::NewsRefreshed, Json(nullptr));
    ownNews_->refresh();
}

void NotificationFlow::reloadTableViewDataSourceWithFollow() {
    followingNews_->refresh();
}

void NotificationFlow::refresh() {
    if (selectedIndex_ != kFollowingNews)
        reloadTableViewDataSource();
    else
        reloadTableViewDataSourceWithFollow();
}

// Calling this with the index already selected is allowed and loads that segment again;
// viewWillAppear relies on it.
void NotificationFlow::selectSegment(long index) {
    selectedIndex_ = index;
    auto screen = this->screen();
    if (screen)
        screen->showSegment(index);
    refresh();
    // Shows the chosen segment from what is already held, without waiting for the request; the
    // answer redraws it through listLoaded.
    if ((screen = this->screen())) {
        ListUpdate update;
        update.reloadRows = true;
        update.scrollToTop = true;
        screen->updateList(update);
    }
}

// Appearance

bool NotificationFlow::viewWillAppear(bool ignoreReload) {
    if (isROMUser())
        return false;
    reloadDataManagers();
    // A waiting push turns the screen to the own news. This comes before the load below, so that
    // the segment loaded is the one shown.
    if (pushHandlingStr_) {
        selectedIndex_ = kOwnNews;
        if (auto screen = this->screen())
            screen->showSegment(kOwnNews);
    }
    if (!ignoreReload)
        selectSegment(selectedIndex_);
    return true;
}

void NotificationFlow::viewDidAppear() {
    if (isROMUser())
        return;
    // The pending action is cleared when it runs, not here. If the screen appears again within the
    // half second, a second timer starts; it finds nothing pending and just dismisses the progress
    // overlay.
    if (pushHandlingStr_) {
        overlay_->showProgress(WindowOverlay::Mask::None);
        // The action runs even when the member has left the screen meanwhile.
        auto self = shared_from_this();
        foundation::dispatch::after(kPushDelay, [self] { self->performPushHandling(); });
    }
    showQuestionnaireIfNeeded();
    log_->stamp(UsageEvent::NewsShown, Json(nullptr));
}

void NotificationFlow::showQuestionnaireIfNeeded() {
    const Questionnaire::Facts facts = questionnaire_->facts();
    // The language code must be exactly "ja"; a longer form such as "ja-JP" does not pass.
    if (!facts.visible || !facts.member || facts.languageCode != "ja" || facts.celebrity)
        return;
    questionnaire_->invite(facts.message, facts.url);
    // Recorded straight after the invitation, whatever the member answers.
    questionnaire_->shown();
}

// Taps

void NotificationFlow::open(const Destination& destination) {
    if (auto screen = this->screen())
        screen->open(destination);
}

void NotificationFlow::pressUser(long row) {
    auto item = itemAt(row);
    if (!item)
        return;
    // The stamp goes out before the screen opens anything, while selectedIndex_ still names the
    // list that was tapped.
    stamps_->userTap(*item, selectedIndex_);
    const auto user = item->user();
    // A missing user or identifier still opens a profile destination, with identifier 0.
    open({Kind::Profile, user ? user->identifier().value_or(0) : 0});
}

void NotificationFlow::pressTargetPost(long row) {
    auto item = itemAt(row);
    // An item without posts has nothing to open.
    if (!item || !item->firstTargetPost())
        return;
    stamps_->postTap(*item, selectedIndex_);
    // Action 8 leads to the popular tab instead of its post, yet it too needs a first post to get
    // past the check above.
    if (item->action() == 8) {
        open({Kind::PopularTab, 0, true});
        return;
    }
    open({Kind::Post, item->firstTargetPost()->identifier().value_or(0)});
}

void NotificationFlow::pressPostButton(long row, long index) {
    auto item = itemAt(row);
    // The index counts within the row's own posts and is checked before the cast; an absent list,
    // or an empty entry in it, opens nothing.
    if (!item || !item->targetPosts() || index < 0 ||
        index >= static_cast<long>(item->targetPosts()->size()))
        return;
    const auto& post = (*item->targetPosts())[static_cast<std::size_t>(index)];
    if (!post)
        return;
    stamps_->postButtonTap(*item, *post, selectedIndex_);
    open({Kind::Post, post->identifier().value_or(0)});
}

// Two link formats arrive here. "celeb_12_3" is split at the underscores and opens wallpaper group
// 12, without looking at the row. Others are split at the colons, so "user:42" opens the profile
// of member 42, while "user:0" or "user:abc" opens nothing.
void NotificationFlow::followLink(long row, const std::string& url) {
    if (foundation::text::hasPrefix(url, "celeb")) {
        const auto parts = foundation::text::split(url, "_");
        // All three parts must be there, although only the middle one is used: "celeb_12" is
        // ignored. Either way a link with this prefix ends here and does not reach the routes
        // below.
        if (parts.size() >= 3) {
            const auto group = linkNumber(parts[1]);
            if (group && *group >= 1)
                openWallpaper(*group, true);
        }
        return;
    }
    const auto k = foundation::text::split(url, ":");
    auto item = itemAt(row);
    if (!item || k.empty())
        return;
    // Sent before the routes are searched, so a link of an unknown kind or with an unusable
    // identifier is stamped too.
    stamps_->linkTap(*item, k, selectedIndex_);
    for (const auto& route : kLinkRoutes) {
        if (k[0] != route.kind)
            continue;
        // A link that names no positive identifier opens nothing.
        const auto identifier = k.size() > 1 ? linkNumber(k[1]) : std::nullopt;
        if (identifier && *identifier >= 1)
            open({route.opens, *identifier});
    }
}

void NotificationFlow::openWallpaper(std::int64_t group, bool stamped) {
    overlay_->showProgress(WindowOverlay::Mask::None);
    std::weak_ptr<NotificationFlow> weak = weak_from_this();
    // The handlers hold the overlay itself, so the progress is taken away even when the flow has
    // gone before the fetch ends.
    auto overlay = overlay_;
    wallpapers_->fetch(
        [weak, overlay, group, stamped] {
            overlay->dismiss();
            auto self = weak.lock();
            auto screen = self ? self->screen() : nullptr;
            if (!screen)
                return;
            // The order of the two conditions matters: open has to run for a push as well, where
            // stamped is false. The stamp needs both a tap and a screen that reports success.
            if (screen->open({Kind::Wallpapers, group}) && stamped)
                self->log_->stamp(UsageEvent::NewsCelebrityTapped,
                                  Json{{"news_paper_celeb_id", std::to_string(group)}});
        },
        [overlay](const foundation::Error& error) { overlay->showError(error); });
}

// Follow

void NotificationFlow::pressFollowButton(long row, const std::shared_ptr<FollowButton>& button) {
    auto item = itemAt(row);
    if (!item || !item->user() || !button)
        return;
    auto user = item->user();
    // The new state is shown at once and the request follows. A user not yet followed gets 1 and a
    // button showing "followed"; if the request fails, the value goes back to 0 and the button
    // with it. The button stays disabled until either handler runs, so a second tap cannot start
    // an opposite request meanwhile.
    const bool follow = !user->isFollowed();
    user->setFollow(follow ? 1 : 0);
    button->setEnabled(false);
    button->show(follow);
    // Unfollowing sends no stamp.
    if (follow)
        stamps_->followTap(*item);
    // Held strongly so that a failure arriving after the screen has closed still undoes the change
    // and saves the archive.
    auto self = shared_from_this();
    relations_->sendFollow(
        follow, *user, [button](bool, std::int64_t) { button->setEnabled(true); },
        [self, user, button, follow](const foundation::Error& error) {
            user->setFollow(follow ? 0 : 1);
            button->show(!follow);
            button->setEnabled(true);
            self->news_->saveArchive();
            self->overlay_->showError(error);
        });
}

void NotificationFlow::memberRelationDidChange(const MemberRelation& relation) {
    bool changed = false;
    auto screen = this->screen();
    for (const auto* list : {notifications_.get(), followNotifications_.get()}) {
        if (!list)
            continue;
        // Compared by address, as currentList returns a reference to one of these same lists. Row
        // numbers mean something to the screen only for the shown list; in the other one just the
        // stored state changes.
        const bool shown = list == &currentList();
        for (std::size_t row = 0; row < list->size(); ++row) {
            const auto& item = (*list)[row];
            if (!item || !isFollowRow(item->action().value_or(-1)) || !item->user() ||
                item->user()->identifier() != relation.identifier)
                continue;
            item->user()->setFollow(relation.follow ? 1 : 0);
            changed = true;
            if (shown && screen)
                screen->showFollowAt(static_cast<long>(row), relation.follow);
        }
    }
    // One save covers all changed rows, and none is made when no row matched.
    if (changed)
        news_->saveArchive();
}

// Pending push action

void NotificationFlow::pushHandling(const std::string& type,
                                    std::optional<std::int64_t> identifier) {
    // There is a single slot: a push that comes before the last one was carried out replaces it.
    pushHandlingStr_ = type;
    pushParam_identifier_ = identifier;
}

void NotificationFlow::pushHandling(const std::string& type,
                                    std::optional<std::int64_t> postIdentifier,
                                    std::optional<std::int64_t> commentIdentifier) {
    pushHandlingStr_ = type;
    pushParam_identifier_ = postIdentifier;
    pushParam_identifier2_ = commentIdentifier;
}

void NotificationFlow::performPushHandling() {
    // The kind is copied and cleared before anything opens, so the action cannot run twice. With
    // nothing pending the kind is empty, no branch matches and the overlay is dismissed.
    const std::string kind = pushHandlingStr_.value_or("");
    pushHandlingStr_.reset();
    bool overlayStays = false;
    if (kind == "user") {
        const auto identifier = pushParam_identifier_.value_or(0);
        pushParam_identifier_.reset();
        open({Kind::Profile, identifier});
    } else if (kind == "popular") {
        open({Kind::PopularTab, 0, false});
    } else if (kind == "post" || kind == "comment") {
        const auto identifier = pushParam_identifier_.value_or(0);
        pushParam_identifier_.reset();
        open({Kind::Post, identifier});
    } else if (kind == "wallpaper") {
        const auto group = pushParam_identifier_.value_or(0);
        if (group >= 1) {
            pushParam_identifier_.reset();
            // The fetch still needs the progress overlay and its own handlers replace it, so the
            // dismissal at the end must be skipped. A group below 1 starts no fetch and falls
            // through to that dismissal.
            overlayStays = true;
            openWallpaper(group, false);
        }
    }
    if (!overlayStays)
        overlay_->dismiss();
}

// Observers

void NotificationFlow::signedInMemberDidChange(const MemberSession&) {
    // The own news is requested after any account change, also when nobody is signed in as a
    // member; in that case the screen then goes back to the root.
    reloadTableViewDataSource();
    if (isROMUser()) {
        if (auto screen = this->screen())
            screen->popToRoot();
    }
}

// Rereading drops the flow's own references to the old lists, which would otherwise stay on screen
// after the managers were cleared.
void NotificationFlow::commonDataManagerDidClearAllData(CommonDataManager&) {
    reloadDataManagers();
}
