#include "app/profile/LRVProfileViewController.h"

#include <utility>
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVHookProductsDataSource.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/LRVShopManager.h"
#include "app/profile/BlockManager.h"
#include "app/profile/LRVProfileSupport.h"
#include "app/profile/LRVProfileTabView.h"
#include "app/profile/LRVProfileTimelineDataSource.h"
#include "app/profile/LRVProfileTimelineLegacyDataSource.h"
#include "app/profile/LRVProfileView.h"
#include "app/profile/LRVShopProfileView.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/profile/ProfileSettingHandOver.h"
#include "app/profile/ProfileSettingViewController.h"
#include "app/profile/UsersViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LRVBaseProfileTableViewDataSource.h"
#include "app/social/LRVProfileBaseView.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/Localization.h"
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

constexpr const char* kPhotoSegue = "MyPostDetail_Photo";
constexpr const char* kCommentSegue = "MyPostDetail_Comment";
constexpr const char* kOtherSegue = "MyPostDetail_Other";
constexpr const char* kLikeListSegue = "LikeList";
constexpr const char* kFollowerListSegue = "FollowerList";
constexpr const char* kFollowListSegue = "FollowList";
constexpr const char* kLikePostListSegue = "LikePostList";
constexpr const char* kSettingProfileSegue = "SettingProfile";
constexpr double kTableTop = 64;
// The scene of the news tab's root screen in the main storyboard.
constexpr const char* kNewsScene = "Notification";

}  // namespace

void LRVProfileViewController::registerScene() {
    ScreenHandOver::accept(&LRVProfileViewController::receive);
    if (!BaseScreenSupport::registerSceneOnce<LRVProfileViewController>(kStoryboardName,
                                                                        kStoryboardIdentifier))
        return;
    UsersViewController::registerScene();
    ProfileSettingViewController::registerScene();
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, kStoryboardIdentifier,
        {{kPhotoSegue, TimelineScenes::kPostIdentifier},
         {kCommentSegue, TimelineScenes::kPostIdentifier},
         {kOtherSegue, TimelineScenes::kPostIdentifier},
         {kLikeListSegue, UsersViewController::kStoryboardIdentifier},
         {kFollowerListSegue, UsersViewController::kStoryboardIdentifier},
         {kFollowListSegue, UsersViewController::kStoryboardIdentifier},
         {kLikePostListSegue, TimelineScenes::kLikePostIdentifier},
         {kSettingProfileSegue, ProfileSettingViewController::kStoryboardIdentifier}});
}

std::shared_ptr<LRVProfileViewController> LRVProfileViewController::defaultViewController() {
    registerScene();
    return BaseScreenSupport::instantiate<LRVProfileViewController>(kStoryboardName,
                                                                    kStoryboardIdentifier);
}

void LRVProfileViewController::prepareWithUser(const std::shared_ptr<User>& user) {
    setUser(user, false);
}

void LRVProfileViewController::prepareWithUser(const std::shared_ptr<User>& user,
                                               unsigned long withSelectedTabType) {
    prepareWithUser(user);
    if (user && user->isSeller())
        selectedTabType_ = withSelectedTabType;
}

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

void LRVProfileViewController::setUser(const std::shared_ptr<User>& user, bool animated) {
    user_ = user;
    profileType_ = LRVApplicationMetadata::isShopEnabled() &&
                           LRVApplicationMetadata::isSellerUserID(identifierJSON(user))
                       ? 1
                       : 0;
    updateUserProfileAnimated(animated);
}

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

void LRVProfileViewController::layoutProfileView() {
    auto table = tableView();
    if (!profileView_ || !table)
        return;
    profileView_->sizeFit();
    table->setTableHeaderView(profileView_);
}

bool LRVProfileViewController::isFromNotificationView() const {
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty())
        return false;
    // The news tab's root, known by its scene: the news screen is another feature's.
    return navigation->viewControllers().front()->storyboardIdentifier() == kNewsScene;
}

bool LRVProfileViewController::isOwnProfile() const {
    return LRVAccountManager::currentAccount().hasSNSIdentifier(identifierJSON(user_));
}

void LRVProfileViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, kTableTop, bounds.width(), bounds.height() - kTableTop),
        ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(graphics::Color::rgb255(238, 238, 240));
    root->addSubview(table);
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

void LRVProfileViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    setTitle(foundation::localizedString("SNS_PROFILE_TITLE"));
    const ui::Rect bounds = view()->bounds();
    auto self = this->self<LRVProfileViewController>();
    if (profileType_ == 1) {
        profileView_ = LRVShopProfileView::initWithFrame(bounds);
        std::weak_ptr<LRVProfileViewController> weak = self;
        tabView_ = LRVProfileTabView::initWithSelection([weak](unsigned long type) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->setSelectedTabType(type);
            if (auto table = screen->tableView())
                table->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, true);
        });
    } else if (profileType_ == 0) {
        profileView_ = LRVProfileView::create(bounds);
    }
    rewardPointView_ = LRVRewardPointView::rewardPointViewFromNib();
    rewardPointView_->setPointViewType(0);
    view()->addSubview(rewardPointView_);
    setSelectedTabType(selectedTabType_);
    auto table = tableView();
    table->setDelegate(self);
    if (profileView_)
        table->setTableHeaderView(profileView_);
    updateUserProfileAnimated(false);
    const ui::Rect tableBounds = table->bounds();
    auto header = std::make_shared<ui::RefreshTableHeaderView>(
        ui::Rect(0, -tableBounds.height(), view()->frame().width(), tableBounds.height()),
        "grayArrow.png", graphics::Color::lightGray());
    header->setBackgroundColor(graphics::Color::clear());
    header->setDelegate(self);
    table->addSubview(header);
    refreshHeaderView_ = header;
    if (user_ && user_->identifier()) {
        foundation::NotificationCenter::defaultCenter().post(
            LRVLogUserStatusViewDidVisitNotification, nullptr,
            Json{{"userIdentifier", *user_->identifier()}});
    }
    MemberRelations::sharedRelations().addObserver(
        std::static_pointer_cast<MemberRelationsObserver>(self));
    reloadUserProfileAndDataSource();
    rewardPointView_->setHidden(
        !(LRVApplicationMetadata::isShopEnabled() && profileType_ == 1 && selectedTabType_ == 1));
}

// The relations hold their observers weakly.
LRVProfileViewController::~LRVProfileViewController() = default;

void LRVProfileViewController::memberRelationDidChange(const MemberRelation& relation) {
    if (!user_)
        return;
    const bool shownUser = relation.isAbout(*user_);
    if (!shownUser && !isOwnProfile())
        return;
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
        const ui::Rect bounds = view()->bounds();
        rewardPointView_->setFrame(
            {0, bounds.height() - kPointViewHeight, bounds.width(), kPointViewHeight});
    }
}

std::shared_ptr<LRVBaseProfileTableViewDataSource> LRVProfileViewController::dataSourceForTabType(
    unsigned long type) {
    auto table = tableView();
    if (!table)
        return nullptr;
    auto owner = std::static_pointer_cast<LRVProfileTableViewDataSourceOwner>(
        self<LRVProfileViewController>());
    if (profileType_ == 0) {
        return LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<
            LRVProfileTimelineLegacyDataSource>(user_, owner, *table);
    }
    if (profileType_ == 1 && type == 0) {
        return LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<
            LRVProfileTimelineDataSource>(user_, owner, *table);
    }
    if (profileType_ == 1 && type == 1) {
        return LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<
            LRVHookProductsDataSource>(user_, owner, *table);
    }
    return nullptr;
}

void LRVProfileViewController::setSelectedTabType(unsigned long type) {
    selectedTabType_ = type;
    if (tabView_)
        tabView_->setSelectedTabType(type);
    setDataSource(dataSourceForTabType(type));
    if (auto table = tableView()) {
        auto inset = table->contentInset();
        inset.bottom = std::dynamic_pointer_cast<LRVHookProductsDataSource>(dataSource_)
                           ? kProductsBottomInset
                           : 0;
        table->setContentInset(inset);
    }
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
        LRVLogUserStatus::sharedObject().logCelebrityWithUserIdentifier(*user_->identifier());
    auto& log = UserLogManager::sharedManager();
    log.stamp(UsageEvent::PointsShown, Json{{"on_view", "LRVProfileViewController"}});
    log.stamp(UsageEvent::ShopLimitedTabTapped, userStatusAttributes(false));
}

