/*
 * Runs the profile screen of one user: it picks a header and a table source by whether the user is
 * a seller with the shop enabled, loads the user and the rows, and follows later changes of follow
 * and block. The user has to be set before the view loads, because setUser works out profileType_
 * and viewDidLoad builds the header and tab bar from it once. setSelectedTabType then chooses a
 * data source, and setDataSource connects it to the table, the header and the balance strip. A
 * full reload goes through reloadUserProfileAndDataSource and comes back through setUser. Work
 * that must wait until the screen returns is marked in willAppearActionType_.
 */
#include "app/profile/LRVProfileViewController.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "app/points/LRVHookProductList.h"
#include "app/points/LRVHookProductsDataSource.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/LRVShopManager.h"
#include "app/profile/LRVProfileSupport.h"
#include "app/profile/LRVProfileTabView.h"
#include "app/profile/LRVProfileTimelineDataSource.h"
#include "app/profile/LRVProfileTimelineLegacyDataSource.h"
#include "app/profile/LRVProfileView.h"
#include "app/profile/LRVShopProfileView.h"
#include "app/profile/ProfileSettingHandOver.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVBaseProfileTableViewDataSource.h"
#include "app/social/LRVProfileBaseView.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ListScreenSupport.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

using namespace LRVProfileSupport;

constexpr double kTableTop = 64;
// The scene of the news tab's root screen in the main storyboard.
constexpr const char* kNewsScene = "Notification";

// The payload shared by the appear and disappear notifications, so that both name the user and the
// screen in the same form.
Json userInfoForLog(const std::shared_ptr<User>& user) {
    return Json{{"userIdentifier", identifierJSON(user)}, {"class", "LRVProfileViewController"}};
}

// The table's source for a tab: the legacy timeline of an ordinary profile, a seller's posts
// (tab 0) or products (tab 1).
std::shared_ptr<LRVBaseProfileTableViewDataSource> dataSourceForTab(
    const ProfilePorts& ports, unsigned long profileType, unsigned long type,
    const std::shared_ptr<User>& user,
    const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& owner, ui::TableView& table) {
    // An ordinary profile has no tabs, so `type` is ignored here: a stray tab 1 still gives the
    // legacy timeline.
    if (profileType == 0) {
        return LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<
            LRVProfileTimelineLegacyDataSource>(user, owner, table, [&ports] {
            return std::make_shared<LRVProfileTimelineLegacyDataSource>(ports);
        });
    }
    if (profileType == 1 && type == 0) {
        return LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<
            LRVProfileTimelineDataSource>(user, owner, table, [&ports] {
            return std::make_shared<LRVProfileTimelineDataSource>(ports);
        });
    }
    // The products source needs just the shop's ports, while the two timelines take the whole set.
    if (profileType == 1 && type == 1) {
        return LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<
            LRVHookProductsDataSource>(user, owner, table, [&ports] {
            return std::make_shared<LRVHookProductsDataSource>(ports.shop);
        });
    }
    // Any other pair, such as a seller with tab 2, has no source; setDataSource accepts the null
    // and leaves the table without one.
    return nullptr;
}

}  // namespace

// The block flow is not built here: it needs a shared pointer to this screen, which does not exist
// while the constructor runs, so viewDidLoad creates it.
LRVProfileViewController::LRVProfileViewController(const ProfilePorts& ports)
    : ports_(ports),
      openings_(std::make_shared<ProfileOpenings>(
          ProfileOpenings::Ports{ports.member, ports.log, ports.profiles})) {}

std::shared_ptr<LRVProfileViewController> LRVProfileViewController::defaultViewController() {
    return BaseScreenSupport::instantiate<LRVProfileViewController>(kStoryboardName,
                                                                    kStoryboardIdentifier);
}

void LRVProfileViewController::prepareWithUser(const std::shared_ptr<User>& user) {
    setUser(user, false);
}

// The tab is stored only when the user says it is a seller; otherwise selectedTabType_ keeps its
// value, 0 on a new screen. Nothing is loaded yet: viewDidLoad passes the stored tab to
// setSelectedTabType.
void LRVProfileViewController::prepareWithUser(const std::shared_ptr<User>& user,
                                               unsigned long withSelectedTabType) {
    prepareWithUser(user);
    if (user && user->isSeller())
        selectedTabType_ = withSelectedTabType;
}

