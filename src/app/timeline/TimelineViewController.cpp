#include "app/timeline/TimelineViewController.h"

#include <algorithm>
#include <cstdint>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LRVPagedList.h"
#include "app/social/PostTweetSheet.h"
#include "app/social/ReportManager.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/support/ErrorManager.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PostLikeToggle.h"
#include "app/timeline/PostViewButton.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/WebImagePrefetcher.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kAdCell = "NomalCell";
constexpr const char* kNoDataCell = "noData";
constexpr const char* kPostCell = "Cell";
constexpr const char* kLoadMoreCell = "PrevCell";
constexpr long kIndicatorTag = 1;
constexpr long kAdViewTag = 2;
constexpr double kTableTop = 64;
constexpr double kAdRowHeight = 50;
constexpr double kLoadMoreHeight = 44;
constexpr std::size_t kPrefetchWalk = 11;
// The custom alert over a black mask.
constexpr unsigned long kBlackMask = 1;
// The banner's ad unit; a setting so that builds can point elsewhere.
constexpr const char* kDefaultAdUnit = "e8c1b4d7f2a6093c5d8e1f4a7b2c6d90";

// The identifier a segue was sent with.
std::int64_t identifierOf(const ui::SegueSender& sender) {
    return sender.number().value_or(0);
}

Json authorIdentifier(const Post& post) {
    const auto identifier = post.user() ? post.user()->identifier() : std::nullopt;
    return identifier ? Json(*identifier) : Json(nullptr);
}

Json postIdentifier(const Post& post) {
    return post.identifier() ? Json(*post.identifier()) : Json(nullptr);
}

// The photo of a post that rows show, when it has one.
std::optional<std::string> shownPhotoURL(const Post& post) {
    const auto& photos = post.photos();
    if (!photos || photos->size() < 2 || !(*photos)[1] || (*photos)[1]->empty())
        return std::nullopt;
    return (*photos)[1];
}

bool isOwnPost(const Post& post) {
    const auto author = post.user() ? post.user()->identifier() : std::nullopt;
    return author && LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*author));
}

std::shared_ptr<ui::TableViewCell> loadMoreCell() {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kLoadMoreCell);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setFrame({0, 0, 320, kLoadMoreHeight});
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::Rect(150, 12, 20, 20));
    indicator->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::Gray);
    indicator->setTag(kIndicatorTag);
    cell->contentView()->addSubview(indicator);
    return cell;
}

}  // namespace

TimelineViewController::~TimelineViewController() {
    LRVAccountManager::currentAccount().removeObserver(this);
    TimelineDataManager::sharedManager().removeObserver(this);
}

void TimelineViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    // Below the status bar and the navigation bar.
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, kTableTop, bounds.width(), bounds.height() - kTableTop),
        ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(graphics::Color::rgb255(238, 238, 240));
    table->registerPrototype(kAdCell, [] {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kAdCell);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        return cell;
    });
    table->registerPrototype(kNoDataCell, [] {
        auto cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kNoDataCell);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->textLabel()->setTextAlignment(graphics::TextAlignment::Center);
        cell->textLabel()->setTextColor(graphics::Color::white(0.6));
        return cell;
    });
    table->registerPrototype(kPostCell, [] {
        return std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, kPostCell);
    });
    table->registerPrototype(kLoadMoreCell, loadMoreCell);
    root->addSubview(table);
    tableView_ = table;
}

void TimelineViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    setTransNavi(true);
    // The root of its tab: nothing to close.
    setCustomizeBackBtn(true);
    navigationItem()->setLeftBarButtonItem(nullptr);
    setTitle(foundation::localizedString("SNS_TAB_MENU_HOME"));
    setIgnoreReload(false);
    auto table = tableView();
    auto self = this->self<TimelineViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    timeCellForHeight_ = std::dynamic_pointer_cast<TimelineViewCell>(
        table->dequeueReusableCellWithIdentifier(kPostCell));
    auto& store = TimelineDataManager::sharedManager();
    timelineItems_ = store.managedData();
    store.addObserver(self);
    makePagedList();
    if (!refreshHeaderView()) {
        const ui::Rect bounds = table->bounds();
        auto header = std::make_shared<ui::RefreshTableHeaderView>(
            ui::Rect(0, -bounds.height(), view()->frame().width(), bounds.height()),
            "grayArrow.png", graphics::Color::lightGray());
        header->setBackgroundColor(graphics::Color::clear());
        header->setDelegate(self);
        table->addSubview(header);
        refreshHeaderView_ = header;
    }
    isPressedImageViewBtn_ = false;
    LRVAccountManager::currentAccount().addObserver(self);
}

void TimelineViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    navigationItem()->setLeftBarButtonItem(nullptr);
    // Only a hidden tab bar moves: a pointless slide would hold off other requests.
    if (auto tabs = MainTabNavigation::of(*this); tabs && tabs->tabBarHidden())
        tabs->setTabBarHidden(false);
    auto navigation = navigationController();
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
    auto table = tableView();
    const double offset = table->contentOffset().y;
    const bool empty = timelineItems_->empty();
    if (navigation) {
        navigation->setNavigationBarHidden(offset > 44 && !empty, true);
        placeTableForNavigationBar(navigation->isNavigationBarHidden());
    }
    auto& defaults = foundation::UserDefaults::standard();
    if (defaults.boolForKey(kAfterShootingKey)) {
        table->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, true);
        defaults.setBool(false, kAfterShootingKey);
    }
    pagedList_->setIsLastPage(static_cast<long>(timelineItems_->size()) < kPageSize);
    if (ignoreReload()) {
        table->reloadData();
        return;
    }
    // Someone who scrolled far down keeps the place and the list.
    if (!(table->contentOffset().y >= 480 && !timelineItems_->empty()))
        reloadTableViewDataSource();
}

void TimelineViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    if (LRVAccountManager::currentAccount().isSNSUser())
        UserLogManager::sharedManager().stamp(UsageEvent::TimelineShown);
}

// Loading

void TimelineViewController::rereadList() {
    timelineItems_ = TimelineDataManager::sharedManager().managedData();
}

void TimelineViewController::refreshAfterChange() {
    rereadList();
    if (auto table = tableView()) {
        table->reloadData();
        prefetchImagesForTableView(*table);
    }
}

void TimelineViewController::showError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

bool TimelineViewController::isLoading() const {
    return pagedList_ && pagedList_->isLoading();
}

bool TimelineViewController::isLoadLimited() const {
    return pagedList_ && pagedList_->isLastPage();
}

void TimelineViewController::makePagedList() {
    std::weak_ptr<TimelineViewController> weak = self<TimelineViewController>();
    pagedList_ = LRVPagedList::create({}, [weak](LRVPagedList::Page page,
                                                 const LRVPagedList::Ticket& ticket) {
        auto self = weak.lock();
        if (!self)
            return;
        auto& store = TimelineDataManager::sharedManager();
        const bool first = page == LRVPagedList::Page::First;
        const auto before = static_cast<long>(store.timeLineItems().size());
        const std::int64_t last =
            first ? 0 : self->timelineItems_->back()->identifier().value_or(0);
        store.loadTimelineWithIdentifier(
            last,
            [ticket, first, before] {
                const auto count =
                    static_cast<long>(TimelineDataManager::sharedManager().timeLineItems().size());
                ticket.answer(first ? count >= kPageSize : count - before >= kPageSize);
            },
            [ticket](const foundation::Error& error) { ticket.fail(error); },
            [ticket] { return ticket.current(); });
    });
    pagedList_->setHandlers({[weak](LRVPagedList::Page) {
                                 auto self = weak.lock();
                                 if (!self)
                                     return;
                                 self->rereadList();
                                 if (auto table = self->tableView()) {
                                     table->reloadData();
                                     self->prefetchImagesForTableView(*table);
                                 }
                                 self->doneLoadingTableViewData();
                             },
                             [weak](LRVPagedList::Page, const foundation::Error& error) {
                                 auto self = weak.lock();
                                 if (!self)
                                     return;
                                 self->showError(error);
                                 self->holdsFailedPage_ = true;
                                 self->doneLoadingTableViewData();
                                 self->holdsFailedPage_ = false;
                             }});
}

void TimelineViewController::reloadTableViewDataSource() {
    UserLogManager::sharedManager().stamp(UsageEvent::TimelineRefreshed);
    pagedList_->refresh();
}

void TimelineViewController::loadNextTableViewDataSource() {
    if (timelineItems_->empty() || !pagedList_->canLoadNextPage())
        return;
    const auto count = static_cast<long>(timelineItems_->size());
    UserLogManager::sharedManager().stamp(UsageEvent::TimelineMoreLoaded,
                                          {{"more_count", 1 + (std::max(count, 1L) - 1) / 10}});
    pagedList_->loadNextPage();
}