void LRVProfileViewController::setDataSource(
    const std::shared_ptr<LRVBaseProfileTableViewDataSource>& dataSource) {
    if (dataSource == dataSource_)
        return;
    dataSource_ = dataSource;
    auto table = tableView();
    if (table)
        table->setDataSource(dataSource);
    if (profileView_)
        profileView_->setInfoDelegate(dataSource);
    if (table)
        table->reloadData();
    if (dataSource) {
        dataSource->updateUser(user_);
        dataSource->tableViewDidScroll();
    }
}

void LRVProfileViewController::reloadUserProfileAndDataSource() {
    if (!user_ || !isViewLoaded())
        return;
    const bool sellerWithoutPremiums =
        user_->isSeller() &&
        !(user_->shopPremiumsUrl() && foundation::URL::parse(*user_->shopPremiumsUrl()));
    struct Join {
        std::optional<foundation::Error> error;
    };
    auto join = std::make_shared<Join>();
    auto group = std::make_shared<foundation::DispatchGroup>();
    std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
    group->enter();
    LRVUsersProfileDataManager::sharedManager().reloadUser(
        user_,
        [weak, group](const std::shared_ptr<User>& user) {
            if (auto screen = weak.lock(); screen && user)
                screen->setUser(user, false);
            group->leave();
        },
        [join, group](const foundation::Error& error) {
            if (!join->error)
                join->error = error;
            group->leave();
        });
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
        if (auto header = screen->refreshHeaderView(); header && screen->tableView())
            header->refreshScrollViewDataSourceDidFinishedLoading(*screen->tableView());
        if (join->error)
            showError(*join->error);
        else if (sellerWithoutPremiums)
            ui::ProgressOverlay::dismiss();
    });
}

Json LRVProfileViewController::userInfoForLog() const {
    return Json{{"userIdentifier", identifierJSON(user_)}, {"class", "LRVProfileViewController"}};
}

Json LRVProfileViewController::userStatusAttributes(bool withStayedTime) const {
    auto& account = LRVAccountManager::currentAccount();
    auto& status = LRVLogUserStatus::sharedObject();
    const LRVLogTimer* timer = nullptr;
    std::shared_ptr<LRVLogCelebrity> celebrity;
    if (withStayedTime && user_ && user_->identifier()) {
        celebrity = status.logCelebrityWithUserIdentifier(*user_->identifier());
        timer = celebrity ? celebrity->logTimer().get() : nullptr;
    }
    Json attributes = status.logAttributes(timer);
    attributes["user_type"] = LRVUserLog::accountLevelForUserLog(account);
    attributes["user_id"] = account.SNSIdentifier().value_or(0);
    attributes["target_id"] = user_ && user_->identifier() ? *user_->identifier() : 0;
    if (withStayedTime && !attributes.contains("stayed_time"))
        attributes["stayed_time"] = "";
    return attributes;
}

void LRVProfileViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(true);
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
    center.addObserver(this, RootSceneNavigation::kURLSchemeNotification, nullptr,
                       [weak](const foundation::Notification& notification) {
                           if (auto screen = weak.lock())
                               screen->openURLSchemeNotificationHandler(notification.userInfo);
                       });
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    if (auto item = actionButton(); item && item->customView())
        item->customView()->setHidden(user_ && user_->isMySelf());
    if (willAppearActionType_ == 1)
        reloadUserProfileAndDataSource();
    willAppearActionType_ = 0;
    setHookProductList(LRVShopManager::productListForSellerSNSIdentifier(
        user_ && user_->identifier() ? *user_->identifier() : 0));
    if (hookProductList_)
        hookProductList_->addObserver(self<LRVProfileViewController>());
    const Json info = userInfoForLog();
    center.addObserver(this, ui::UIApplicationWillEnterForegroundNotification, nullptr,
                       [info](const foundation::Notification&) {
                           foundation::NotificationCenter::defaultCenter().post(
                               LRVLogUserStatusViewWillAppearNotification, nullptr, info);
                       });
    for (const char* name : {ui::UIApplicationDidEnterBackgroundNotification,
                             ui::UIApplicationWillTerminateNotification}) {
        center.addObserver(this, name, nullptr, [info](const foundation::Notification&) {
            foundation::NotificationCenter::defaultCenter().post(
                LRVLogUserStatusViewDidDisappearNotification, nullptr, info);
        });
    }
    center.post(LRVLogUserStatusViewWillAppearNotification, nullptr, info);
    if (tabView_ && hookProductList_)
        tabView_->setBadgeNumber(hookProductList_->badgeCount(), 1);
    if (auto table = tableView())
        table->reloadData();
}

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
        LRVShopManager::reloadProductList(list, nullptr, nullptr);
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
    UserLogManager::sharedManager().stamp(UsageEvent::ProfileShown);
}