// Optional parts that are absent leave the present values alone, so an empty follow handler does
// not clear one set earlier. The user is always applied, even when null.
void LRVProfileViewController::receive(const ProfileHandOver& handOver) {
    if (handOver.transNavi)
        setTransNavi(*handOver.transNavi);
    if (handOver.previousControllerType)
        setPreviousControllerType(*handOver.previousControllerType);
    if (handOver.selectedTabType)
        prepareWithUser(handOver.user, *handOver.selectedTabType);
    else
        prepareWithUser(handOver.user);
    if (handOver.didFollowHandler)
        setDidFollowHandler(handOver.didFollowHandler);
}

void LRVProfileViewController::prepareForURLSchemeWithUser(const std::shared_ptr<User>& user) {
    prepareWithUser(user, 1);
}

// Type 1 needs both the shop switched on and the identifier listed as a seller's; with the shop
// off, a seller gets the ordinary profile. Before the view loads this only records the user and
// the type, since there is no header, table or source to update.
void LRVProfileViewController::setUser(const std::shared_ptr<User>& user, bool animated) {
    user_ = user;
    profileType_ = LRVApplicationMetadata::isShopEnabled() &&
                           LRVApplicationMetadata::isSellerUserID(identifierJSON(user))
                       ? 1
                       : 0;
    updateUserProfileAnimated(animated);
}

// The header takes the user before layoutProfileView measures it, or it would be sized for the old
// content. Each part is checked for null, so this can run before the view is loaded.
void LRVProfileViewController::updateUserProfileAnimated(bool animated) {
    if (profileView_)
        profileView_->setUser(user_);
    layoutProfileView();
    if (dataSource_)
        dataSource_->updateUser(user_);
    if (animated) {
        if (auto table = tableView())
            table->layer().addAnimation(ui::Transition{}, "fade");
    }
}

// The header is handed to the table again after each sizing, so that the table lays out its rows
// below the new height. Does nothing until both the header and the table exist.
void LRVProfileViewController::layoutProfileView() {
    auto table = tableView();
    if (!profileView_ || !table)
        return;
    profileView_->sizeFit();
    table->setTableHeaderView(profileView_);
}

// Looks at the bottom of the navigation stack, not at the screen just below, so a profile opened
// several steps deep from the news tab still counts. False without a navigation controller or with
// an empty stack.
bool LRVProfileViewController::isFromNotificationView() const {
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty())
        return false;
    // The news tab's root, known by its scene: the news screen is another feature's.
    return navigation->viewControllers().front()->storyboardIdentifier() == kNewsScene;
}

bool LRVProfileViewController::isOwnProfile() const {
    return ports_.member->isSelf(identifierJSON(user_));
}

void LRVProfileViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    auto table =
        ListScreenSupport::makeTable(*root, kTableTop, graphics::Color::rgb255(238, 238, 240));
    root->addSubview(table);
    // Held weakly, as the root view keeps the table alive; it has to be a subview before the local
    // pointer goes away. The bar button is likewise kept by the navigation item.
    tableView_ = table;

    auto menu = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
    menu->setImage(graphics::Image::named("btn_other_bar.png"), ui::ControlStateNormal);
    menu->setAccessibilityLabel("Profile menu");
    menu->addTarget(this, &LRVProfileViewController::tapActionButton,
                    ui::ControlEventTouchUpInside);
    auto item = std::make_shared<ui::BarButtonItem>(menu);
    item->setTarget(this, &LRVProfileViewController::tapActionButton);
    navigationItem()->setRightBarButtonItem(item);
    actionButton_ = item;
}

