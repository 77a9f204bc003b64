/*
 * Decides what the three inner tabs show and do without touching a widget: it keeps the selected
 * tab, its own copies of the lists and the last outcome of the two tabs that load, and tells the
 * screen port what to draw. A tab switch refills the chosen tab from its port and asks for a first
 * page when an official or popular list comes back empty. An answer marks its tab and renews the
 * copy before the table reloads, because the rows read both. A tap stores its post or user before
 * asking for the segue, and the screen takes it back while preparing that segue.
 */
#include "app/timeline/PublicFlow.h"

#include <algorithm>
#include <random>
#include <utility>

#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/timeline/RatingPrompt.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"

namespace {

// Usage stamps at the start and end of a switch to each inner tab.
constexpr UsageEvent kTabStartStamps[] = {
    UsageEvent::CelebritiesTabTapped, UsageEvent::PopularTabTapped, UsageEvent::HashtagSearchShown};
// Both arrays are indexed by the tab number, so their order must follow kOfficialTab 0,
// kPopularTab 1 and kLatestTab 2; another tab needs an entry in each.
constexpr UsageEvent kTabEndStamps[] = {UsageEvent::CelebritiesShown, UsageEvent::PopularShown,
                                        UsageEvent::NewPostsShown};

// A member's or post's identifier as the stamps carry it: the number, or null.
Json identifierJson(const std::optional<std::int64_t>& identifier) {
    return identifier ? Json(*identifier) : Json(nullptr);
}

// The generator is seeded on the first call and shared by later ones. It has no lock, so calls
// must stay on one thread.
std::uint32_t randomPick() {
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<std::uint32_t>(generator());
}

}  // namespace

PublicFlow::PublicFlow(Ports ports) : ports_(std::move(ports)) {}

// Removal goes by raw pointer, since no shared pointer to the flow can be made once its destructor
// runs. A flow that was never started has nothing to remove.
PublicFlow::~PublicFlow() {
    if (observing_)
        ports_.observed->remove(this);
}

void PublicFlow::start() {
    if (observing_)
        return;
    // shared_from_this throws when no shared pointer owns the flow yet, so this cannot move into
    // the constructor. The flag is set after the call, so a throw leaves the flow unobserved and
    // its destructor removes nothing.
    ports_.observed->add(shared_from_this());
    observing_ = true;
}

bool PublicFlow::answered(long tab) const {
    // The arrays have slots for tabs 0 and 1. The range tests must come first, so that the latest
    // tab (2) or a negative index gives false instead of reading outside them.
    return tab >= kOfficialTab && tab <= kPopularTab && answered_[static_cast<std::size_t>(tab)];
}

std::optional<std::string> PublicFlow::failure(long tab) const {
    if (!answered(tab))
        return std::nullopt;
    return failures_[static_cast<std::size_t>(tab)];
}

std::size_t PublicFlow::hashtagCount() const {
    // The list is null until the latest tab is first selected or the search text changes; the
    // section counts as empty until then.
    return hashtags_ ? hashtags_->count() : 0;
}

std::optional<std::string> PublicFlow::hashtagAt(std::size_t row) const {
    return hashtags_ ? hashtags_->at(row) : std::nullopt;
}

std::vector<std::string> PublicFlow::suggestedHashtags() const {
    return ports_.settings->suggestedHashtags();
}

std::optional<std::string> PublicFlow::searchPlaceholder() const {
    const auto suggestions = suggestedHashtags();
    // An empty list has to leave here, or the modulo below would divide by zero. With 5
    // suggestions a pick of 13 gives index 3.
    if (suggestions.empty())
        return std::nullopt;
    return suggestions[randomPick() % suggestions.size()];
}

std::shared_ptr<User> PublicFlow::userForCelebrity(long section, long row) const {
    const Users* list = section == kShopSection      ? &shopUsers_
                        : section == kRankingSection ? &rankingUsers_
                                                     : nullptr;
    // Rows count from 0 within their own section. The null for another section or a row past the
    // end may be passed on: profileTapped ignores it.
    if (!list || row < 0 || static_cast<std::size_t>(row) >= list->size())
        return nullptr;
    return (*list)[static_cast<std::size_t>(row)];
}