void LRVProfileViewController::viewDidDisappear(bool animated) {
    SNSBaseViewController::viewDidDisappear(animated);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(LRVLogUserStatusViewDidDisappearNotification, nullptr, userInfoForLog());
    for (const char* name : {ui::UIApplicationWillEnterForegroundNotification,
                             ui::UIApplicationDidEnterBackgroundNotification,
                             ui::UIApplicationWillTerminateNotification})
        center.removeObserver(this, name);
    if (isShownSeller())
        UserLogManager::sharedManager().stamp(UsageEvent::ShopProfileShown,
                                              userStatusAttributes(true));
    center.removeObserver(this, RootSceneNavigation::kURLSchemeNotification);
    if (hookProductList_)
        hookProductList_->removeObserver(self<LRVProfileViewController>());
}

void LRVProfileViewController::openURLSchemeNotificationHandler(const Json& userInfo) {
    if (foundation::json::string(userInfo, "action") != "maillink")
        return;
    const std::int64_t param = foundation::json::integer(userInfo, "param1");
    if (param != 0 && isShownSeller())
        setSelectedTabType(1);
}

void LRVProfileViewController::tapActionButton() {
    UserLogManager::sharedManager().stamp(UsageEvent::ProfileActionTapped);
    const bool blocked = user_ && user_->block().value_or(false);
    auto sheet = std::make_shared<ui::ActionSheet>();
    std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
    sheet->addButtonWithTitle(
        foundation::localizedString(blocked ? "SNS_PROFILE_ACTIONSHEET_BUTTON_2"
                                            : "SNS_PROFILE_ACTIONSHEET_BUTTON_1"),
        [weak] {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (LRVAccountManager::currentAccount().isSNSUser()) {
                screen->actionBlockWithCompletion(nullptr, nullptr);
                return;
            }
            std::shared_ptr<ui::ViewController> over = screen->tabBarController();
            LRVRegistrationNavigationController::showFromViewController(
                over ? over : screen, 16, [weak] {
                    auto screen = weak.lock();
                    if (!screen || !LRVAccountManager::currentAccount().isSNSUser())
                        return;
                    std::weak_ptr<LRVProfileViewController> again = screen;
                    screen->actionBlockWithCompletion(
                        [again] {
                            if (auto screen = again.lock())
                                screen->reloadUserProfileAndDataSource();
                        },
                        nullptr);
                });
        });
    sheet->setCancelButtonIndex(
        sheet->addButtonWithTitle(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_1")));
    if (auto tabs = tabBarController())
        sheet->showFromTabBar(tabs->tabBar());
    else
        sheet->showInView(view());
}

void LRVProfileViewController::showBlockResult(bool blocked) {
    // The header, the rows and the counts took the answer as a relation already.
    if (auto table = tableView())
        table->reloadData();
    updateUserProfileAnimated(false);
    ui::ProgressOverlay::showSuccessWithStatus(foundation::localizedString(
        blocked ? "SNS_PROFILE_BLOCK_ALERT_COMPLETE" : "SNS_PROFILE_BLOCK_ALERT_COMPLETE_2"));
}

void LRVProfileViewController::actionBlockWithCompletion(Completion completion, Failure failure) {
    if (!user_ || !user_->identifier())
        return;
    const std::int64_t identifier = *user_->identifier();
    std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
    auto failed = [failure](const foundation::Error& error) {
        showError(error);
        if (failure)
            failure(error);
    };
    if (user_->block().value_or(false)) {
        ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Clear);
        BlockManager::removeBlockWithIdentifier(
            identifier,
            [weak, completion](bool blocked, std::int64_t) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                screen->user_->setBlock(blocked);
                screen->showBlockResult(blocked);
                if (completion)
                    completion();
            },
            failed);
        return;
    }
    UserLogManager::sharedManager().stamp(UsageEvent::ProfileBlockTapped);
    auto navigation = navigationController();
    std::weak_ptr<ui::NavigationBar> bar =
        navigation ? navigation->navigationBar() : std::shared_ptr<ui::NavigationBar>();
    if (auto shown = bar.lock())
        shown->setUserInteractionEnabled(false);
    auto alert = std::make_shared<KVTCustomAlertView>(
        std::nullopt, foundation::localizedString("SNS_PROFILE_BLOCK_ALERT"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    [bar](KVTCustomAlertView&) {
                                        if (auto shown = bar.lock())
                                            shown->setUserInteractionEnabled(true);
                                    });
    alert->addButtonWithTitle(
        foundation::localizedString("ALERT_BUTTON_YES"),
        [bar, weak, identifier, completion, failed](KVTCustomAlertView&) {
            if (auto shown = bar.lock())
                shown->setUserInteractionEnabled(true);
            ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Clear);
            if (!weak.lock())
                return;
            BlockManager::addBlockWithIdentifier(
                identifier,
                [weak, completion](bool blocked, std::int64_t blockedIdentifier) {
                    auto screen = weak.lock();
                    if (!screen)
                        return;
                    if (blocked)
                        screen->user_->setFollow(false);
                    screen->user_->setBlock(blocked);
                    screen->showBlockResult(blocked);
                    UserLogManager::sharedManager().stamp(
                        UsageEvent::ProfileBlocked,
                        Json{{"block_user_id", blockedIdentifier},
                             {"block_owner_user_id",
                              LRVAccountManager::currentAccount().SNSIdentifier().value_or(0)}});
                    if (completion)
                        completion();
                },
                failed);
        });
    alert->showWithMaskType(1);
}

