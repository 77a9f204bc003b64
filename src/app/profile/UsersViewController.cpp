/*
 * Shows a paged list of members: those who liked a post or a comment, follows, followers or
 * commenters. The type and identifier must be set before the view loads, since viewDidLoad takes
 * its title and first request from them. A first page replaces users_ and later pages are
 * appended, with isLoading_ shared by both so that one load runs at a time. Button tags hold row
 * numbers, through which a tap finds its member. A follow tap changes the member and the button at
 * once and is settled by the service's answer, while relation changes from elsewhere come in
 * through the observer call.
 */
#include "app/profile/UsersViewController.h"

#include "app/profile/LRVProfileSupport.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/UserViewCell.h"
#include "app/service/FollowDataManager.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LikeManager.h"
#include "app/social/MoreLoadCell.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/EmptyListNote.h"
#include "app/uikit/ListScreenSupport.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kUserCell = "Cell";
constexpr const char* kLoadingCell = "PrevCell";

// Both kinds of likes share one title. An unknown type gives null, and viewDidLoad then leaves the
// title alone.
const char* titleKeyForType(unsigned type) {
    switch (type) {
        case UsersViewController::kTypeLikes:
        case UsersViewController::kTypeCommentLikes:
            return "SNS_LIKES_LIST_TITLE";
        case UsersViewController::kTypeFollows:
            return "SNS_FOLLOW_LIST_TITLE";
        case UsersViewController::kTypeFollowers:
            return "SNS_FOLLOWER_LIST_TITLE";
        case UsersViewController::kTypeCommenters:
            return "SNS_COMMENTS_LIST_TITLE";
        default:
            return nullptr;
    }
}

}  // namespace

void UsersViewController::receive(const UsersHandOver& handOver) {
    setIsFromNotificationView(handOver.isFromNotificationView);
    setType(handOver.type);
    setIdentifier(handOver.identifier);
    // An absent value keeps the previous type already set, whereas the three fields above are
    // overwritten each time.
    if (handOver.previousControllerType)
        setPreviousControllerType(*handOver.previousControllerType);
}

// Gives the number logged as view_type when a profile is opened, for example 6 for UserProfile and
// 0 for a type not listed. The numbers are written out, so reordering the enum does not change
// what is logged.
int UsersViewController::viewTypeForPreviousControllerType(PreviousControllerType type) {
    switch (type) {
        case PreviousControllerType::Timeline:
            return 1;
        case PreviousControllerType::TimelinePost:
            return 2;
        case PreviousControllerType::PopularTabPost:
            return 3;
        case PreviousControllerType::LatestTabPost:
            return 4;
        case PreviousControllerType::OwnProfile:
            return 5;
        case PreviousControllerType::UserProfile:
            return 6;
        case PreviousControllerType::OwnPost:
            return 7;
        case PreviousControllerType::UserPost:
            return 8;
        case PreviousControllerType::News:
            return 9;
        default:
            return 0;
    }
}

UsersViewController::UsersViewController(ProfilePorts ports) : ports_(std::move(ports)) {}

void UsersViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    auto table = ListScreenSupport::makeTable(*root, kTableTop);
    // The factory captures its own copy of the ports, so it does not depend on the screen when the
    // table asks it for a new cell.
    table->registerPrototype(kUserCell, [ports = ports_] {
        return std::make_shared<UserViewCell>(ui::TableViewCellStyle::Default, kUserCell, ports);
    });
    table->registerPrototype(kLoadingCell, [] {
        return std::make_shared<MoreLoadCell>(ui::TableViewCellStyle::Default, kLoadingCell);
    });
    root->addSubview(table);
    tableView_ = table;
}

void UsersViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    if (const char* key = titleKeyForType(type_))
        setTitle(foundation::localizedString(key));
    auto table = tableView();
    auto self = this->self<UsersViewController>();
    // Data source and delegate are in place before the first load, so that the reload after its
    // answer has rows to ask for.
    table->setDataSource(self);
    table->setDelegate(self);
    ports_.relations->addObserver(self);
    reloadTableViewDataSource();
}

void UsersViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(false);
    // A relation change that arrived while the screen was out of sight left this flag; the
    // postponed reload is made now.
    if (listOutdated_) {
        listOutdated_ = false;
        reloadTableViewDataSource();
    }
}

// In this list a follow or unfollow by the member changes who belongs in it, not just how a row
// looks. Without an identifier the answer is false.
bool UsersViewController::isMembersOwnFollows() const {
    return type_ == kTypeFollows && identifier_ && ports_.member->isSelf(Json(*identifier_));
}

void UsersViewController::memberRelationDidChange(const MemberRelation& relation) {
    bool shown = false;
    // applyTo stands to the left of the || on purpose: the other way round, the first match would
    // short-circuit the rest and leave later entries for the same person unchanged.
    for (const auto& user : users_)
        shown = relation.applyTo(*user) || shown;
    if (auto table = tableView(); shown && table)
        table->reloadData();
    // A follow tapped here keeps its row, showing "Follow" again after an unfollow.
    if (!isMembersOwnFollows() || ownFollows_.count(relation.identifier))
        return;
    // Applying the relation cannot add or remove rows, so the member's own follows are fetched
    // again, at once when on screen and otherwise at the next appearance.
    if (isVisibleOrAppearing())
        reloadTableViewDataSource();
    else
        listOutdated_ = true;
}

// The notification flag lasts until the screen is first left: after a visit to a profile and back,
// later taps no longer count as significant events.
void UsersViewController::viewDidDisappear(bool animated) {
    SNSBaseViewController::viewDidDisappear(animated);
    isFromNotificationView_ = false;
}

// Asks for the page after the member identified by last, with 0 for the first page. Returns false
// for an unknown type, in which case neither callback runs and the caller has to clear isLoading_
// itself.
bool UsersViewController::requestPage(std::int64_t last, std::function<void(Users)> complete,
                                      std::function<void(const foundation::Error&)> failed) {
    const std::int64_t identifier = identifier_.value_or(0);
    // The page goes out in the sign-in of the moment it is asked for.
    const auto session = ports_.member->session();
    switch (type_) {
        case kTypeLikes:
            LikeManager::getListWithPostIdentifier(session, identifier, last, complete, failed);
            return true;
        case kTypeFollows:
        // Both directions use one service call; the flag is true for followers and false for
        // follows.
        case kTypeFollowers:
            FollowDataManager::loadUsersWithFollower(session, type_ == kTypeFollowers, identifier,
                                                     last, complete, failed);
            return true;
        case kTypeCommentLikes:
            LikeManager::getListWithCommentIdentifier(session, identifier, last, complete, failed);
            return true;
        case kTypeCommenters:
            LikeManager::getCommentListWithIdentifier(session, identifier, last, complete, failed);
            return true;
        default:
            return false;
    }
}

// Loads the first page afresh. A call during a running load is dropped, not queued, and the
// present rows stay until the answer replaces them.
void UsersViewController::reloadTableViewDataSource() {
    if (isLoading_)
        return;
    std::weak_ptr<UsersViewController> weak = self<UsersViewController>();
    // Set before the request goes out: if a callback ran straight away, setting it afterwards
    // would leave it true and block further loads.
    isLoading_ = true;
    isLoadLimited_ = false;
    const bool sent = requestPage(
        0,
        [weak](Users users) {
            auto screen = weak.lock();
            if (!screen)
                return;
            ui::ProgressOverlay::dismiss();
            // Has to be read before the move on the next line, which may leave users empty. A page
            // shorter than kPageSize is taken as the last.
            screen->isLoadLimited_ = users.size() < kPageSize;
            screen->users_ = std::move(users);
            if (auto table = screen->tableView()) {
                table->reloadData();
                EmptyListNote::update(*table, screen->users_.empty(), screen->emptyListText());
            }
            screen->doneLoadingTableViewData();
        },
        [weak](const foundation::Error& error) {
            // On failure users_ is left alone, so the rows loaded earlier remain.
            auto screen = weak.lock();
            if (!screen)
                return;
            ui::ProgressOverlay::dismiss();
            LRVProfileSupport::showError(error);
            screen->doneLoadingTableViewData();
        });
    // No callback will come for an unknown type, so the flag is taken back here.
    if (!sent)
        isLoading_ = false;
}