void PublicFlow::countSignificantEventIfFromNews() {
    // The flag is not cleared here, so tab switches, follows and segues of one visit all count
    // until the screen resets it on disappearing.
    if (isFromNotificationView_)
        ports_.ratingPrompt->significantEvent();
}

void PublicFlow::appeared() {
    // The alert may come after its picture has been fetched, when the flow can be gone; a strong
    // pointer would keep it alive for that long.
    std::weak_ptr<PublicFlow> weak = weak_from_this();
    ports_.alerts->popularAlert([weak](const auto& alert, const auto& image) {
        if (auto flow = weak.lock())
            flow->ports_.screen->showAlert(alert, image);
    });
}

void PublicFlow::select(long index, bool viewLoaded) {
    const long previous = selectedIndex_;
    selectedIndex_ = index;
    // There is no table to fill yet. The index stored above is enough, because the screen selects
    // it again when it appears.
    if (!viewLoaded) {
        isLoading_ = false;
        return;
    }
    if (index < kOfficialTab || index > kLatestTab)
        return;
    // `root` is the tab being left. Selecting the current tab again is not skipped: from 1 to 1 it
    // stamps root 1 and fills the lists anew.
    ports_.log->stamp(kTabStartStamps[index], Json{{"root", previous}});
    // Ends the loading state of the tab being left before its rows change. A load under way is not
    // cancelled, and its answer is still taken.
    loadingDone();
    ports_.screen->showTab(index);
    switch (index) {
        case kLatestTab:
            // Lists of the tabs that are not shown are dropped; their ports give them again on the
            // next switch.
            popularPosts_.clear();
            shopUsers_.clear();
            rankingUsers_.clear();
            hashtags_ = ports_.hashtags->history();
            break;
        case kPopularTab:
            popularPosts_ = ports_.populars->populars();
            shopUsers_.clear();
            rankingUsers_.clear();
            // Posts the port still holds are shown without a new load; after that a pull refreshes
            // them.
            if (popularPosts_.empty())
                loadFirstPageSoon();
            break;
        default:
            // The official lists come from the archive; when it holds none they are loaded as
            // the popular tab's are, or the tab would show its loading row until a pull.
            takeOfficialUsers();
            popularPosts_.clear();
            if (numberOfAllCelebrities() == 0)
                loadFirstPageSoon();
            break;
    }
    ports_.log->stamp(kTabEndStamps[index], Json());
    ports_.screen->reloadTable();
    countSignificantEventIfFromNews();
}

bool PublicFlow::swipe(bool left) {
    // From 0 a left swipe selects 1, from 1 it selects 2, and on 2 it falls through to false. The
    // switch is complete when true is returned, so the caller can animate rows that are already
    // new.
    if (left && (selectedIndex_ == kOfficialTab || selectedIndex_ == kPopularTab)) {
        select(selectedIndex_ + 1, true);
        return true;
    }
    if (!left && (selectedIndex_ == kPopularTab || selectedIndex_ == kLatestTab)) {
        select(selectedIndex_ - 1, true);
        return true;
    }
    return false;
}

void PublicFlow::loadFirstPageSoon() {
    std::weak_ptr<PublicFlow> weak = weak_from_this();
    // The tab is read when the delay ends, not now: leaving the official tab for the popular one
    // in the meantime loads the popular posts.
    foundation::dispatch::after(kFirstLoadDelay, [weak] {
        if (auto flow = weak.lock())
            flow->loadFirstPage();
    });
}

void PublicFlow::takeOfficialUsers() {
    shopUsers_ = ports_.officials->shopUsers();
    rankingUsers_ = ports_.officials->rankingUsers();
}