void TimelineViewController::doneLoadingTableViewData() {
    auto table = tableView();
    if (!table)
        return;
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDataSourceDidFinishedLoading(*table);
    table->setContentInset({0, 0, 49, 0});
    scrollViewDidScroll(*table);
}

void TimelineViewController::prefetchImagesForTableView(ui::TableView& table) {
    auto visible = table.indexPathsForVisibleRows();
    if (visible.empty())
        return;
    ui::IndexPath at = *std::min_element(
        visible.begin(), visible.end(), [](const ui::IndexPath& a, const ui::IndexPath& b) {
            return a.section != b.section ? a.section < b.section : a.row < b.row;
        });
    std::vector<std::string> urls;
    const long sections = table.numberOfSections();
    for (std::size_t step = 0; step < kPrefetchWalk; ++step) {
        if (at.section == 1 && at.row < static_cast<long>(timelineItems_->size())) {
            if (auto url = shownPhotoURL(*(*timelineItems_)[at.row]))
                urls.push_back(*url);
        }
        if (at.row + 1 < table.numberOfRowsInSection(at.section)) {
            ++at.row;
        } else {
            do {
                ++at.section;
            } while (at.section < sections && table.numberOfRowsInSection(at.section) == 0);
            if (at.section >= sections)
                break;
            at.row = 0;
        }
    }
    if (urls.empty())
        return;
    auto& prefetcher = net::WebImagePrefetcher::sharedImagePrefetcher();
    prefetcher.setOptions(net::WebImageRetryFailed);
    prefetcher.prefetchURLs(std::move(urls));
}

// Table

long TimelineViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 2;
}

long TimelineViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    if (section == 0)
        return 1;
    if (timelineItems_->empty())
        return 1;
    return static_cast<long>(timelineItems_->size()) + 1;
}

std::shared_ptr<ui::TableViewCell> TimelineViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = table.dequeueReusableCellWithIdentifier(kAdCell, indexPath);
        // One banner per cell: a reused ad row keeps the one it has.
        if (!cell->viewWithTag(kAdViewTag)) {
            auto banner = std::make_shared<ui::BannerAdView>(
                ui::Size{320, kAdRowHeight},
                foundation::Config::shared().string("ads.timelineBannerUnit", kDefaultAdUnit));
            banner->setTag(kAdViewTag);
            banner->setDelegate(self<TimelineViewController>());
            cell->contentView()->addSubview(banner);
            banner->loadAd();
        }
        return cell;
    }
    if (timelineItems_->empty()) {
        auto cell = table.dequeueReusableCellWithIdentifier(kNoDataCell, indexPath);
        cell->textLabel()->setText(foundation::localizedString("NO_PHOTO_TEXT"));
        return cell;
    }
    const long row = indexPath.row;
    if (row >= static_cast<long>(timelineItems_->size())) {
        auto cell = table.dequeueReusableCellWithIdentifier(kLoadMoreCell, indexPath);
        if (auto indicator = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(
                cell->viewWithTag(kIndicatorTag))) {
            indicator->setHidden(isLoadLimited());
            if (isLoadLimited())
                indicator->stopAnimating();
            else
                indicator->startAnimating();
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
        table.dequeueReusableCellWithIdentifier(kPostCell, indexPath));
    auto self = this->self<TimelineViewController>();
    cell->setDelegate(self);
    cell->setUrlLinkDelegate(self);
    cell->setPost((*timelineItems_)[row], indexPath, true);
    using Action = void (TimelineViewController::*)(const std::shared_ptr<ui::Button>&);
    const std::pair<std::shared_ptr<ui::Button>, Action> wiring[] = {
        {cell->likeButton(), &TimelineViewController::pressLikeButton},
        {cell->commentButton(), &TimelineViewController::pressCommentButton},
        {cell->likeCountButton(), &TimelineViewController::pressLikeCountButton},
        {cell->userIconImageButton(), &TimelineViewController::pressUserButton},
        {cell->userNameButton(), &TimelineViewController::pressUserButton},
        {cell->menuButton(), &TimelineViewController::pressMenuButton},
    };
    for (const auto& [button, action] : wiring) {
        button->setTag(row);
        button->removeTarget(this, action, ui::ControlEventTouchUpInside);
        button->addTarget(this, action, ui::ControlEventTouchUpInside);
    }
    cell->photoImageBtn()->setTag(row);
    return cell;
}

double TimelineViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) {
    if (indexPath.section == 0)
        return kAdRowHeight;
    if (timelineItems_->empty())
        return table.frame().height();
    if (indexPath.row >= static_cast<long>(timelineItems_->size()))
        return kLoadMoreHeight;
    return timeCellForHeight_->heightForPost(*(*timelineItems_)[indexPath.row]);
}

void TimelineViewController::setNavigationBarHiddenIfNeeded(bool hidden) {
    auto navigation = navigationController();
    if (!navigation || navigation->isNavigationBarHidden() == hidden)
        return;
    navigation->setNavigationBarHidden(hidden, true);
    placeTableForNavigationBar(hidden);
}

void TimelineViewController::placeTableForNavigationBar(bool hidden) {
    auto table = tableView();
    if (!table)
        return;
    // No status bar is drawn over the window's top, so the list may reach it.
    const double top = hidden ? 0 : kTableTop;
    const ui::Rect bounds = view()->bounds();
    table->setFrame({0, top, bounds.width(), bounds.height() - top});
}

void TimelineViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDidScroll(scrollView);
    const double offset = scrollView.contentOffset().y;
    auto navigation = navigationController();
    const bool visible = navigation && navigation->visibleViewController().get() == this;
    setNavigationBarHiddenIfNeeded(offset > 44 && timelineItems_->size() >= 2 && visible);
    if (offset > scrollView.contentSize().height - scrollView.frame().height() - 44 &&
        !timelineItems_->empty() && !isLoadLimited() && !holdsFailedPage_)
        loadNextTableViewDataSource();
}

void TimelineViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDidEndDragging(scrollView);
}

void TimelineViewController::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView&) {
    reloadTableViewDataSource();
}

bool TimelineViewController::refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView&) {
    return isLoading();
}

std::optional<double> TimelineViewController::refreshTableHeaderDataSourceLastUpdated(
    ui::RefreshTableHeaderView&) {
    return foundation::Clock::current().now();
}

std::shared_ptr<ui::ViewController> TimelineViewController::viewControllerForPresentingModalView() {
    return self<TimelineViewController>();
}

// Actions

std::shared_ptr<Post> TimelineViewController::postForSender(const ui::SegueSender& sender) const {
    const auto tag = sender.tag();
    if (!tag || *tag < 0 || *tag >= static_cast<long>(timelineItems_->size()))
        return nullptr;
    return (*timelineItems_)[*tag];
}

void TimelineViewController::pressUserButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("TimelineProfile", sender);
}

void TimelineViewController::pressCommentButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("PostDetail", sender);
}

void TimelineViewController::pressCommentCountButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("PostDetail", sender);
}

void TimelineViewController::pressLikeCountButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("LikeList", sender);
}

void TimelineViewController::pressImageViewBtn(const std::shared_ptr<ui::Button>& sender) {
    isPressedImageViewBtn_ = true;
    performSegueWithIdentifier("PostDetail", sender);
}

void TimelineViewController::pressLikeButton(const std::shared_ptr<ui::Button>& sender) {
    auto post = postForSender(sender);
    if (!post)
        return;
    UserLogManager::sharedManager().stamp(
        UsageEvent::TimelineLikeTapped,
        {{"user_id", authorIdentifier(*post)}, {"photo_id", postIdentifier(*post)}});
    std::weak_ptr<TimelineViewController> weak = self<TimelineViewController>();
    PostLikeToggle::toggle(post, sender, [weak] {
        if (auto self = weak.lock()) {
            if (auto table = self->tableView()) {
                table->reloadData();
                self->prefetchImagesForTableView(*table);
            }
        }
    });
}

void TimelineViewController::pressMenuButton(const std::shared_ptr<ui::Button>& sender) {
    auto post = postForSender(sender);
    if (!post)
        return;
    UserLogManager::sharedManager().stamp(UsageEvent::TimelinePostMenuOpened);
    menuPost_ = post;
    const std::string destructive =
        isOwnPost(*post) ? foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_4")
                         : foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_2");
    auto sheet = std::make_shared<ui::ActionSheet>(
        std::nullopt, self<TimelineViewController>(),
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_1"), std::nullopt,
        std::vector<std::string>{foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_3"),
                                 destructive});
    sheet->setTag(sender->tag());
    if (auto tabs = tabBarController())
        sheet->showFromTabBar(tabs->tabBar());
    else
        sheet->showInView(view());
}

