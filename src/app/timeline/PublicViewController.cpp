#include "app/timeline/PublicViewController.h"

#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LRVHashtag.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/support/ErrorManager.h"
#include "app/timeline/LRVCelebritiesDataManager.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "app/timeline/LRVRemoteAlertMessage.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PopularDataManager.h"
#include "app/timeline/PostViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kPostDetailSegue = "PublicPostDetail";
constexpr const char* kProfileSegue = "PublicPostProfile";
constexpr const char* kFollowerSegue = "PublicFollower";
constexpr const char* kFollowSegue = "PublicFollow";

// Usage stamps at the start and end of a switch to each inner tab.
constexpr UsageEvent kSwitchStartStamps[] = {
    UsageEvent::CelebritiesTabTapped, UsageEvent::PopularTabTapped, UsageEvent::HashtagSearchShown};
constexpr UsageEvent kSwitchEndStamps[] = {UsageEvent::CelebritiesShown, UsageEvent::PopularShown,
                                           UsageEvent::NewPostsShown};
constexpr const char* kTitleKeys[] = {"SNS_OFFICIAL_TITLE", "SNS_POPULAR_TITLE", "SNS_NEWS_TITLE"};

}  // namespace

Json PublicViewController::identifierValue(const std::optional<std::int64_t>& identifier) {
    return identifier ? Json(*identifier) : Json(nullptr);
}

void PublicViewController::registerScene() {
    ScreenHandOver::accept(&PublicViewController::receive);
    if (!BaseScreenSupport::registerSceneOnce<PublicViewController>(kStoryboardName,
                                                                    kStoryboardIdentifier))
        return;
    PostViewController::registerScene();
    LikePostViewController::registerScene();
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, kStoryboardIdentifier,
        {{kPostDetailSegue, PostViewController::kStoryboardIdentifier},
         {kProfileSegue, ProfileScenes::kProfileIdentifier},
         {kFollowerSegue, ProfileScenes::kUsersIdentifier},
         {kFollowSegue, ProfileScenes::kUsersIdentifier}});
}

void PublicViewController::receive(const PublicHandOver& handOver) {
    if (handOver.isFromNotificationView)
        setIsFromNotificationView(*handOver.isFromNotificationView);
    if (handOver.selectedIndex)
        setSelectedIndex(*handOver.selectedIndex);
}

PublicViewController::PublicViewController() = default;

PublicViewController::~PublicViewController() {
    if (!observing_)
        return;
    if (foundation::Shared<LRVApplicationMetadata>::exists())
        LRVApplicationMetadata::removeObserver(this);
    if (foundation::Shared<LRVCelebritiesDataManager>::exists())
        LRVCelebritiesDataManager::sharedManager().removeObserver(this);
    if (foundation::Shared<PopularDataManager>::exists())
        PopularDataManager::sharedManager().removeObserver(this);
    if (LRVAccountManager::hasSharedInstance()) {
        if (const auto& account = LRVAccountManager::sharedInstance().currentAccountPointer())
            account->removeObserver(this);
    }
}

std::shared_ptr<ui::Button> PublicViewController::menuButton(long index) const {
    return index >= 0 && index < 3 ? menuButtons_[index].lock() : nullptr;
}

std::shared_ptr<ui::ImageView> PublicViewController::selImageView(long index) const {
    return index >= 0 && index < 3 ? selImageViews_[index].lock() : nullptr;
}

std::shared_ptr<ui::Label> PublicViewController::menuLabel(long index) const {
    return index >= 0 && index < 3 ? menuLabels_[index].lock() : nullptr;
}

// The storyboard scene: the pink header with the three tab buttons, their selection
// images and labels, and the table 60 points from the top.
void PublicViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    makeHeader();
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, kTableTop, bounds.width(), bounds.height() - kTableTop),
        ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    // The tab bar covers the last 49 points.
    table->setContentInset({0, 0, 49, 0});
    registerCellPrototypes(*table);
    root->addSubview(table);
    tableView_ = table;
}