void PublicFlow::loadingDone() {
    // Cleared before the screen is told, so a refresh header that asks whether a load is running
    // while it closes gets false.
    isLoading_ = false;
    ports_.screen->loadingFinished();
}

// `tab` must be kOfficialTab or kPopularTab, as it indexes the arrays unchecked. Dropping the old
// message keeps an empty tab from repeating a failure that a later load has made good.
void PublicFlow::tabAnswered(long tab) {
    answered_[static_cast<std::size_t>(tab)] = true;
    failures_[static_cast<std::size_t>(tab)].reset();
}

void PublicFlow::tabFailed(long tab, const std::string& message) {
    ports_.screen->showErrorStatus(message);
    // A failure counts as an answer too, or the loading row would turn for ever. Rows already held
    // are left as they are.
    answered_[static_cast<std::size_t>(tab)] = true;
    // An empty tab that said "none" here would say what is not known: the service did not
    // answer (a local world of another user's refuses every list, for one).
    failures_[static_cast<std::size_t>(tab)] = message;
    loadingDone();
    ports_.screen->reloadTable();
}

// Shows the new users at once, then checks them against the settings. When those are old, the
// loading state lasts until their reload has ended, with either result.
void PublicFlow::officialLoadDidComplete() {
    tabAnswered(kOfficialTab);
    takeOfficialUsers();
    // The settings name the sellers: an official list that disagrees means they are old.
    auto& settings = *ports_.settings;
    // Every shop user must be a seller and no ranking user may be one. With shop users 7 and 8 and
    // only 7 known as a seller, user 8 makes this true and the ranking list is not examined.
    const bool outOfDate =
        std::any_of(shopUsers_.begin(), shopUsers_.end(),
                    [&](const auto& user) { return !settings.isSeller(user->identifier()); }) ||
        std::any_of(rankingUsers_.begin(), rankingUsers_.end(),
                    [&](const auto& user) { return settings.isSeller(user->identifier()); });
    ports_.screen->reloadTable();
    if (!outOfDate) {
        loadingDone();
        return;
    }
    std::weak_ptr<PublicFlow> weak = weak_from_this();
    settings.reload(
        [weak] {
            if (auto flow = weak.lock()) {
                flow->ports_.screen->reloadTable();
                flow->loadingDone();
            }
        },
        [weak](const foundation::Error&) {
            // The users themselves did arrive, so a failed settings reload ends the loading
            // without a message.
            if (auto flow = weak.lock())
                flow->loadingDone();
        });
}

// Starts the load of the selected tab. The handlers name their tab as a constant, so an answer
// that comes after a switch is still recorded for the tab that asked.
void PublicFlow::loadFirstPage() {
    isLoading_ = true;
    std::weak_ptr<PublicFlow> weak = weak_from_this();
    if (selectedIndex_ == kOfficialTab) {
        ports_.officials->load(
            [weak] {
                if (auto flow = weak.lock())
                    flow->officialLoadDidComplete();
            },
            [weak](const foundation::Error& error) {
                if (auto flow = weak.lock())
                    flow->tabFailed(kOfficialTab, error.localizedDescription());
            });
    } else if (selectedIndex_ == kPopularTab) {
        ports_.log->stamp(UsageEvent::PopularRefreshed, Json());
        ports_.populars->load(
            [weak] {
                auto flow = weak.lock();
                if (!flow)
                    return;
                flow->tabAnswered(kPopularTab);
                flow->popularPosts_ = flow->ports_.populars->populars();
                flow->ports_.screen->reloadTable();
                flow->loadingDone();
            },
            [weak](const foundation::Error& error) {
                if (auto flow = weak.lock())
                    flow->tabFailed(kPopularTab, ErrorManager::getErrorMessage(
                                                     ErrorManager::getErrorCode(error)));
            });
    } else {
        // Nothing is fetched for the latest tab, so the loading state set above ends at once. A
        // change of member leads here too while that tab is selected.
        isLoading_ = false;
        loadingDone();
        ports_.log->stamp(UsageEvent::NewPostsRefreshed, Json());
    }
}