void TimelineViewController::actionSheet(ui::ActionSheet&, long clickedButtonAtIndex) {
    auto post = std::move(menuPost_);
    menuPost_.reset();
    if (!post)
        return;
    if (clickedButtonAtIndex == 1) {
        if (isOwnPost(*post)) {
            confirmDelete(post);
        } else {
            UserLogManager::sharedManager().stamp(UsageEvent::TimelinePostMenuReportTapped);
            confirmReport(post);
        }
        return;
    }
    if (clickedButtonAtIndex == 0) {
        UserLogManager::sharedManager().stamp(UsageEvent::TimelinePostMenuTweetTapped);
        const Json author =
            post->user() && post->user()->identifier() ? Json(*post->user()->identifier()) : Json();
        const Json photo = post->identifier() ? Json(*post->identifier()) : Json();
        PostTweetSheet::present(self<TimelineViewController>(), *post, [author, photo](bool sent) {
            if (sent)
                UserLogManager::sharedManager().stamp(UsageEvent::TimelinePostMenuTweetSent,
                                                      {{"photo_id", photo}, {"user_id", author}});
            else
                UserLogManager::sharedManager().stamp(UsageEvent::TimelinePostMenuTweetNotSent);
        });
        return;
    }
    UserLogManager::sharedManager().stamp(UsageEvent::TimelinePostMenuCancelled);
}

void TimelineViewController::confirmDelete(const std::shared_ptr<Post>& post) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_4"),
        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_MESSAGE"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    nullptr);
    std::weak_ptr<TimelineViewController> weak = self<TimelineViewController>();
    alert->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_OK"),
        [weak, post](KVTCustomAlertView&) {
            ui::ProgressOverlay::show();
            LirvaneSNSPhotoContributor::deletePostWithPostIdentifier(
                post->identifier().value_or(0),
                [weak, post](std::int64_t) {
                    ui::ProgressOverlay::showSuccessWithStatus(
                        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_COMPLETE"));
                    if (auto self = weak.lock())
                        self->removePost(post);
                },
                [weak](const foundation::Error& error) {
                    ui::ProgressOverlay::dismiss();
                    if (auto self = weak.lock())
                        self->showError(error);
                });
        });
    alert->showWithMaskType(kBlackMask);
}

void TimelineViewController::confirmReport(const std::shared_ptr<Post>& post) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_2"),
        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_MESSAGE"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    nullptr);
    std::weak_ptr<TimelineViewController> weak = self<TimelineViewController>();
    alert->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_OK"),
        [weak, post](KVTCustomAlertView&) {
            UserLogManager::sharedManager().stamp(UsageEvent::TimelinePostReported,
                                                  {{"user_id", authorIdentifier(*post)}});
            ui::ProgressOverlay::show();
            ReportManager::sendReportWithPostIdentifier(
                post->identifier().value_or(0),
                [] {
                    ui::ProgressOverlay::showSuccessWithStatus(
                        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_COMPLETE"));
                },
                [weak](const foundation::Error& error) {
                    ui::ProgressOverlay::dismiss();
                    if (auto self = weak.lock())
                        self->showError(error);
                });
        });
    alert->showWithMaskType(kBlackMask);
}

void TimelineViewController::removePost(const std::shared_ptr<Post>& post) {
    auto& store = TimelineDataManager::sharedManager();
    auto& list = store.timeLineItems();
    list.erase(std::remove(list.begin(), list.end(), post), list.end());
    store.saveArchive();
    refreshAfterChange();
}

void TimelineViewController::openURL(const std::string& url) {
    if (foundation::text::hasPrefix(url, "id")) {
        // A link without a number opens nothing.
        if (auto identifier = MentionDisplayText::memberIdentifierOfLink(url.substr(2)))
            performSegueWithIdentifier("MentionProfile", *identifier);
        return;
    }
    const std::string decoded = foundation::percentEncoding::decoded(url).value_or(url);
    if (foundation::text::hasPrefix(decoded, "#") || foundation::text::hasPrefix(decoded, "＃")) {
        openHashtag(decoded);
        return;
    }
    URLLinkManager::showURLLinkWebView(self<TimelineViewController>(), url);
}

// Observers

void TimelineViewController::userAccountDidChangeSNSIdentity(LRVUserAccount& account) {
    reloadTableViewDataSource();
    auto navigation = navigationController();
    if (account.isROMUser() && navigation && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front().get() == this)
        navigation->popToRootViewControllerAnimated(true);
}