// The order matters: the header, the tab bar and the balance strip must exist before
// setSelectedTabType, because that call selects the tab in the bar and makes the header and the
// strip delegates of the new data source.
void LRVProfileViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    setTitle(foundation::localizedString("SNS_PROFILE_TITLE"));
    const ui::Rect bounds = view()->bounds();
    auto self = this->self<LRVProfileViewController>();
    if (profileType_ == 1) {
        profileView_ = LRVShopProfileView::initWithFrame(bounds, ports_.shop.images);
        // The screen owns the tab bar and the tab bar keeps this handler, so a strong pointer here
        // would form a cycle and neither would be freed.
        std::weak_ptr<LRVProfileViewController> weak = self;
        tabView_ = LRVProfileTabView::initWithSelection([weak](unsigned long type) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The source is switched first, so the scroll to the first row applies to the new
            // tab's rows.
            screen->setSelectedTabType(type);
            if (auto table = screen->tableView())
                table->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, true);
        });
    } else if (profileType_ == 0) {
        profileView_ = LRVProfileView::create(bounds, ports_);
    }
    rewardPointView_ = LRVRewardPointView::rewardPointViewFromNib(ports_.log);
    rewardPointView_->setPointViewType(0);
    view()->addSubview(rewardPointView_);
    setSelectedTabType(selectedTabType_);
    auto table = tableView();
    table->setDelegate(self);
    if (profileView_)
        table->setTableHeaderView(profileView_);
    updateUserProfileAnimated(false);
    refreshHeaderView_ = ListScreenSupport::addRefreshHeader(*table, view()->frame().width(), self);
    // Posted once per loaded screen, unlike the appear notification, which viewWillAppear posts
    // each time. A user without an identifier is not reported.
    if (user_ && user_->identifier()) {
        foundation::NotificationCenter::defaultCenter().post(
            LRVLogUserStatusViewDidVisitNotification, nullptr,
            Json{{"userIdentifier", *user_->identifier()}});
    }
    // Observing starts at load and is not tied to appearing, so a follow or block made on a screen
    // above this one still reaches memberRelationDidChange.
    ports_.relations->addObserver(std::static_pointer_cast<MemberRelationsObserver>(self));
    blockFlow_ = std::make_shared<ProfileBlockFlow>(
        ports_.blockPorts(), std::static_pointer_cast<ProfileBlockFlow::Screen>(self));
    // setSelectedTabType does not reload when the tab is 1, so without this call a seller's
    // profile opened on the products would not load its user.
    reloadUserProfileAndDataSource();
    // The strip shows only if the shop is on, the type is 1 and the tab is 1. A seller opened on
    // tab 0 starts with it hidden.
    rewardPointView_->setHidden(
        !(LRVApplicationMetadata::isShopEnabled() && profileType_ == 1 && selectedTabType_ == 1));
}

// Handles two cases: a change about the shown user, and any change at all when the member looks at
// their own profile, since the member's counts may move. A change about someone else on another
// user's profile is dropped. On the own profile, a follow of another user skips the local update
// and goes straight to the reload.
void LRVProfileViewController::memberRelationDidChange(const MemberRelation& relation) {
    if (!user_)
        return;
    const bool shownUser = relation.isAbout(*user_);
    if (!shownUser && !isOwnProfile())
        return;
    // Applied at once and before the visibility check, so that the opener's follow handler runs
    // even while this screen is covered.
    if (shownUser) {
        relation.applyTo(*user_);
        if (isViewLoaded()) {
            updateUserProfileAnimated(false);
            if (auto table = tableView())
                table->reloadData();
        }
        if (didFollowHandler_)
            didFollowHandler_(relation.follow);
    }
    // Out of sight, the requests are put off: the mark makes the next viewWillAppear reload once,
    // however many changes came in between.
    if (!isVisibleOrAppearing()) {
        willAppearActionType_ = 1;
        return;
    }
    // A follow's answer carries the user's state and count; the posts it may open (a member
    // unblocked since) are asked for again. A block's ends the follows both ways, so the
    // counts are asked for too, as are the member's own after any change.
    if (shownUser && !relation.block) {
        if (dataSource_)
            dataSource_->reloadDataAsynchronouslyWithCompletion(nullptr,
                                                                LRVProfileSupport::showError);
        return;
    }
    reloadUserProfileAndDataSource();
}

void LRVProfileViewController::viewDidLayoutSubviews() {
    SNSBaseViewController::viewDidLayoutSubviews();
    layoutProfileView();
    if (rewardPointView_) {
        // Pins the strip to the bottom edge: in a view 568 high, its top is at 568 - 48 = 520.
        const ui::Rect bounds = view()->bounds();
        rewardPointView_->setFrame(
            {0, bounds.height() - kPointViewHeight, bounds.width(), kPointViewHeight});
    }
}

