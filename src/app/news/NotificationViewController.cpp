#include "app/news/NotificationViewController.h"

#include <algorithm>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/NoticePostButton.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationUser.h"
#include "app/news/NotificationViewCell.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/UserFollowManager.h"
#include "app/social/LRVPagedList.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kBarTop = 20;
constexpr double kBarHeight = 36;
// The custom alert over a black mask.
constexpr unsigned long kBlackMask = 1;

const NotificationViewController::Notifications& emptyNews() {
    static const NotificationViewController::Notifications none;
    return none;
}

bool isFollowKind(std::int64_t action) {
    return action == 0 || action == 4 || action == 5 || action == 7;
}

// The stamps sent when the member follows the user of a follow-type row.
void stampFollow(const Notification& item) {
    const auto& user = *item.user();
    const Json u = NotificationViewController::numberNilCheck(user.identifier());
    const Json identifier = user.identifier() ? Json(*user.identifier()) : Json(nullptr);
    auto text = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
    auto& log = UserLogManager::sharedManager();
    switch (item.action().value_or(-1)) {
        case 0:
            log.stamp(UsageEvent::NewsFollowedYouTapped,
                      {{"news_o4_tap_type", 3}, {"news_o4_user_id", identifier}});
            log.stamp(UsageEvent::NewsFollowBackTapped, {{"user_id", u}});
            break;
        case 4:
            log.stamp(UsageEvent::NewsFacebookFriendJoinedTapped,
                      {{"news_o5_tap_type", 3}, {"news_o5_fb_user_id", identifier}});
            log.stamp(UsageEvent::NewsFacebookFriendFollowTapped,
                      {{"user_id", identifier}, {"facebook_id", text(user.fbId())}});
            break;
        case 5:
            log.stamp(UsageEvent::NewsTwitterFriendJoinedTapped,
                      {{"news_o6_tap_type", 3}, {"news_o6_tw_user_id", identifier}});
            log.stamp(UsageEvent::NewsTwitterFriendFollowTapped,
                      {{"user_id", identifier}, {"twitter_id", text(user.twId())}});
            break;
        case 7:
            log.stamp(UsageEvent::NewsContactJoinedTapped,
                      {{"news_o7_tap_type", 3}, {"news_o7_tel_user_id", identifier}});
            log.stamp(UsageEvent::NewsContactFollowTapped,
                      {{"user_id", identifier}, {"tel_number", text(user.phone())}});
            break;
        default:
            break;
    }
}

}  // namespace

NotificationViewController::~NotificationViewController() {
    LRVAccountManager::currentAccount().removeObserver(this);
    NotificationDataManager::sharedManager().removeObserver(this);
    FollowerNotificationManager::sharedManager().removeObserver(this);
}

const NotificationViewController::Notifications& NotificationViewController::notifications() const {
    return notifications_ ? *notifications_ : emptyNews();
}

const NotificationViewController::Notifications& NotificationViewController::followNotifications()
    const {
    return followNotifications_ ? *followNotifications_ : emptyNews();
}

const NotificationViewController::Notifications& NotificationViewController::currentList() const {
    return selectedIndex_ == 1 ? notifications() : followNotifications();
}

std::shared_ptr<Notification> NotificationViewController::itemAt(long row) const {
    const auto& list = currentList();
    if (row < 0 || row >= static_cast<long>(list.size()))
        return nullptr;
    return list[static_cast<std::size_t>(row)];
}

std::shared_ptr<ui::Button> NotificationViewController::menuButton(long index) const {
    return (index == 0 ? menuButton0_ : menuButton1_).lock();
}

std::shared_ptr<ui::ImageView> NotificationViewController::selImageView(long index) const {
    return (index == 0 ? selImageView0_ : selImageView1_).lock();
}

void NotificationViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    root->setBackgroundColor(graphics::Color::white());
    const ui::Rect bounds = root->bounds();
    const double half = bounds.width() / 2;
    for (long index : {0L, 1L}) {
        const ui::Rect frame(half * index, kBarTop, half, kBarHeight);
        auto selected = std::make_shared<ui::ImageView>(
            graphics::Image::named("s_timeLine_tab_left_active.png"));
        selected->setFrame(frame);
        auto button = std::make_shared<ui::Button>(frame);
        button->setBackgroundImage(graphics::Image::named("s_timeLine_tab_left.png"),
                                   ui::ControlStateNormal);
        button->setTag(index);
        button->addTarget(this, &NotificationViewController::pressMenuButton,
                          ui::ControlEventTouchUpInside);
        auto label = std::make_shared<ui::Label>(frame);
        label->setTextAlignment(graphics::TextAlignment::Center);
        label->setFont(graphics::Font::boldSystemFont(13));
        label->setTextColor(graphics::Color::darkGray());
        label->setUserInteractionEnabled(false);
        root->addSubview(selected);
        root->addSubview(button);
        root->addSubview(label);
        (index == 0 ? menuButton0_ : menuButton1_) = button;
        (index == 0 ? selImageView0_ : selImageView1_) = selected;
        (index == 0 ? menuLabel0_ : menuLabel1_) = label;
    }
    const double top = kBarTop + kBarHeight;
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, top, bounds.width(), bounds.height() - top), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerPrototype(NotificationViewCell::kReuseIdentifier, [] {
        return std::make_shared<NotificationViewCell>(ui::TableViewCellStyle::Default,
                                                      NotificationViewCell::kReuseIdentifier);
    });
    root->addSubview(table);
    tableView_ = table;
}

void NotificationViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // The root of its tab: nothing to close.
    setCustomizeBackBtn(true);
    auto self = this->self<NotificationViewController>();
    LRVAccountManager::currentAccount().addObserver(self);
    selectedIndex_ = 1;
    if (auto label = menuLabel0_.lock())
        label->setText(foundation::localizedString("SNS_NOTIFICATION_MENU_TITLE_2"));
    const std::string ownTitle = foundation::localizedString("SNS_NOTIFICATION_MENU_TITLE_1");
    if (auto label = menuLabel1_.lock())
        label->setText(ownTitle);
    if (auto button = menuButton0_.lock())
        button->setAccessibilityLabel(foundation::localizedString("SNS_NOTIFICATION_MENU_TITLE_2"));
    if (auto button = menuButton1_.lock())
        button->setAccessibilityLabel(ownTitle);
    setTitle(ownTitle);
    auto table = tableView();
    table->setDataSource(self);
    table->setDelegate(self);
    if (!refreshHeaderView_) {
        const ui::Rect bounds = table->bounds();
        refreshHeaderView_ = std::make_shared<ui::RefreshTableHeaderView>(
            ui::Rect(0, -bounds.height(), view()->frame().width(), bounds.height()),
            "grayArrow.png", graphics::Color::lightGray());
        refreshHeaderView_->setBackgroundColor(graphics::Color::clear());
        refreshHeaderView_->setDelegate(self);
        table->addSubview(refreshHeaderView_);
    }
    NotificationDataManager::sharedManager().addObserver(self);
    FollowerNotificationManager::sharedManager().addObserver(self);
    makePagedLists();
    showSegment(selectedIndex_);
}

void NotificationViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    navigationItem()->setLeftBarButtonItem(nullptr);
    auto navigation = navigationController();
    if (navigation)
        navigation->setNavigationBarHidden(true, animated);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(false);
    if (LRVAccountManager::currentAccount().isROMUser()) {
        auto storyboard = this->storyboard();
        auto rom =
            storyboard
                ? storyboard->instantiateViewControllerWithIdentifier(kRomStoryboardIdentifier)
                : nullptr;
        if (rom && navigation)
            navigation->pushViewController(rom, false);
        return;
    }
    reloadDataManagers();
    if (pushHandlingStr_) {
        selectedIndex_ = 1;
        showSegment(1);
    }
    if (!ignoreReload())
        selectSegment(selectedIndex_);
    setIgnoreReload(false);
}

void NotificationViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    if (LRVAccountManager::currentAccount().isROMUser())
        return;
    if (pushHandlingStr_) {
        ui::ProgressOverlay::show();
        // The action runs even when the member has left the screen meanwhile.
        auto self = this->self<NotificationViewController>();
        foundation::dispatch::after(0.5, [self] { self->performPushHandling(); });
    }
    showQuestionnaireIfNeeded();
    UserLogManager::sharedManager().stamp(UsageEvent::NewsShown);
}

void NotificationViewController::viewDidDisappear(bool animated) {
    SNSBaseViewController::viewDidDisappear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void NotificationViewController::showQuestionnaireIfNeeded() {
    auto& metadata = LRVApplicationMetadata::sharedInstance();
    auto& settings = metadata.userDefaults();
    auto& account = LRVAccountManager::currentAccount();
    const auto member = account.SNSIdentifier();
    if (!settings.questantIsVisible() || !account.isSNSUser() ||
        account.deviceLanguageCode() != "ja" ||
        LRVApplicationMetadata::isCelebrityID(member ? Json(*member) : Json(nullptr)))
        return;
    auto alert =
        KVTCustomAlertView::alertViewWithTitle(std::nullopt, settings.questantDialogMassage());
    alert->addCancelButtonWithTitle(foundation::localizedString("APPIRATER_NEW_NO_BUTTON"),
                                    nullptr);
    const auto url = settings.questantURLForSNS();
    alert->addButtonWithTitle(foundation::localizedString("APPIRATER_NEW_YES_BUTTON"),
                              [url](KVTCustomAlertView&) {
                                  if (url)
                                      ui::Application::sharedApplication().openURL(*url);
                              });
    alert->showWithMaskType(kBlackMask);
    settings.setBool(false, "questantIsVisible");
}

// Segments and loading

void NotificationViewController::pressMenuButton(const std::shared_ptr<ui::Button>& sender) {
    if (sender)
        selectSegment(sender->tag());
}

void NotificationViewController::showSegment(long index) {
    for (long c : {0L, 1L}) {
        if (auto button = menuButton(c))
            button->setHidden(c == index);
        if (auto image = selImageView(c))
            image->setHidden(c != index);
    }
}

void NotificationViewController::selectSegment(long index) {
    selectedIndex_ = index;
    showSegment(index);
    if (index != 0)
        reloadTableViewDataSource();
    else
        reloadTableViewDataSourceWithFollow();
    if (auto table = tableView()) {
        table->reloadData();
        table->setContentOffset({0, -table->contentInset().top}, false);
    }
}

void NotificationViewController::reloadDataManagers() {
    notifications_ = NotificationDataManager::sharedManager().managedData();
    followNotifications_ = FollowerNotificationManager::sharedManager().managedData();
    if (auto table = tableView())
        table->reloadData();
}

void NotificationViewController::showError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

bool NotificationViewController::isLoading() const {
    return (ownNews_ && ownNews_->isLoading()) || (followingNews_ && followingNews_->isLoading());
}

void NotificationViewController::makePagedLists() {
    const LRVPagedList::Rules whole{false, LRVPagedList::RefreshWhileLoading::Supersede};
    std::weak_ptr<NotificationViewController> weak = self<NotificationViewController>();
    ownNews_ =
        LRVPagedList::create(whole, [](LRVPagedList::Page, const LRVPagedList::Ticket& ticket) {
            NotificationDataManager::sharedManager().loadNotificationCompleteHandler(
                [ticket] { ticket.answer(false); },
                [ticket](const foundation::Error& error) { ticket.fail(error); });
        });
    // Either list's failure shows the error and ends the pull.
    auto failed = [weak](LRVPagedList::Page, const foundation::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->showError(error);
        self->doneLoadingTableViewData();
    };
    ownNews_->setHandlers(
        {[weak](LRVPagedList::Page) {
             auto self = weak.lock();
             if (!self)
                 return;
             self->notifications_ = NotificationDataManager::sharedManager().managedData();
             if (auto tabs = MainTabNavigation::of(*self))
                 tabs->setNotificationCount(0);
             ui::Application::sharedApplication().setApplicationIconBadgeNumber(0);
             if (self->selectedIndex_ == 1) {
                 if (auto table = self->tableView())
                     table->reloadData();
             }
             self->doneLoadingTableViewData();
         },
         failed});
    // The following list's answer keeps the screen until it arrives.
    followingNews_ =
        LRVPagedList::create(whole, [weak](LRVPagedList::Page, const LRVPagedList::Ticket& ticket) {
            auto keep = weak.lock();
            FollowerNotificationManager::sharedManager().loadNotificationCompleteHandler(
                [ticket, keep] { ticket.answer(false); },
                [ticket](const foundation::Error& error) { ticket.fail(error); });
        });
    followingNews_->setHandlers({[weak](LRVPagedList::Page) {
                                     auto self = weak.lock();
                                     if (!self)
                                         return;
                                     self->followNotifications_ =
                                         FollowerNotificationManager::sharedManager().managedData();
                                     if (self->selectedIndex_ == 0) {
                                         if (auto table = self->tableView())
                                             table->reloadData();
                                     }
                                     self->doneLoadingTableViewData();
                                 },
                                 failed});
}

void NotificationViewController::reloadTableViewDataSource() {
    UserLogManager::sharedManager().stamp(UsageEvent::NewsRefreshed);
    ownNews_->refresh();
}

void NotificationViewController::reloadTableViewDataSourceWithFollow() {
    followingNews_->refresh();
}

void NotificationViewController::doneLoadingTableViewData() {
    auto table = tableView();
    if (!table)
        return;
    refreshHeaderView_->refreshScrollViewDataSourceDidFinishedLoading(*table);
    table->setContentInset({0, 0, 49, 0});
}

double NotificationViewController::heightForNotification(const Notification& item) const {
    const std::int64_t action = item.action().value_or(-1);
    double width = 252;
    switch (action) {
        case 1:
        case 2:
        case 3:
        case 8:
        case 12:
        case 13:
        case 14:
            width = item.otherUsersCount().value_or(0) == 0 ? 188 : 252;
            break;
        case 0:
        case 4:
        case 5:
        case 7:
        case 10:
        case 11:
            width = (!item.user() || !item.user()->isFollowed()) && selectedIndex_ == 1 ? 158 : 252;
            break;
        default:
            break;
    }
    auto text = selectedIndex_ == 1 ? NotificationDataManager::newsAttributeText(item)
                                    : FollowerNotificationManager::newsAttributeText(item);
    double h = 36;
    if (text)
        h += graphics::TextLayout::measure(*text, {width, 1e9}).size.height;
    h = std::max(h, 60.0);
    const std::size_t posts = item.targetPostsCount();
    if (posts >= 2 && posts <= 4)
        h += 82.5;
    else if (posts >= 5)
        h += 159;
    else if (posts == 1)
        h = std::max(h, 76.0);
    return h + 2;
}

// Table

long NotificationViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(currentList().size());
}