void UsersViewController::loadNextTableViewDataSource() {
    // Besides the loading guard, the list must not be empty, because users_.back() below needs a
    // last member to continue from.
    if (isLoading_ || users_.empty())
        return;
    std::weak_ptr<UsersViewController> weak = self<UsersViewController>();
    isLoading_ = true;
    // Copied so that a failure is judged by the type the request was made for.
    const unsigned type = type_;
    const bool sent = requestPage(
        users_.back()->identifier().value_or(0),
        [weak](Users users) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // When the total is an exact multiple of kPageSize, the last full page does not show
            // that the list is over; one more request brings an empty page, which does.
            screen->isLoadLimited_ = users.size() < kPageSize;
            screen->users_.insert(screen->users_.end(), users.begin(), users.end());
            if (auto table = screen->tableView())
                table->reloadData();
            screen->doneLoadingTableViewData();
        },
        [weak, type](const foundation::Error& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // A further page of the follows list fails without a word.
            if (type != kTypeFollows)
                LRVProfileSupport::showError(error);
            screen->doneLoadingTableViewData();
        });
    if (!sent)
        isLoading_ = false;
}

// Likes of posts and of comments share the default text.
std::string UsersViewController::emptyListText() const {
    switch (type_) {
        case kTypeFollows:
            return foundation::localizedString("USERS_EMPTY_FOLLOWS");
        case kTypeFollowers:
            return foundation::localizedString("USERS_EMPTY_FOLLOWERS");
        case kTypeCommenters:
            return foundation::localizedString("USERS_EMPTY_COMMENTERS");
        default:
            return foundation::localizedString("USERS_EMPTY_LIKES");
    }
}

// Success and failure of both loads end here. A path that skipped it would leave isLoading_ true,
// and neither a refresh nor scrolling could load again.
void UsersViewController::doneLoadingTableViewData() {
    isLoading_ = false;
    if (auto table = tableView())
        table->setContentInset({0, 0, 49, 0});
}

void UsersViewController::pressRefreshButton() {
    reloadTableViewDataSource();
}

long UsersViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Section 0 holds the members and section 1 the single loading row. The list of post likes has
    // no second section, so its further pages load without an indicator.
    return type_ == kTypeLikes ? 1 : 2;
}

long UsersViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    return section == 0 ? static_cast<long>(users_.size()) : 1;
}

std::shared_ptr<ui::TableViewCell> UsersViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<UserViewCell>(
            tableView.dequeueReusableCellWithIdentifier(kUserCell, indexPath));
        cell->setUser(users_[static_cast<std::size_t>(indexPath.row)], indexPath);
        auto follow = cell->followButton();
        // Cells are reused, so the action may already be attached from an earlier row. Removing it
        // first leaves one registration, whatever addTarget does with repeats.
        follow->removeTarget(this, &UsersViewController::pressFollowButton,
                             ui::ControlEventTouchUpInside);
        follow->addTarget(this, &UsersViewController::pressFollowButton,
                          ui::ControlEventTouchUpInside);
        // Icon and name both open the profile; setUser gave them the same row tag, so one action
        // serves both.
        for (const auto& button : {cell->userIconImageButton(), cell->userNameButton()}) {
            button->removeTarget(this, &UsersViewController::pressUserButton,
                                 ui::ControlEventTouchUpInside);
            button->addTarget(this, &UsersViewController::pressUserButton,
                              ui::ControlEventTouchUpInside);
        }
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kLoadingCell, indexPath);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (auto more = std::dynamic_pointer_cast<MoreLoadCell>(cell)) {
        auto indicator = more->indicator();
        // Once the last page is in, the loading row stays but its indicator is hidden and stopped.
        indicator->setHidden(isLoadLimited_);
        if (isLoadLimited_)
            indicator->stopAnimating();
        else
            indicator->startAnimating();
    }
    return cell;
}

void UsersViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Loading starts within 44 points of the end. With content 1240 high in a frame of 500, the
    // threshold is 1240 - 500 - 44 = 696. Content shorter than the frame gives a negative
    // threshold, so any scroll event at offset 0 already passes it. The many events of one scroll
    // make a single request, because isLoading_ turns the others away.
    const double threshold = scrollView.contentSize().height - scrollView.frame().height() - 44;
    if (scrollView.contentOffset().y > threshold && !users_.empty() && !isLoadLimited_)
        loadNextTableViewDataSource();
}

// Returns null for a tag outside the list, which covers the -1 used for a missing tag and a row
// that is gone after a reload.
std::shared_ptr<User> UsersViewController::userForTag(long tag) const {
    if (tag < 0 || static_cast<std::size_t>(tag) >= users_.size())
        return nullptr;
    return users_[static_cast<std::size_t>(tag)];
}

void UsersViewController::pressFollowButton(const std::shared_ptr<ui::Button>& sender) {
    if (ports_.member->isMember()) {
        actionFollow(sender);
        return;
    }
    // A guest is sent to registration first. The screen and the button are held weakly meanwhile,
    // so neither is kept alive by a registration that is never finished.
    std::weak_ptr<UsersViewController> weak = self<UsersViewController>();
    std::weak_ptr<ui::Button> button = sender;
    std::shared_ptr<ui::ViewController> over = tabBarController();
    LRVRegistrationNavigationController::showFromViewController(
        over ? over : self<UsersViewController>(), 6, [weak, button] {
            auto screen = weak.lock();
            auto shown = button.lock();
            // Membership is checked again, so the follow goes out only if the person is a member
            // by now.
            if (screen && shown && screen->ports_.member->isMember())
                screen->actionFollow(shown);
        });
}