// Switches the tab, its source and the strip. Tabs other than 1 reload and stop there; tab 1 goes
// on, for a seller, to show the strip and log the visit. Choosing the current tab again keeps a
// source that is the same object, but still runs the reload or the logging.
void LRVProfileViewController::setSelectedTabType(unsigned long type) {
    selectedTabType_ = type;
    if (tabView_)
        tabView_->setSelectedTabType(type);
    if (auto table = tableView()) {
        auto owner = std::static_pointer_cast<LRVProfileTableViewDataSourceOwner>(
            self<LRVProfileViewController>());
        setDataSource(dataSourceForTab(ports_, profileType_, type, user_, owner, *table));
    } else {
        setDataSource(nullptr);
    }
    if (auto table = tableView()) {
        // The strip lies over the table's last 48 points on the products tab, so an inset of 50
        // lets the last row scroll clear of it. It depends on the source in use, not on the tab
        // number, as an ordinary profile may carry tab 1.
        auto inset = table->contentInset();
        inset.bottom = std::dynamic_pointer_cast<LRVHookProductsDataSource>(dataSource_)
                           ? kProductsBottomInset
                           : 0;
        table->setContentInset(inset);
    }
    // Hidden first for every tab, then shown again below only for a seller on tab 1, so that both
    // early returns leave it hidden.
    if (rewardPointView_)
        rewardPointView_->setHidden(true);
    if (type != 1) {
        reloadUserProfileAndDataSource();
        return;
    }
    if (!isShownSeller())
        return;
    if (rewardPointView_)
        rewardPointView_->setHidden(false);
    if (user_ && user_->identifier())
        ports_.shop.visits->celebrityShown(*user_->identifier());
    ports_.log->stamp(UsageEvent::PointsShown, Json{{"on_view", "LRVProfileViewController"}});
    ports_.log->stamp(
        UsageEvent::ShopLimitedTabTapped,
        ports_.shop.visits->statusAttributes(user_ ? user_->identifier() : std::nullopt, false));
}

// The same object is ignored, which spares the table a needless reload. A null source is allowed
// and clears the table's source and both delegates.
void LRVProfileViewController::setDataSource(
    const std::shared_ptr<LRVBaseProfileTableViewDataSource>& dataSource) {
    if (dataSource == dataSource_)
        return;
    // Stored before it is connected, because viewControllerForDataSource and
    // tableViewForDataSource answer only the source held here, and the row heights come from it
    // too.
    dataSource_ = dataSource;
    auto table = tableView();
    if (table)
        table->setDataSource(dataSource);
    if (profileView_)
        profileView_->setInfoDelegate(dataSource);
    // The balance strip's "get points" opens the point offers as the shop's shortage alert
    // does: the products tab answers it.
    if (rewardPointView_)
        rewardPointView_->setDelegate(
            std::dynamic_pointer_cast<LRVRewardPointViewDelegate>(dataSource));
    if (table)
        table->reloadData();
    if (dataSource) {
        // The source gets the user before it is told of the scroll position, so whatever it works
        // out from the position concerns the right user.
        dataSource->updateUser(user_);
        dataSource->tableViewDidScroll();
    }
}

// Asks for the user and the tab's rows side by side and finishes once, when both have answered.
// Does nothing without a user or before the view is loaded, so callers need not check.
void LRVProfileViewController::reloadUserProfileAndDataSource() {
    if (!user_ || !isViewLoaded())
        return;
    // Worked out now, from the user as known before the request, since setUser may replace user_
    // before the group finishes. A link that is absent or does not parse counts as missing.
    const bool sellerWithoutPremiums =
        user_->isSeller() &&
        !(user_->shopPremiumsUrl() && foundation::URL::parse(*user_->shopPremiumsUrl()));
    struct Join {
        std::optional<foundation::Error> error;
    };
    // Shared by the failure handlers and the final step, and keeps only the first error: if the
    // user fails and then the rows fail, one message is shown, for the user.
    auto join = std::make_shared<Join>();
    auto group = std::make_shared<foundation::DispatchGroup>();
    std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
    // Each enter comes before its request starts and is matched by one leave on success or on
    // failure. A path without its leave would keep the final step from running, and the refresh
    // header would stay open.
    group->enter();
    ports_.profiles->reloadUser(
        user_,
        [weak, group](const std::shared_ptr<User>& user) {
            // The new user is in place before leave, so the final step runs with the header
            // already updated. An empty answer keeps the present user.
            if (auto screen = weak.lock(); screen && user)
                screen->setUser(user, false);
            group->leave();
        },
        [join, group](const foundation::Error& error) {
            if (!join->error)
                join->error = error;
            group->leave();
        });
    // The source is the one current at this moment; with none, the group waits for the user alone.
    if (dataSource_) {
        group->enter();
        dataSource_->reloadDataAsynchronouslyWithCompletion(
            [group] { group->leave(); },
            [join, group](const foundation::Error& error) {
                if (!join->error)
                    join->error = error;
                group->leave();
            });
    }
    group->notify([weak, join, sellerWithoutPremiums] {
        auto screen = weak.lock();
        if (!screen)
            return;
        // The pull-to-refresh header is closed before the result is looked at, so a failed load
        // closes it too.
        if (auto header = screen->refreshHeaderView(); header && screen->tableView())
            header->refreshScrollViewDataSourceDidFinishedLoading(*screen->tableView());
        if (join->error)
            showError(*join->error);
        else if (sellerWithoutPremiums)
            ui::ProgressOverlay::dismiss();
    });
}

void LRVProfileViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(true);
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
    // Observed from here until viewDidDisappear, so a profile covered by another screen does not
    // react to a URL action.
    center.addObserver(this, RootSceneNavigation::kURLSchemeNotification, nullptr,
                       [weak](const foundation::Notification& notification) {
                           if (auto screen = weak.lock())
                               screen->openURLSchemeNotificationHandler(notification.userInfo);
                       });
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // The menu offers block and unblock, which make no sense on one's own profile. With no user it
    // stays visible.
    if (auto item = actionButton(); item && item->customView())
        item->customView()->setHidden(user_ && user_->isMySelf());
    // Reloads only if a change while away or an opened segue asked for it; the mark is cleared
    // below so that the next return does not load again.
    if (willAppearActionType_ == 1)
        reloadUserProfileAndDataSource();
    willAppearActionType_ = 0;
    setHookProductList(LRVShopManager::productListForSellerSNSIdentifier(
        user_ && user_->identifier() ? *user_->identifier() : 0));
    // viewDidDisappear stops observing but keeps the list, and setHookProductList returns early
    // for the same list, so on a return the screen has to be added again here.
    if (hookProductList_)
        hookProductList_->addObserver(self<LRVProfileViewController>());
    // Captured by value, so the handlers below report the user shown at this appearance and do not
    // keep the screen alive.
    const Json info = userInfoForLog(user_);
    center.addObserver(this, ui::UIApplicationWillEnterForegroundNotification, nullptr,
                       [info](const foundation::Notification&) {
                           foundation::NotificationCenter::defaultCenter().post(
                               LRVLogUserStatusViewWillAppearNotification, nullptr, info);
                       });
    // Leaving the app counts as leaving the screen. Open, go to the background, return and close
    // gives appear, disappear, appear, disappear, so each visit has its end.
    for (const char* name : {ui::UIApplicationDidEnterBackgroundNotification,
                             ui::UIApplicationWillTerminateNotification}) {
        center.addObserver(this, name, nullptr, [info](const foundation::Notification&) {
            foundation::NotificationCenter::defaultCenter().post(
                LRVLogUserStatusViewDidDisappearNotification, nullptr, info);
        });
    }
    center.post(LRVLogUserStatusViewWillAppearNotification, nullptr, info);
    // The list may have been filled while the screen was away and not observing, so the badge is
    // read now and not left to the next update.
    if (tabView_ && hookProductList_)
        tabView_->setBadgeNumber(hookProductList_->badgeCount(), 1);
    if (auto table = tableView())
        table->reloadData();
}

// Lists are compared by identity for observing and by seller for loading. If seller 7's list is
// replaced by another object for seller 7, the observer moves over but nothing is requested; going
// from none or from seller 7 to seller 8 requests the list.
void LRVProfileViewController::setHookProductList(const std::shared_ptr<LRVHookProductList>& list) {
    if (list == hookProductList_)
        return;
    auto observer =
        std::static_pointer_cast<LRVHookProductListObserver>(self<LRVProfileViewController>());
    auto old = hookProductList_;
    if (old)
        old->removeObserver(observer);
    hookProductList_ = list;
    if (list)
        list->addObserver(observer);
    if (list && !(old && old->sellerSNSIdentifier() == list->sellerSNSIdentifier()))
        ports_.shop.products->reload(list, nullptr, nullptr);
}

void LRVProfileViewController::hookProductListDidUpdateMetadata(LRVHookProductList& list) {
    if (tabView_)
        tabView_->setBadgeNumber(list.badgeCount(), 1);
}

void LRVProfileViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(true);
    if (tabView_)
        tabView_->showGuidance();
    ports_.log->stamp(UsageEvent::ProfileShown, Json());
}