std::shared_ptr<ui::TableViewCell> NotificationViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<NotificationViewCell>(
        table.dequeueReusableCellWithIdentifier(NotificationViewCell::kReuseIdentifier, indexPath));
    cell->setNotification(itemAt(indexPath.row), selectedIndex_, indexPath);
    cell->attributedLabel()->setDelegate(self<NotificationViewController>());
    cell->userImageButton()->setTag(indexPath.row);
    cell->targetPostButton()->setTag(indexPath.row);
    using Action = void (NotificationViewController::*)(const std::shared_ptr<ui::Button>&);
    const std::pair<std::shared_ptr<ui::Button>, Action> wiring[] = {
        {cell->userImageButton(), &NotificationViewController::pressUser},
        {cell->targetPostButton(), &NotificationViewController::pressTargetPost},
        {cell->followButton(), &NotificationViewController::pressFollowButton},
    };
    for (const auto& [button, action] : wiring) {
        button->removeTarget(this, action, ui::ControlEventTouchUpInside);
        button->addTarget(this, action, ui::ControlEventTouchUpInside);
    }
    for (const auto& thumbnail : cell->buttons()) {
        thumbnail->removeTarget(this, &NotificationViewController::pressPostButton,
                                ui::ControlEventTouchUpInside);
        thumbnail->addTarget(this, &NotificationViewController::pressPostButton,
                             ui::ControlEventTouchUpInside);
    }
    return cell;
}

double NotificationViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    auto item = itemAt(indexPath.row);
    return item ? heightForNotification(*item) : 62;
}

void NotificationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                  const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
}

void NotificationViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    refreshHeaderView_->refreshScrollViewDidScroll(scrollView);
}

void NotificationViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    refreshHeaderView_->refreshScrollViewDidEndDragging(scrollView);
}

void NotificationViewController::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView&) {
    if (selectedIndex_ != 0)
        reloadTableViewDataSource();
    else
        reloadTableViewDataSourceWithFollow();
}

bool NotificationViewController::refreshTableHeaderDataSourceIsLoading(
    ui::RefreshTableHeaderView&) {
    return isLoading();
}

std::optional<double> NotificationViewController::refreshTableHeaderDataSourceLastUpdated(
    ui::RefreshTableHeaderView&) {
    return foundation::Clock::current().now();
}

// Follow

void NotificationViewController::setButton(ui::Button& button, bool withFollow) {
    NotificationViewCell::setButton(button, withFollow);
}

void NotificationViewController::pressFollowButton(const std::shared_ptr<ui::Button>& sender) {
    auto item = sender ? itemAt(sender->tag()) : nullptr;
    if (!item || !item->user())
        return;
    auto user = item->user();
    const bool follow = !user->isFollowed();
    user->setFollow(follow ? 1 : 0);
    sender->setUserInteractionEnabled(false);
    setButton(*sender, follow);
    if (follow)
        stampFollow(*item);
    auto self = this->self<NotificationViewController>();
    UserFollowManager::sendFollow(
        follow, *user,
        [self, user, sender](bool confirmed, std::int64_t) {
            user->setFollow(confirmed ? 1 : 0);
            const auto& list = self->currentList();
            auto table = self->tableView();
            for (std::size_t row = 0; row < list.size(); ++row) {
                const auto& other = list[row];
                if (!other || !isFollowKind(other->action().value_or(-1)) || !other->user() ||
                    !other->user()->identifier() ||
                    other->user()->identifier() != user->identifier())
                    continue;
                other->user()->setFollow(confirmed ? 1 : 0);
                auto cell = table ? std::dynamic_pointer_cast<NotificationViewCell>(
                                        table->cellForRowAtIndexPath({0, static_cast<long>(row)}))
                                  : nullptr;
                if (cell)
                    setButton(*cell->followButton(), confirmed);
            }
            NotificationDataManager::sharedManager().saveArchive();
            sender->setUserInteractionEnabled(true);
        },
        [self, user, sender, follow](const foundation::Error& error) {
            user->setFollow(follow ? 0 : 1);
            setButton(*sender, !follow);
            sender->setUserInteractionEnabled(true);
            NotificationDataManager::sharedManager().saveArchive();
            self->showError(error);
        });
}

// Observers

void NotificationViewController::userAccountDidChangeSNSIdentity(LRVUserAccount& account) {
    reloadTableViewDataSource();
    auto navigation = navigationController();
    if (account.isROMUser() && navigation && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front().get() == this)
        navigation->popToRootViewControllerAnimated(true);
}

void NotificationViewController::commonDataManagerDidClearAllData(CommonDataManager&) {
    reloadDataManagers();
}