// History and search results share `hashtags_`, so the section reads one list in both cases. The
// table is not reloaded here; the caller has to do it.
std::optional<std::string> PublicFlow::searchTextChanged(const std::string& text) {
    if (text.empty()) {
        hashtags_ = ports_.hashtags->history();
        return std::nullopt;
    }
    const std::string hashtag = LRVHastag::createHashtagIfNeeded(text);
    hashtags_ = ports_.hashtags->search(hashtag);
    return hashtag;
}

void PublicFlow::searchButtonClicked(const std::string& text) {
    // Text without a hashtag is neither remembered nor opened. Otherwise the history gets the last
    // hashtag alone, while the post list opens with the text as typed.
    auto hashtag = LRVHastag::lastHashtag(text);
    if (!hashtag)
        return;
    ports_.hashtags->rememberSearched(*hashtag);
    ports_.screen->openPostList(text);
}

void PublicFlow::hashtagTapped(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return;
    ports_.hashtags->rememberSearched(*text);
    ports_.screen->openPostList(*text);
}

void PublicFlow::photoTapped(const std::shared_ptr<Post>& post, std::size_t position) {
    if (!post)
        return;
    const auto& user = post->user();
    // The stamp counts from 1, so position 0 is sent as list_number 1. A post without a user sends
    // a null user_id.
    ports_.log->stamp(UsageEvent::PopularPhotoTapped,
                      Json{{"photo_id", identifierJson(post->identifier())},
                           {"user_id", identifierJson(user ? user->identifier() : std::nullopt)},
                           {"list_number", position + 1}});
    // Must precede performSegue, which may prepare the destination before it returns.
    seguePost_ = post;
    ports_.screen->performSegue(kPostDetailSegue, true);
}

void PublicFlow::profileTapped(const std::shared_ptr<User>& user, bool holdTaps) {
    if (!user)
        return;
    ports_.log->stamp(UsageEvent::CelebritiesProfileTapped,
                      Json{{"user_id", identifierJson(user->identifier())}});
    segueUser_ = user;
    ports_.screen->performSegue(kProfileSegue, holdTaps);
}

void PublicFlow::countTapped(const std::shared_ptr<User>& user, bool followers) {
    if (!user)
        return;
    // The profile scene uses the same slot; the segue's identifier tells the screen which of them
    // to fill.
    segueUser_ = user;
    ports_.screen->performSegue(followers ? kFollowerSegue : kFollowSegue, false);
}

void PublicFlow::officialRowSelected(long section, long row) {
    if (selectedIndex_ == kOfficialTab)
        profileTapped(userForCelebrity(section, row), false);
}

void PublicFlow::followTapped(const std::shared_ptr<User>& user, long section) {
    if (ports_.member->isMember()) {
        sendFollow(user, section, nullptr, nullptr);
        return;
    }
    std::weak_ptr<PublicFlow> weak = weak_from_this();
    // The sign-up can close without a new member, so membership is asked again before the follow
    // is sent.
    ports_.screen->askRegistration([weak, user, section] {
        auto flow = weak.lock();
        if (!flow)
            return;
        flow->ports_.screen->reloadTable();
        if (!flow->ports_.member->isMember())
            return;
        // Serves success and failure alike: in both cases the rows are loaded again for the member
        // who has just signed up.
        auto reload = [weak] {
            if (auto flow = weak.lock())
                flow->loadFirstPage();
        };
        flow->sendFollow(user, section, reload, [reload](const foundation::Error&) { reload(); });
    });
}

void PublicFlow::stampFollow(const User& user, long section) {
    const Users* list = section == kShopSection      ? &shopUsers_
                        : section == kRankingSection ? &rankingUsers_
                                                     : nullptr;
    if (!list)
        return;
    // The row is found by object, not by identifier, so `user` must be the very one the list
    // holds; an equal copy stamps nothing. The third row is sent as list_number 3.
    for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].get() == &user) {
            ports_.log->stamp(
                UsageEvent::CelebritiesFollowTapped,
                Json{{"user_id", identifierJson(user.identifier())}, {"list_number", i + 1}});
            return;
        }
    }
}