void PublicViewController::makeHeader() {
    auto root = view();
    const double width = root->bounds().width();
    auto header = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, kTableTop));
    header->setImage(graphics::Image::named("public_header_bg"));
    header->setBackgroundColor(graphics::Color::rgb255(219, 87, 115));
    root->addSubview(header);
    const double tabWidth = width / 3;
    for (long k = 0; k < 3; ++k) {
        const ui::Rect frame(tabWidth * static_cast<double>(k), 20, tabWidth, kTableTop - 20);
        auto selection = std::make_shared<ui::ImageView>(frame);
        selection->setImage(graphics::Image::named("public_tab_selected"));
        root->addSubview(selection);
        selImageViews_[k] = selection;
        auto button = std::make_shared<ui::Button>(frame);
        button->setBackgroundImage(graphics::Image::named("public_tab"), ui::ControlStateNormal);
        root->addSubview(button);
        menuButtons_[k] = button;
        auto label = std::make_shared<ui::Label>(frame);
        label->setTextAlignment(graphics::TextAlignment::Center);
        label->setFont(graphics::Font::boldSystemFont(13));
        label->setTextColor(graphics::Color::white());
        label->setUserInteractionEnabled(false);
        root->addSubview(label);
        menuLabels_[k] = label;
    }
    menuButton(0)->addTarget(this, &PublicViewController::celebritiesTabButtonTouchUpInside,
                             ui::ControlEventTouchUpInside);
    menuButton(1)->addTarget(this, &PublicViewController::popularTabButtonTouchUpInside,
                             ui::ControlEventTouchUpInside);
    menuButton(2)->addTarget(this, &PublicViewController::latestTabButtonTouchUpInside,
                             ui::ControlEventTouchUpInside);
}

void PublicViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    auto table = tableView();
    originalContentInsets_ = table->contentInset();
    auto self = this->self<PublicViewController>();
    table->setDataSource(self);
    table->setDelegate(self);

    LRVAccountManager::currentAccount().addObserver(self);
    LRVCelebritiesDataManager::sharedManager().addObserver(self);
    PopularDataManager::sharedManager().addObserver(self);
    LRVApplicationMetadata::addObserver(self);
    observing_ = true;

    for (long k = 0; k < 3; ++k) {
        const std::string title = foundation::localizedString(kTitleKeys[k]);
        menuLabel(k)->setText(title);
        menuButton(k)->setAccessibilityLabel(title);
    }

    const ui::Rect bounds = table->bounds();
    auto header = std::make_shared<ui::RefreshTableHeaderView>(
        ui::Rect(0, -bounds.height(), bounds.width(), bounds.height()), "grayArrow.png",
        graphics::Color::lightGray());
    header->setBackgroundColor(graphics::Color::clear());
    header->setDelegate(self);
    table->addSubview(header);
    refreshHeaderView_ = header;

    std::weak_ptr<PublicViewController> weak = self;
    for (bool left : {true, false}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->setDirection(left ? ui::SwipeGestureRecognizerDirectionLeft
                                 : ui::SwipeGestureRecognizerDirectionRight);
        swipe->setDelegate(self);
        swipe->addHandler([weak, left](ui::GestureRecognizer& recognizer) {
            auto screen = weak.lock();
            if (screen && recognizer.state() == ui::GestureRecognizerState::Ended)
                screen->handleSwipe(left);
        });
        view()->addGestureRecognizer(swipe);
    }
}

bool PublicViewController::gestureRecognizer(ui::GestureRecognizer&, ui::GestureRecognizer&) {
    return true;
}

void PublicViewController::handleSwipe(bool left) {
    ui::Transition push;
    push.type = ui::TransitionType::Push;
    if (left && (selectedIndex_ == kOfficialTab || selectedIndex_ == kPopularTab)) {
        setSelectedIndex(selectedIndex_ + 1);
        push.subtype = ui::TransitionSubtype::FromRight;
    } else if (!left && (selectedIndex_ == kPopularTab || selectedIndex_ == kLatestTab)) {
        setSelectedIndex(selectedIndex_ - 1);
        push.subtype = ui::TransitionSubtype::FromLeft;
    } else {
        return;
    }
    if (auto table = tableView())
        table->layer().addAnimation(push, "swipe");
}

void PublicViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    showTabBarWithPopularBadge();
    if (!ignoreReload())
        setSelectedIndex(selectedIndex_);
    setIgnoreReload(false);
    if (auto table = tableView())
        table->reloadData();
}

void PublicViewController::viewWillDisappear(bool animated) {
    SNSBaseViewController::viewWillDisappear(animated);
    isFromNotificationView_ = false;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void PublicViewController::showTabBarWithPopularBadge() {
    if (auto tabs = MainTabNavigation::of(*this)) {
        tabs->setTabBarHidden(false);
        tabs->updatePopularBadgeCount();
    }
}

void PublicViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    // Asking marks the alert as shown, whether or not it can be shown now.
    auto alert = LRVPopularsAlertManager::currentPopularAlert();
    if (!alert || !alert->imageurl())
        return;
    std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
    auto cached = ImageCacheManager::sharedInstance().imageWithURL(
        alert->imageurl(), [weak, alert](auto image, const auto&) {
            // A picture that cannot be fetched leaves the alert without one.
            if (auto screen = weak.lock())
                screen->showAlert(alert, image);
        });
    if (cached)
        showAlert(alert, cached);
}

void PublicViewController::showAlert(const std::shared_ptr<LRVRemoteAlert>& alert,
                                     const std::shared_ptr<const graphics::Image>& image) {
    auto message = alert->messageForLocale();
    auto view = KVTCustomAlertView::alertViewWithTitle(
        message ? message->title().value_or("") : std::string(),
        message ? message->message().value_or("") : std::string());
    if (image)
        view->setTopImage(*image);
    view->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    view->showWithMaskType(1);
}

void PublicViewController::countSignificantEventIfFromNews() const {
    if (isFromNotificationView_)
        Rovinel::userDidSignificantEvent(true);
}

void PublicViewController::setSelectedIndex(long index) {
    const long previous = selectedIndex_;
    selectedIndex_ = index;
    if (!isViewLoaded()) {
        isLoading_ = false;
        return;
    }
    if (index < kOfficialTab || index > kLatestTab)
        return;
    UserLogManager::sharedManager().stamp(kSwitchStartStamps[index], Json{{"root", previous}});
    for (long k = 0; k < 3; ++k) {
        menuButton(k)->setHidden(k == index);
        selImageView(k)->setHidden(k != index);
    }
    didLoadData();
    auto header = refreshHeaderView();
    switch (index) {
        case kLatestTab:
            showSearchBar();
            header->setHidden(true);
            popularPosts_.clear();
            shopUsers_.clear();
            rankingUsers_.clear();
            loadHashtag();
            break;
        case kPopularTab: {
            removeSearchBar();
            header->setHidden(false);
            popularPosts_ = PopularDataManager::sharedManager().populars();
            shopUsers_.clear();
            rankingUsers_.clear();
            if (popularPosts_.empty())
                loadFirstPageSoon();
            break;
        }
        default:
            removeSearchBar();
            header->setHidden(false);
            // The official lists come from the archive; when it holds none they are loaded as
            // the popular tab's are, or the tab would show its loading row until a pull.
            setCelebrityUsersFromDataManager();
            popularPosts_.clear();
            if (numberOfAllCelebrities() == 0)
                loadFirstPageSoon();
            break;
    }
    UserLogManager::sharedManager().stamp(kSwitchEndStamps[index]);
    tableView()->reloadData();
    countSignificantEventIfFromNews();
}

void PublicViewController::loadFirstPageSoon() {
    std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
    foundation::dispatch::after(kFirstLoadDelay, [weak] {
        if (auto screen = weak.lock())
            screen->loadFirstPage();
    });
}