std::shared_ptr<ui::ViewController> LRVProfileViewController::viewControllerForDataSource(
    const LRVBaseProfileTableViewDataSource* dataSource) {
    if (!dataSource || dataSource != dataSource_.get())
        return nullptr;
    return self<LRVProfileViewController>();
}

std::shared_ptr<ui::TableView> LRVProfileViewController::tableViewForDataSource(
    const LRVBaseProfileTableViewDataSource* dataSource) {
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

double LRVProfileViewController::tableViewHeightForHeaderInSection(ui::TableView&, long) {
    return tabView_ ? tabView_->frame().height() : 0;
}

std::shared_ptr<ui::View> LRVProfileViewController::tableViewViewForHeaderInSection(ui::TableView&,
                                                                                    long) {
    return tabView_;
}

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

bool LRVProfileViewController::refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView&) {
    return LRVUsersProfileDataManager::sharedManager().isLoading() ||
           (dataSource_ && dataSource_->isLoadingData());
}

std::optional<double> LRVProfileViewController::refreshTableHeaderDataSourceLastUpdated(
    ui::RefreshTableHeaderView&) {
    return foundation::Clock::current().now();
}

void LRVProfileViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                               const ui::SegueSender& sender) {
    SNSBaseViewController::prepareForSegue(segue, sender);
    const std::string& identifier = segue->identifier();
    const auto previousType =
        isOwnProfile() ? PreviousControllerType::OwnProfile : PreviousControllerType::UserProfile;
    auto destination = segue->destinationViewController();
    auto& log = UserLogManager::sharedManager();
    const std::shared_ptr<Post> post = std::exchange(seguePost_, nullptr);

    if (destination &&
        (identifier == kPhotoSegue || identifier == kCommentSegue || identifier == kOtherSegue)) {
        PostHandOver handOver{.post = post, .previousControllerType = previousType};
        // Heard once per opened screen: the post is gone after the first.
        std::weak_ptr<LRVProfileViewController> weak = self<LRVProfileViewController>();
        auto told = std::make_shared<bool>(false);
        handOver.deleteCompleteHandler = [weak, told](const std::shared_ptr<Post>& deleted) {
            if (std::exchange(*told, true))
                return;
            auto screen = weak.lock();
            if (!screen || !screen->user_)
                return;
            LRVUsersProfileDataManager::sharedManager().removePosts({deleted},
                                                                    screen->user_->identifier());
            if (auto table = screen->tableView())
                table->reloadData();
        };
        const bool own =
            post && post->user() &&
            LRVAccountManager::currentAccount().hasSNSIdentifier(identifierJSON(post->user()));
        log.stamp(UsageEvent::ProfilePostOpened, Json{{"view_type", own ? 1 : 2}});
        if (identifier == kPhotoSegue) {
            handOver.isScrollToBottom = false;
            handOver.previousActionType = PreviousActionType::Picture;
            handOver.keyboardIsOpen = false;
        } else if (identifier == kCommentSegue) {
            handOver.isScrollToBottom = true;
            handOver.previousActionType = PreviousActionType::CommentButton;
            handOver.keyboardIsOpen = true;
            handOver.isFromNotificationView = true;
        } else {
            handOver.previousActionType = PreviousActionType::Post;
            handOver.keyboardIsOpen = false;
        }
        ScreenHandOver::give(*destination, handOver);
        if (identifier != kCommentSegue && isFromNotificationView())
            Rovinel::userDidSignificantEvent(true);
        return;
    }
    if (destination && (identifier == kLikeListSegue || identifier == kFollowerListSegue ||
                        identifier == kFollowListSegue)) {
        UsersHandOver users{.previousControllerType = previousType};
        willAppearActionType_ = 1;
        const bool own = isOwnProfile();
        const bool official = user_ && user_->userType() == 2;
        if (identifier == kLikeListSegue) {
            users.identifier = post ? post->identifier() : std::nullopt;
            users.type = UsersHandOver::kTypeLikes;
            log.stamp(UsageEvent::ProfileLikersTapped,
                      Json{{"view_type", own ? 1 : 2}, {"user_id", identifierJSON(user_)}});
        } else if (identifier == kFollowerListSegue) {
            users.type = UsersHandOver::kTypeFollowers;
            users.identifier = user_ ? user_->identifier() : std::nullopt;
            if (official)
                log.stamp(
                    UsageEvent::CelebrityProfileFollowCountTapped,
                    Json{{"user_id", identifierJSON(user_)},
                         {"follow_count", std::to_string(user_->followersCount().value_or(0))}});
            log.stamp(own ? UsageEvent::OwnProfileFollowersTapped
                          : UsageEvent::UserProfileFollowersTapped);
        } else {
            users.type = UsersHandOver::kTypeFollows;
            users.identifier = user_ ? user_->identifier() : std::nullopt;
            if (official)
                log.stamp(
                    UsageEvent::CelebrityProfileFollowerCountTapped,
                    Json{{"user_id", identifierJSON(user_)},
                         {"follower_count", std::to_string(user_->followsCount().value_or(0))}});
            log.stamp(own ? UsageEvent::OwnProfileFollowsTapped
                          : UsageEvent::UserProfileFollowsTapped);
        }
        ScreenHandOver::give(*destination, users);
        return;
    }
    if (identifier == kLikePostListSegue) {
        log.stamp(UsageEvent::ProfileLikedPostsTapped);
    } else if (identifier == kSettingProfileSegue) {
        if (destination)
            ScreenHandOver::give(*destination, ProfileSettingHandOver{.user = user_});
        willAppearActionType_ = 1;
        log.stamp(UsageEvent::ProfileEditTapped);
    }
}

void LRVProfileViewController::performSegueWithPost(const std::string& identifier,
                                                    std::shared_ptr<Post> post) {
    seguePost_ = std::move(post);
    performSegueWithIdentifier(identifier, {});
}