void LRVProfileViewController::viewDidDisappear(bool animated) {
    SNSBaseViewController::viewDidDisappear(animated);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(LRVLogUserStatusViewDidDisappearNotification, nullptr, userInfoForLog(user_));
    // Removed by name, so that other observations of this screen in the same center are left in
    // place.
    for (const char* name : {ui::UIApplicationWillEnterForegroundNotification,
                             ui::UIApplicationDidEnterBackgroundNotification,
                             ui::UIApplicationWillTerminateNotification})
        center.removeObserver(this, name);
    if (isShownSeller())
        ports_.log->stamp(
            UsageEvent::ShopProfileShown,
            ports_.shop.visits->statusAttributes(user_ ? user_->identifier() : std::nullopt, true));
    center.removeObserver(this, RootSceneNavigation::kURLSchemeNotification);
    if (hookProductList_)
        hookProductList_->removeObserver(self<LRVProfileViewController>());
}

// Acts only on the "maillink" action with a nonzero param1, and only for a shown seller; an
// ordinary profile has no products tab to go to.
void LRVProfileViewController::openURLSchemeNotificationHandler(const Json& userInfo) {
    if (foundation::json::string(userInfo, "action") != "maillink")
        return;
    const std::int64_t param = foundation::json::integer(userInfo, "param1");
    if (param != 0 && isShownSeller())
        setSelectedTabType(1);
}

void LRVProfileViewController::tapActionButton() {
    ports_.log->stamp(UsageEvent::ProfileActionTapped, Json());
    const bool blocked = user_ && user_->block().value_or(false);
    auto sheet = std::make_shared<ui::ActionSheet>();
    std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
    sheet->addButtonWithTitle(
        foundation::localizedString(blocked ? "SNS_PROFILE_ACTIONSHEET_BUTTON_2"
                                            : "SNS_PROFILE_ACTIONSHEET_BUTTON_1"),
        [weak] {
            // The title was fixed when the sheet opened, but the block state is read again at the
            // tap, as a relation change may have arrived meanwhile. The sheet does not keep the
            // screen alive.
            auto screen = weak.lock();
            if (!screen || !screen->blockFlow_ || !screen->user_ || !screen->user_->identifier())
                return;
            screen->blockFlow_->blockItemChosen(*screen->user_->identifier(),
                                                screen->user_->block().value_or(false));
        });
    // addButtonWithTitle returns the new button's index, which marks it as the cancel button.
    sheet->setCancelButtonIndex(
        sheet->addButtonWithTitle(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_1")));
    if (auto tabs = tabBarController())
        sheet->showFromTabBar(tabs->tabBar());
    else
        sheet->showInView(view());
}

// Shown over the tab bar controller when there is one, so that the sign-up covers the tabs as
// well; otherwise over this screen.
void LRVProfileViewController::askRegistration(std::function<void()> done) {
    std::shared_ptr<ui::ViewController> over = tabBarController();
    LRVRegistrationNavigationController::showFromViewController(
        over ? over : self<LRVProfileViewController>(), 16, std::move(done));
}

void LRVProfileViewController::confirmBlock(std::function<void()> yes) {
    auto navigation = navigationController();
    std::weak_ptr<ui::NavigationBar> bar =
        navigation ? navigation->navigationBar() : std::shared_ptr<ui::NavigationBar>();
    // Blocks the back button while the question is open, so the member cannot leave the screen
    // under the alert. Both answers must turn the bar on again, or it would stay dead for the
    // other screens of this stack.
    if (auto shown = bar.lock())
        shown->setUserInteractionEnabled(false);
    auto alert = std::make_shared<KVTCustomAlertView>(
        std::nullopt, foundation::localizedString("SNS_PROFILE_BLOCK_ALERT"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    [bar](KVTCustomAlertView&) {
                                        if (auto shown = bar.lock())
                                            shown->setUserInteractionEnabled(true);
                                    });
    alert->addButtonWithTitle(foundation::localizedString("ALERT_BUTTON_YES"),
                              [bar, yes = std::move(yes)](KVTCustomAlertView&) {
                                  if (auto shown = bar.lock())
                                      shown->setUserInteractionEnabled(true);
                                  // Runs after the bar is usable again, so whatever the block flow
                                  // does next does not start with a locked bar.
                                  yes();
                              });
    alert->showWithMaskType(1);
}

// Follow is cleared only when `endsFollow` says so; otherwise its value is untouched. The header
// is filled and sized again after the user changes, since it reads the state from there.
void LRVProfileViewController::showBlocked(bool blocked, bool endsFollow) {
    if (user_) {
        if (endsFollow)
            user_->setFollow(false);
        user_->setBlock(blocked);
    }
    // The header, the rows and the counts took the answer as a relation already.
    if (auto table = tableView())
        table->reloadData();
    updateUserProfileAnimated(false);
    ui::ProgressOverlay::showSuccessWithStatus(foundation::localizedString(
        blocked ? "SNS_PROFILE_BLOCK_ALERT_COMPLETE" : "SNS_PROFILE_BLOCK_ALERT_COMPLETE_2"));
}

std::shared_ptr<ui::ViewController> LRVProfileViewController::viewControllerForDataSource(
    const LRVBaseProfileTableViewDataSource* dataSource) {
    // A source that has been replaced by a tab change may still finish its work and ask for its
    // screen. It gets null, so it cannot act on a screen that now shows another source.
    if (!dataSource || dataSource != dataSource_.get())
        return nullptr;
    return self<LRVProfileViewController>();
}

std::shared_ptr<ui::TableView> LRVProfileViewController::tableViewForDataSource(
    const LRVBaseProfileTableViewDataSource* dataSource) {
    // The same check as above: a replaced source must not touch the table, whose rows now belong
    // to another one.
    if (!dataSource || dataSource != dataSource_.get())
        return nullptr;
    return tableView();
}

double LRVProfileViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                  const ui::IndexPath& indexPath) {
    return dataSource_
               ? dataSource_->heightForCellAtIndex(static_cast<unsigned long>(indexPath.row))
               : 0;
}

// The tab bar serves as the section header of a seller's table. An ordinary profile has none, so
// the height is 0 and the view is null.
double LRVProfileViewController::tableViewHeightForHeaderInSection(ui::TableView&, long) {
    return tabView_ ? tabView_->frame().height() : 0;
}

std::shared_ptr<ui::View> LRVProfileViewController::tableViewViewForHeaderInSection(ui::TableView&,
                                                                                    long) {
    return tabView_;
}

// The scroll goes to both the pull-to-refresh header and the current source, which gets the same
// call when it is first connected.
void LRVProfileViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDidScroll(scrollView);
    if (dataSource_)
        dataSource_->tableViewDidScroll();
}

void LRVProfileViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDidEndDragging(scrollView);
}