// Shows the new state before the service has answered: the member and the button change first,
// then the request goes out, and the answer confirms or reverses it.
void UsersViewController::actionFollow(const std::shared_ptr<ui::Button>& button) {
    auto user = button ? userForTag(button->tag()) : nullptr;
    if (!user)
        return;
    if (isFromNotificationView_)
        Rovinel::userDidSignificantEvent(true);
    // The button takes no touches until finish turns them on again, which both outcomes do.
    button->setUserInteractionEnabled(false);
    const bool follow = !user->isFollow();
    user->setFollow(follow);
    button->setTitle(foundation::localizedString(follow ? "SNS_FOLLOW_BUTTON_FOLLOWING"
                                                        : "SNS_FOLLOW_BUTTON_FOLLOW"),
                     ui::ControlStateNormal);
    button->setTitleColor(follow ? graphics::Color(0.88, 0.32, 0.43, 1) : graphics::Color::white(),
                          ui::ControlStateNormal);
    button->setBackgroundImage(
        LRVUtilities::followButtonBackground(follow ? "btn_follow02.png" : "btn_following.png"),
        ui::ControlStateNormal);
    std::weak_ptr<UsersViewController> weak = self<UsersViewController>();
    std::weak_ptr<ui::Button> weakButton = button;
    const std::optional<std::int64_t> target = user->identifier();
    // Recorded before sending, so that memberRelationDidChange finds the identifier while the
    // request is open and does not refetch the member's own follows, which would drop an
    // unfollowed row. A member without an identifier is not recorded.
    if (target)
        ownFollows_.insert(*target);
    auto finish = [weak, weakButton, target] {
        // Comes before the screen check, so the button is freed even if the screen has gone.
        if (auto shown = weakButton.lock())
            shown->setUserInteractionEnabled(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        if (auto it = target ? screen->ownFollows_.find(*target) : screen->ownFollows_.end();
            it != screen->ownFollows_.end())
            screen->ownFollows_.erase(it);
        // The reload runs setUser on the rows again, which redraws the button from the member's
        // settled state.
        if (auto table = screen->tableView())
            table->reloadData();
    };
    ports_.relations->sendFollow(
        follow, *user,
        [user, finish](bool result, std::int64_t) {
            // The service's result counts, even where it differs from what was asked. The member
            // is captured by shared pointer, so the update reaches it even if users_ was replaced
            // meanwhile, and it precedes finish, whose reload reads it.
            user->setFollow(result);
            finish();
        },
        [user, follow, finish](const foundation::Error& error) {
            // Puts back the state from before the tap: a failed follow sets false again, a failed
            // unfollow true.
            user->setFollow(!follow);
            LRVProfileSupport::showError(error);
            finish();
        });
}

void UsersViewController::pressUserButton(const std::shared_ptr<ui::Button>& sender) {
    // A tag that no longer matches a row opens nothing; prepareForSegue looks the member up again
    // from the same sender.
    auto user = sender ? userForTag(sender->tag()) : nullptr;
    if (!user)
        return;
    performSegueWithIdentifier(kUserProfileSegue, sender);
}

void UsersViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                          const ui::SegueSender& sender) {
    SNSBaseViewController::prepareForSegue(segue, sender);
    if (segue->identifier() != kUserProfileSegue)
        return;
    if (isFromNotificationView_)
        Rovinel::userDidSignificantEvent(true);
    // A list reached from OwnPost, for example, logs view_type 7. The commenters event below is
    // logged without these attributes.
    const Json attributes = {
        {"view_type", viewTypeForPreviousControllerType(previousControllerType())}};
    UsageLogPort& log = *ports_.log;
    switch (type_) {
        case kTypeLikes:
            log.stamp(UsageEvent::LikersProfileTapped, attributes);
            break;
        case kTypeCommentLikes:
            log.stamp(UsageEvent::CommentLikersProfileTapped, attributes);
            break;
        case kTypeFollows:
            log.stamp(UsageEvent::FollowsProfileTapped, attributes);
            break;
        case kTypeFollowers:
            log.stamp(UsageEvent::FollowersProfileTapped, attributes);
            break;
        case kTypeCommenters:
            log.stamp(UsageEvent::CommentersProfileTapped, Json());
            break;
        default:
            break;
    }
    auto profile = segue->destinationViewController();
    // A sender without a tag becomes -1, for which userForTag returns null, and then nothing is
    // handed over.
    auto user = userForTag(sender.tag().value_or(-1));
    if (!profile || !user)
        return;
    ScreenHandOver::give(
        *profile, ProfileHandOver{.user = user,
                                  .transNavi = true,
                                  .previousControllerType = PreviousControllerType::Timeline});
}

void UsersViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    if (isFromNotificationView_)
        Rovinel::userDidSignificantEvent(true);
    auto navigation = navigationController();
    // Without a navigation controller there is nothing to pop, so the base screen does the
    // closing.
    if (!navigation) {
        SNSBaseViewController::tapCloseBtn(sender);
        return;
    }
    const auto& stack = navigation->viewControllers();
    // With three screens on the stack, index 3 - 2 = 1 is the one below this. It is told to ignore
    // its reload before the pop, since the pop is what brings it back into view; a screen of
    // another class is left as it is.
    if (stack.size() >= 2) {
        if (auto below = std::dynamic_pointer_cast<SNSBaseViewController>(stack[stack.size() - 2]))
            below->setIgnoreReload(true);
    }
    navigation->popViewControllerAnimated(true);
}