void TimelineViewController::commonDataManagerDidClearAllData(CommonDataManager&) {
    refreshAfterChange();
}

// Segues

void TimelineViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                             const ui::SegueSender& sender) {
    const std::string& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    auto post = postForSender(sender);
    if (identifier == "TimelineProfile") {
        if (!post)
            return;
        UserLogManager::sharedManager().stamp(UsageEvent::TimelineProfileTapped,
                                              {{"user_id", authorIdentifier(*post)}});
        if (destination)
            ScreenHandOver::give(
                *destination,
                ProfileHandOver{.user = post->user(),
                                .transNavi = true,
                                .previousControllerType = PreviousControllerType::Timeline});
    } else if (identifier == "MentionProfile" || identifier == "DirectOpenUser") {
        if (!destination)
            return;
        ProfileHandOver profile{
            .user = User::initWithDictionary(Json{{"identifier", identifierOf(sender)}}),
            .transNavi = true,
            .previousControllerType = PreviousControllerType::Timeline};
        if (identifier == "DirectOpenUser") {
            profile.previousControllerType = PreviousControllerType::DirectOpen;
            profile.selectedTabType = 1;
        }
        ScreenHandOver::give(*destination, profile);
    } else if (identifier == "PostDetail") {
        preparePostDetail(destination, post, sender);
    } else if (identifier == "LikeList") {
        if (post)
            UserLogManager::sharedManager().stamp(UsageEvent::TimelineLikersTapped,
                                                  {{"user_id", authorIdentifier(*post)}});
        prepareUsers(destination, post ? post->identifier().value_or(0) : 0,
                     PreviousControllerType::Timeline);
    } else if (identifier == "DirectOpenPost") {
        prepareDirectPost(destination, identifierOf(sender));
    } else if (identifier == "DirectOpenLikeList") {
        prepareUsers(destination, identifierOf(sender), PreviousControllerType::DirectOpen);
    }
}

void TimelineViewController::preparePostDetail(
    const std::shared_ptr<ui::ViewController>& destination, const std::shared_ptr<Post>& post,
    const ui::SegueSender& sender) {
    PostHandOver handOver;
    if (post) {
        std::weak_ptr<TimelineViewController> weak = self<TimelineViewController>();
        handOver.deleteCompleteHandler = [weak](const std::shared_ptr<Post>& deleted) {
            if (auto self = weak.lock())
                self->removePost(deleted);
        };
        handOver.post = post;
        handOver.isScrollToBottom = !isPressedImageViewBtn_;
    }
    if (std::dynamic_pointer_cast<PostViewButton>(sender.view())) {
        UserLogManager::sharedManager().stamp(UsageEvent::TimelineCommentTapped);
        handOver.previousActionType = PreviousActionType::CommentButton;
        handOver.keyboardIsOpen = true;
    } else if (isPressedImageViewBtn_) {
        handOver.previousActionType = PreviousActionType::Picture;
    } else {
        if (post)
            UserLogManager::sharedManager().stamp(UsageEvent::TimelineCommentsOpened,
                                                  {{"user_id", authorIdentifier(*post)}});
        handOver.previousActionType = PreviousActionType::Post;
    }
    if (destination)
        ScreenHandOver::give(*destination, handOver);
    isPressedImageViewBtn_ = false;
}

void TimelineViewController::prepareUsers(const std::shared_ptr<ui::ViewController>& destination,
                                          std::int64_t postIdentifier,
                                          PreviousControllerType previousControllerType) {
    if (destination)
        ScreenHandOver::give(*destination,
                             UsersHandOver{.type = UsersHandOver::kTypeLikes,
                                           .identifier = postIdentifier,
                                           .previousControllerType = previousControllerType});
}

void TimelineViewController::prepareDirectPost(
    const std::shared_ptr<ui::ViewController>& destination, std::int64_t identifier) {
    if (destination)
        ScreenHandOver::give(*destination, PostHandOver{.identifier = identifier,
                                                        .previousControllerType =
                                                            PreviousControllerType::DirectOpen});
}

void TimelineViewController::openHashtag(const std::string& hashtag) {
    auto list = LikePostViewController::newFromStoryboad();
    auto navigation = navigationController();
    if (!list || !navigation)
        return;
    list->setPostManager(LRVHashTagManager::initWithHashTag(hashtag));
    navigation->pushViewController(list, true);
}