void LRVProfileViewController::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView&) {
    reloadUserProfileAndDataSource();
}

// Loading if either request is still running, in line with the reload that waits for both.
bool LRVProfileViewController::refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView&) {
    return ports_.profiles->isLoading() || (dataSource_ && dataSource_->isLoadingData());
}

std::optional<double> LRVProfileViewController::refreshTableHeaderDataSourceLastUpdated(
    ui::RefreshTableHeaderView&) {
    return foundation::Clock::current().now();
}

void LRVProfileViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                               const ui::SegueSender& sender) {
    SNSBaseViewController::prepareForSegue(segue, sender);
    std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
    const auto opening =
        openings_->open(segue->identifier(), user_, std::exchange(seguePost_, nullptr),
                        isFromNotificationView(), [weak] {
                            auto screen = weak.lock();
                            if (auto table = screen ? screen->tableView() : nullptr)
                                table->reloadData();
                        });
    // The same mark as for a change while out of sight: viewWillAppear reloads when the opened
    // screen is closed.
    if (opening.reloadOnReturn)
        willAppearActionType_ = 1;
    if (auto destination = segue->destinationViewController())
        std::visit(
            [&destination](const auto& handOver) {
                // A segue with nothing to hand over carries monostate. The test is made at compile
                // time, so no call of give has to exist for that type.
                if constexpr (!std::is_same_v<std::decay_t<decltype(handOver)>, std::monostate>)
                    ScreenHandOver::give(*destination, handOver);
            },
            opening.handOver);
    if (opening.significantEvent)
        Rovinel::userDidSignificantEvent(true);
}

void LRVProfileViewController::performSegueWithPost(const std::string& identifier,
                                                    std::shared_ptr<Post> post) {
    // Stored first, because performing the segue leads to prepareForSegue, which takes the post
    // from here. A null post is valid and also replaces any left over.
    seguePost_ = std::move(post);
    performSegueWithIdentifier(identifier, {});
}