void PublicFlow::sendFollow(const std::shared_ptr<User>& user, long section, Done completion,
                            Failure failure) {
    if (!user)
        return;
    stampFollow(*user, section);
    // The button changes before the service answers. An unknown relation counts as not followed,
    // so the first tap follows.
    const bool follow = !user->follow().value_or(false);
    user->setFollow(follow);
    ports_.screen->reloadTable();
    // Taken before sending, so that the answer can be checked against the member who tapped.
    const auto session = ports_.member->session();
    std::weak_ptr<PublicFlow> weak = weak_from_this();
    // An answer for a member who has since signed out changes nothing of the new one's.
    ports_.relations->sendFollow(
        follow, *user,
        [weak, session, completion](bool, std::int64_t) {
            auto flow = weak.lock();
            if (!flow)
                return;
            // The relation itself came to the rows as the service told it.
            if (session->isSameMemberSignedIn()) {
                // `completion` is empty when a member tapped, and calling an empty std::function
                // would throw.
                if (completion)
                    completion();
            } else {
                flow->ports_.screen->reloadTable();
            }
        },
        [weak, user, session, failure](const foundation::Error& error) {
            auto flow = weak.lock();
            if (!flow)
                return;
            if (session->isSameMemberSignedIn()) {
                // Undoes the early change by flipping it back, so a relation that was unknown ends
                // as not followed. The handler holds the user itself, as the lists may have been
                // replaced meanwhile.
                user->setFollow(!user->follow().value_or(false));
                flow->ports_.screen->reloadTable();
                flow->ports_.screen->showErrorStatus(
                    ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
                if (failure)
                    failure(error);
            } else {
                flow->ports_.screen->reloadTable();
            }
        });
    countSignificantEventIfFromNews();
}

std::shared_ptr<Post> PublicFlow::takeSeguePost() {
    // Emptying the slot on the way out keeps a later segue from receiving an old post.
    return std::exchange(seguePost_, nullptr);
}

std::shared_ptr<User> PublicFlow::takeSegueUser() {
    return std::exchange(segueUser_, nullptr);
}

PreviousControllerType PublicFlow::previousScreenType() const {
    if (selectedIndex_ == kPopularTab)
        return PreviousControllerType::PopularTab;
    if (selectedIndex_ == kLatestTab)
        return PreviousControllerType::LatestTab;
    return PreviousControllerType::Other;
}

void PublicFlow::postDeleted(const std::shared_ptr<Post>& post) {
    // Removed in the port first, since the copy is read from there; the other order would bring
    // the post back.
    ports_.populars->remove(post);
    popularPosts_ = ports_.populars->populars();
    ports_.screen->reloadTable();
}

void PublicFlow::memberRelationDidChange(const MemberRelation& relation) {
    bool shown = false;
    for (const auto* list : {&shopUsers_, &rankingUsers_})
        for (const auto& user : *list)
            shown = (user && relation.applyTo(*user)) || shown;
    if (shown)
        ports_.screen->reloadTable();
}

void PublicFlow::signedInMemberDidChange(const MemberSession& session) {
    // Runs after signing in as well as out, for the tab selected at that moment.
    loadFirstPage();
    if (!session.isMember())
        ports_.screen->memberSignedOut();
}

void PublicFlow::commonDataManagerDidClearAllData(CommonDataManager&) {
    // Emptied lists of another member: the loading rows turn again until the next answer.
    answered_ = {};
    failures_ = {};
    // The copies are read again from the ports rather than just cleared, so they match what those
    // hold after the clearing.
    popularPosts_ = ports_.populars->populars();
    takeOfficialUsers();
    ports_.screen->reloadTable();
}

void PublicFlow::applicationDidUpdateMetadata() {
    ports_.screen->settingsUpdated();
}