void PublicViewController::celebritiesTabButtonTouchUpInside() {
    setSelectedIndex(kOfficialTab);
}

void PublicViewController::popularTabButtonTouchUpInside() {
    setSelectedIndex(kPopularTab);
}

void PublicViewController::latestTabButtonTouchUpInside() {
    tableView()->reloadData();
    setSelectedIndex(kLatestTab);
}

void PublicViewController::setCelebrityUsersFromDataManager() {
    auto& store = LRVCelebritiesDataManager::sharedManager();
    shopUsers_ = store.shopUsers();
    rankingUsers_ = store.celebrityUsers();
    rankingUsers_.insert(rankingUsers_.end(), store.rankingUsers().begin(),
                         store.rankingUsers().end());
}

std::shared_ptr<User> PublicViewController::userForCelebrityAtIndexPath(
    const ui::IndexPath& indexPath) const {
    const Users* list = indexPath.section == 1   ? &shopUsers_
                        : indexPath.section == 3 ? &rankingUsers_
                                                 : nullptr;
    if (!list || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list->size())
        return nullptr;
    return (*list)[static_cast<std::size_t>(indexPath.row)];
}

void PublicViewController::didLoadData() {
    isLoading_ = false;
    auto table = tableView();
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDataSourceDidFinishedLoading(*table);
    table->setContentInset(originalContentInsets_);
}

void PublicViewController::officialLoadDidComplete() {
    answered_[kOfficialTab] = true;
    setCelebrityUsersFromDataManager();
    // The settings name the sellers: an official list that disagrees means they are old.
    bool outOfDate = false;
    for (const auto& user : shopUsers_) {
        if (!LRVApplicationMetadata::isSellerUserID(identifierValue(user->identifier()))) {
            outOfDate = true;
            break;
        }
    }
    if (!outOfDate) {
        for (const auto& user : rankingUsers_) {
            if (LRVApplicationMetadata::isSellerUserID(identifierValue(user->identifier()))) {
                outOfDate = true;
                break;
            }
        }
    }
    tableView()->reloadData();
    if (!outOfDate) {
        didLoadData();
        return;
    }
    std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
    LRVApplicationMetadata::reloadMetadataWithCompletion(
        [weak] {
            if (auto screen = weak.lock()) {
                screen->tableView()->reloadData();
                screen->didLoadData();
            }
        },
        [weak](const foundation::Error&) {
            if (auto screen = weak.lock())
                screen->didLoadData();
        });
}

void PublicViewController::loadFirstPage() {
    isLoading_ = true;
    std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
    if (selectedIndex_ == kOfficialTab) {
        LRVCelebritiesDataManager::sharedManager().loadCelebritiesWithCompletion(
            [weak] {
                if (auto screen = weak.lock())
                    screen->officialLoadDidComplete();
            },
            [weak](const foundation::Error& error) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
                screen->answered_[kOfficialTab] = true;
                screen->didLoadData();
                screen->tableView()->reloadData();
            });
    } else if (selectedIndex_ == kPopularTab) {
        UserLogManager::sharedManager().stamp(UsageEvent::PopularRefreshed);
        PopularDataManager::sharedManager().loadPopularwithLastIdentifier(
            0,
            [weak] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                screen->answered_[kPopularTab] = true;
                screen->popularPosts_ = PopularDataManager::sharedManager().populars();
                screen->tableView()->reloadData();
                screen->didLoadData();
            },
            [weak](const foundation::Error& error) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                ui::ProgressOverlay::showErrorWithStatus(
                    ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
                screen->answered_[kPopularTab] = true;
                screen->didLoadData();
                screen->tableView()->reloadData();
            });
    } else {
        isLoading_ = false;
        didLoadData();
        UserLogManager::sharedManager().stamp(UsageEvent::NewPostsRefreshed);
    }
}

PreviousControllerType PublicViewController::previousScreenType() const {
    if (selectedIndex_ == kPopularTab)
        return PreviousControllerType::PopularTab;
    if (selectedIndex_ == kLatestTab)
        return PreviousControllerType::LatestTab;
    return PreviousControllerType::Other;
}

void PublicViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                           const ui::SegueSender& sender) {
    countSignificantEventIfFromNews();
    const PreviousControllerType type = previousScreenType();
    const std::string& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    auto post = std::exchange(seguePost_, nullptr);
    auto user = std::exchange(segueUser_, nullptr);
    if (identifier == kPostDetailSegue) {
        if (!destination || !post)
            return;
        PostHandOver handOver{.post = post,
                              .previousControllerType = type,
                              .previousActionType = type == PreviousControllerType::LatestTab
                                                        ? PreviousActionType::LatestTab
                                                    : type == PreviousControllerType::PopularTab
                                                        ? PreviousActionType::PopularTab
                                                        : PreviousActionType::None};
        std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
        handOver.deleteCompleteHandler = [weak](const std::shared_ptr<Post>& deleted) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& store = PopularDataManager::sharedManager();
            auto& list = store.populars();
            std::erase(list, deleted);
            store.saveArchive();
            self->popularPosts_ = list;
            self->tableView()->reloadData();
        };
        ScreenHandOver::give(*destination, handOver);
        return;
    }
    if (!user || !destination)
        return;
    if (identifier == kProfileSegue) {
        ProfileHandOver profile{.user = user, .transNavi = true, .previousControllerType = type};
        profile.didFollowHandler = [profileUser = user](bool follow) {
            auto& store = LRVCelebritiesDataManager::sharedManager();
            for (auto* list :
                 {&store.shopUsers(), &store.celebrityUsers(), &store.rankingUsers()}) {
                for (const auto& official : *list) {
                    if (official->identifier() == profileUser->identifier()) {
                        official->setFollow(follow);
                        store.saveArchive();
                        return;
                    }
                }
            }
        };
        ScreenHandOver::give(*destination, profile);
    } else if (identifier == kFollowerSegue || identifier == kFollowSegue) {
        ScreenHandOver::give(*destination, UsersHandOver{.type = identifier == kFollowerSegue
                                                                     ? UsersHandOver::kTypeFollowers
                                                                     : UsersHandOver::kTypeFollows,
                                                         .identifier = user->identifier(),
                                                         .previousControllerType = type});
    }
}

void PublicViewController::userAccountDidChangeSNSIdentity(LRVUserAccount& account) {
    loadFirstPage();
    auto navigation = navigationController();
    if (account.isROMUser() && navigation && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front().get() == this)
        navigation->popToRootViewControllerAnimated(true);
}

void PublicViewController::commonDataManagerDidClearAllData(CommonDataManager&) {
    // Emptied lists of another member: the loading rows turn again until the next answer.
    answered_ = {};
    popularPosts_ = PopularDataManager::sharedManager().populars();
    setCelebrityUsersFromDataManager();
    if (auto table = tableView())
        table->reloadData();
}

void PublicViewController::applicationDidUpdateMetadata() {
    if (auto table = tableView())
        table->reloadData();
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->updatePopularBadgeCount();
}

void PublicViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != tableView().get())
        return;
    if (selectedIndex_ == kLatestTab) {
        if (auto bar = searchBar())
            bar->resignFirstResponder();
    } else if (auto header = refreshHeaderView()) {
        header->refreshScrollViewDidScroll(scrollView);
    }
}

void PublicViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView != tableView().get())
        return;
    tableView()->reloadData();
    if (selectedIndex_ != kLatestTab) {
        if (auto header = refreshHeaderView())
            header->refreshScrollViewDidEndDragging(scrollView);
    }
}

void PublicViewController::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView&) {
    loadFirstPage();
}

bool PublicViewController::refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView&) {
    return isLoading_;
}

std::optional<double> PublicViewController::refreshTableHeaderDataSourceLastUpdated(
    ui::RefreshTableHeaderView&) {
    return foundation::Clock::current().now();
}
