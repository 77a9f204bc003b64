/*
 * Shows the home timeline as a table and leaves the decisions to TimelineFlow. Taps, scrolling and
 * view events go into the flow; its orders come back through FlowScreen, which holds the screen
 * weakly, and reload the table, open other screens or show menus. Rows are built from
 * timelineItems(), and each button carries its row as tag, which is how a tap or a segue finds its
 * post again. The table is made in loadView, and viewDidLoad must attach the screen before it
 * starts the flow.
 */
#include "app/timeline/TimelineViewController.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/social/PostTweetSheet.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PostAlerts.h"
#include "app/timeline/PostLikeToggle.h"
#include "app/timeline/PostViewButton.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/uikit/ListScreenSupport.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/WebImagePrefetcher.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kAdCell = "NomalCell";
constexpr const char* kNoDataCell = "noData";
constexpr const char* kPostCell = "Cell";
constexpr const char* kLoadMoreCell = "PrevCell";
// The tags let viewWithTag find the spinner and the banner again in a reused cell.
constexpr long kIndicatorTag = 1;
constexpr long kAdViewTag = 2;
constexpr double kTableTop = 64;
constexpr double kAdRowHeight = 50;
constexpr double kLoadMoreHeight = 44;

// The mark a share leaves for this screen, and the photos fetched ahead for its rows.
class TimelineScreenDevice final : public TimelineFlow::Device {
  public:
    // Reading the mark also clears it, so one share is reported once; later calls answer false
    // until the mark is set again.
    bool takeAfterShooting() override {
        auto& defaults = foundation::UserDefaults::standard();
        if (!defaults.boolForKey(TimelineViewController::kAfterShootingKey))
            return false;
        defaults.setBool(false, TimelineViewController::kAfterShootingKey);
        return true;
    }
    void prefetch(std::vector<std::string> urls) override {
        // The prefetcher is shared, so the option set here stays on it for its other users. It
        // lets photos whose earlier download failed be tried again.
        auto& prefetcher = net::WebImagePrefetcher::sharedImagePrefetcher();
        prefetcher.setOptions(net::WebImageRetryFailed);
        prefetcher.prefetchURLs(std::move(urls));
    }
};

// The spinner is centred by its numbers: 150 + 20 + 150 is the width of 320, and 12 + 20 + 12 the
// height of 44. It is not started here, since each use of the row decides that.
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

// Carries out what the flow decides; the notices and the progress overlay outlive the screen.
class TimelineViewController::FlowScreen final : public TimelineFlow::Screen {
  public:
    // Called from viewDidLoad, because a constructor cannot yet give out a shared pointer to its
    // own object. The reference is weak, as the screen owns this object and a strong one would
    // keep both alive for good.
    void attach(const std::shared_ptr<TimelineViewController>& screen) { screen_ = screen; }
    void pushReadOnly() override {
        auto screen = screen_.lock();
        auto storyboard = screen ? screen->storyboard() : nullptr;
        auto rom =
            storyboard
                ? storyboard->instantiateViewControllerWithIdentifier(kRomStoryboardIdentifier)
                : nullptr;
        // The push happens only when the screen, its storyboard, the read-only scene and a
        // navigation controller are all there; otherwise the call does nothing. It is not
        // animated.
        if (auto navigation = screen ? screen->navigationController() : nullptr; rom && navigation)
            navigation->pushViewController(rom, false);
    }
    void leaveToReadOnly() override { ListScreenSupport::popToRootFromRoot(screen_.lock()); }
    void placeNavigationBar() override {
        auto screen = screen_.lock();
        auto navigation = screen ? screen->navigationController() : nullptr;
        if (!navigation)
            return;
        // Brings the bar in line with where the list stands: it is hidden only when the list is
        // scrolled more than 44 points and has posts. The table is then placed by the bar's actual
        // state.
        navigation->setNavigationBarHidden(
            screen->tableView()->contentOffset().y > 44 && !screen->timelineItems().empty(), true);
        screen->placeTableForNavigationBar(navigation->isNavigationBarHidden());
    }
    double scrolledOffset() override {
        auto screen = screen_.lock();
        return screen ? screen->tableView()->contentOffset().y : 0;
    }
    void scrollToTop() override {
        // Section 0 has its one ad row even when there are no posts, so this index path is valid
        // for any list.
        if (auto screen = screen_.lock())
            screen->tableView()->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top,
                                                        true);
    }
    void reloadTable(bool prefetch) override {
        auto screen = screen_.lock();
        auto table = screen ? screen->tableView() : nullptr;
        if (!table)
            return;
        // The reload comes first, so that the prefetch starts from rows that belong to the new
        // list.
        table->reloadData();
        if (prefetch)
            screen->prefetchImagesForTableView(*table);
    }
    void loadingFinished() override {
        if (auto screen = screen_.lock())
            screen->doneLoadingTableViewData();
    }
    // The overlay and the notices below do not ask for the screen, so they also work after it has
    // gone.
    void showProgress() override { ui::ProgressOverlay::show(); }
    void dismissProgress() override { ui::ProgressOverlay::dismiss(); }
    void showError(const foundation::Error& error) override { PostAlerts::showError(error); }
    void showNotice(PostThread::Notice notice) override { PostAlerts::showNotice(notice); }
    void showMenu(bool ownPost) override {
        auto screen = screen_.lock();
        if (!screen)
            return;
        // The second entry differs between an own post and another member's but keeps its place,
        // and only the clicked index is passed on. The flow therefore has to know from menuTapped
        // which post and which kind of menu was meant.
        auto sheet = std::make_shared<ui::ActionSheet>(
            std::nullopt, screen, foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_1"),
            std::nullopt,
            std::vector<std::string>{
                foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_3"),
                foundation::localizedString(ownPost ? "SNS_POST_ACTIONSHEET_BUTTON_4"
                                                    : "SNS_POST_ACTIONSHEET_BUTTON_2")});
        // Shown from the tab bar where there is one, so that the bar does not cover the sheet's
        // lowest button.
        if (auto tabs = screen->tabBarController())
            sheet->showFromTabBar(tabs->tabBar());
        else
            sheet->showInView(screen->view());
    }
    void confirm(PostThread::Confirmation confirmation, std::function<void()> ok) override {
        PostAlerts::confirm(confirmation, std::move(ok), nullptr);
    }
    void tweet(const std::shared_ptr<Post>& post, std::function<void(bool sent)> done) override {
        // Once the screen has gone no sheet is presented, and `done` is not called.
        if (auto screen = screen_.lock())
            PostTweetSheet::present(screen, *post, std::move(done));
    }
    void openProfile(std::int64_t identifier) override {
        // Here the sender is the member's identifier instead of a button; prepareForSegue reads it
        // with sender.number().
        if (auto screen = screen_.lock())
            screen->performSegueWithIdentifier(TimelineFlow::kMentionProfileSegue, identifier);
    }
    void openHashtag(const std::string& hashtag) override {
        auto screen = screen_.lock();
        auto list = screen ? LikePostViewController::newFromStoryboad() : nullptr;
        auto navigation = screen ? screen->navigationController() : nullptr;
        if (!list || !navigation)
            return;
        // The list gets its manager before the push, so it already knows which hashtag to show
        // when its view appears. This way goes around prepareForSegue and its hand-over.
        list->setPostManager(LRVHashTagManager::initWithHashTag(hashtag));
        navigation->pushViewController(list, true);
    }
    void openWebPage(const std::string& url) override {
        if (auto screen = screen_.lock())
            URLLinkManager::showURLLinkWebView(screen, url);
    }

  private:
    std::weak_ptr<TimelineViewController> screen_;
};

// The three plain copies must be made before the flow's initialiser moves the same ports away, and
// flowScreen_ must exist before it is passed on. Members are initialised in the order of their
// declaration, not of this list, so timeline_, usageLog_, member_ and flowScreen_ have to be
// declared ahead of flow_.
TimelineViewController::TimelineViewController(TimelinePorts ports)
    : timeline_(ports.home),
      usageLog_(ports.usageLog),
      member_(ports.member),
      flowScreen_(std::make_shared<FlowScreen>()),
      flow_(std::make_shared<TimelineFlow>(
          TimelineFlow::Ports{.store = std::move(ports.home),
                              .member = std::move(ports.member),
                              .configuration = std::move(ports.configuration),
                              .device = std::make_shared<TimelineScreenDevice>(),
                              .observed = std::move(ports.homeObserved),
                              .log = std::move(ports.usageLog),
                              .service = std::move(ports.threadService),
                              .screen = flowScreen_})) {}

TimelineViewController::~TimelineViewController() = default;

void TimelineViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    // Below the status bar and the navigation bar.
    auto table =
        ListScreenSupport::makeTable(*root, kTableTop, graphics::Color::rgb255(238, 238, 240));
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
    // The factory captures the log instead of `this`, so the table holds no pointer back to the
    // screen that owns it.
    table->registerPrototype(kPostCell, [log = usageLog_] {
        return std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, kPostCell, log);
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
    // Must come before flow_->start(): until then FlowScreen has no screen, and whatever the flow
    // asks of the table or the navigation would be lost.
    flowScreen_->attach(self);
    table->setDataSource(self);
    table->setDelegate(self);
    // A spare post cell kept for measuring row heights. It is taken before the flow starts, since
    // a table with posts needs it for every post row, and it has to be separate because measuring
    // overwrites the label's text.
    timeCellForHeight_ = std::dynamic_pointer_cast<TimelineViewCell>(
        table->dequeueReusableCellWithIdentifier(kPostCell));
    flow_->start();
    // The header is added once; while there is none, the code that uses it works with null.
    if (!refreshHeaderView())
        refreshHeaderView_ =
            ListScreenSupport::addRefreshHeader(*table, view()->frame().width(), self);
}

void TimelineViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    navigationItem()->setLeftBarButtonItem(nullptr);
    // Only a hidden tab bar moves: a pointless slide would hold off other requests.
    if (auto tabs = MainTabNavigation::of(*this); tabs && tabs->tabBarHidden())
        tabs->setTabBarHidden(false);
    flow_->appearing(ignoreReload());
}

void TimelineViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    flow_->appeared();
}

// Loading

void TimelineViewController::doneLoadingTableViewData() {
    auto table = tableView();
    if (!table)
        return;
    // The header is passed as a plain pointer and is null until viewDidLoad has added it.
    ListScreenSupport::finishLoading(*table, refreshHeaderView().get());
    // Run by hand because new rows change the content height without any scrolling; the navigation
    // bar and the check for the list's end would otherwise wait for the next drag.
    scrollViewDidScroll(*table);
}

void TimelineViewController::prefetchImagesForTableView(ui::TableView& table) {
    auto visible = table.indexPathsForVisibleRows();
    if (visible.empty())
        return;
    // Picks the topmost visible row without relying on the order of the list, by section first and
    // then by row: of (1,2), (0,0) and (1,1) it takes (0,0).
    const ui::IndexPath first = *std::min_element(
        visible.begin(), visible.end(), [](const ui::IndexPath& a, const ui::IndexPath& b) {
            return a.section != b.section ? a.section < b.section : a.row < b.row;
        });
    flow_->prefetchFrom(first.section, first.row);
}

// Table

long TimelineViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Section 0 is the ad, section 1 the posts.
    return 2;
}

long TimelineViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    if (section == 0)
        return 1;
    // An empty list still has one row, which carries the notice that there are no photos.
    // Otherwise one row is added for loading more, so 30 posts make 31 rows.
    if (timelineItems().empty())
        return 1;
    return static_cast<long>(timelineItems().size()) + 1;
}

std::shared_ptr<ui::TableViewCell> TimelineViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // The cases here must be tested in the same order as in tableViewHeightForRowAtIndexPath, or a
    // row would get the height of another kind.
    if (indexPath.section == 0) {
        auto cell = table.dequeueReusableCellWithIdentifier(kAdCell, indexPath);
        // One banner per cell: a reused ad row keeps the one it has.
        if (!cell->viewWithTag(kAdViewTag)) {
            auto banner = std::make_shared<ui::BannerAdView>(ui::Size{320, kAdRowHeight},
                                                             flow_->bannerUnit());
            // Without this tag the test above would not find the banner, and a reused row would
            // get a second one.
            banner->setTag(kAdViewTag);
            banner->setDelegate(self<TimelineViewController>());
            cell->contentView()->addSubview(banner);
            banner->loadAd();
        }
        return cell;
    }
    if (timelineItems().empty()) {
        auto cell = table.dequeueReusableCellWithIdentifier(kNoDataCell, indexPath);
        cell->textLabel()->setText(foundation::localizedString("NO_PHOTO_TEXT"));
        return cell;
    }
    const long row = indexPath.row;
    // Posts take the rows 0 to size - 1, so with 30 posts row 30 is the one for loading more. The
    // test also guards the access to timelineItems() further down.
    if (row >= static_cast<long>(timelineItems().size())) {
        auto cell = table.dequeueReusableCellWithIdentifier(kLoadMoreCell, indexPath);
        if (auto indicator = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(
                cell->viewWithTag(kIndicatorTag))) {
            // Set on every use, as a reused row keeps its last state: the spinner is hidden and
            // stopped once loading has reached its limit, and runs otherwise.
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
    // The cell keeps both delegates weakly, so rows do not hold the screen alive.
    cell->setDelegate(self);
    cell->setUrlLinkDelegate(self);
    cell->setPost(timelineItems()[row], indexPath, true);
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
        // Removing the same target, action and event first keeps a reused cell from gathering
        // registrations, which could make one tap act more than once.
        button->removeTarget(this, action, ui::ControlEventTouchUpInside);
        button->addTarget(this, action, ui::ControlEventTouchUpInside);
    }
    // Only the tag is needed: the cell wired the photo itself and passes the tap on to
    // pressImageViewBtn.
    cell->photoImageBtn()->setTag(row);
    return cell;
}

double TimelineViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) {
    if (indexPath.section == 0)
        return kAdRowHeight;
    // The notice row fills the whole table.
    if (timelineItems().empty())
        return table.frame().height();
    if (indexPath.row >= static_cast<long>(timelineItems().size()))
        return kLoadMoreHeight;
    // Measured on the spare cell from viewDidLoad, which must exist by the time the list has
    // posts.
    return timeCellForHeight_->heightForPost(*timelineItems()[indexPath.row]);
}

void TimelineViewController::setNavigationBarHiddenIfNeeded(bool hidden) {
    auto navigation = navigationController();
    // Scrolling calls this again and again; returning when the bar is already as wanted avoids
    // starting the animation and moving the table each time.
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
    // The bottom edge stays put while the top moves: in a view 568 high the table is 504 high
    // below the bar and 568 when the bar is hidden.
    const ui::Rect bounds = view()->bounds();
    table->setFrame({0, top, bounds.width(), bounds.height() - top});
}

void TimelineViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDidScroll(scrollView);
    const double offset = scrollView.contentOffset().y;
    auto navigation = navigationController();
    const bool visible = navigation && navigation->visibleViewController().get() == this;
    // The bar hides only past 44 points, with at least two posts and with this screen on top. If
    // any of these fails the value is false, which also brings a hidden bar back.
    setNavigationBarHiddenIfNeeded(offset > 44 && timelineItems().size() >= 2 && visible);
    // Tells the flow whether the end is less than 44 points away, the height of the row for
    // loading more. With content 2000 high and a table of 504 this holds for offsets above 1452.
    // Content shorter than the table makes the limit negative, for example 300 - 504 - 44 = -248,
    // so it then holds at offset 0 as well.
    flow_->scrolled(offset > scrollView.contentSize().height - scrollView.frame().height() - 44);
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
    // The banner's delegate is this screen, so whatever the ad opens is presented over the
    // timeline.
    return self<TimelineViewController>();
}

// Actions

void TimelineViewController::pressUserButton(const std::shared_ptr<ui::Button>& sender) {
    // The button goes along as sender, since prepareForSegue reads the row from its tag.
    performSegueWithIdentifier(TimelineFlow::kProfileSegue, sender);
}

void TimelineViewController::pressCommentButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier(TimelineFlow::kPostDetailSegue, sender);
}

void TimelineViewController::pressCommentCountButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier(TimelineFlow::kPostDetailSegue, sender);
}

void TimelineViewController::pressLikeCountButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier(TimelineFlow::kLikeListSegue, sender);
}

void TimelineViewController::pressImageViewBtn(const std::shared_ptr<ui::Button>& sender) {
    // The flow hears of the photo tap first; after that the way to the post is the same as from
    // the comment button.
    flow_->imageTapped();
    performSegueWithIdentifier(TimelineFlow::kPostDetailSegue, sender);
}

void TimelineViewController::pressLikeButton(const std::shared_ptr<ui::Button>& sender) {
    // A null post means there is nothing to toggle for this row, and the tap ends here.
    auto post = flow_->likeTapped(sender->tag());
    if (!post)
        return;
    // The two callbacks hold different things on purpose of lifetime: the first owns the store, so
    // saving works even after the screen has gone, while the second holds FlowScreen weakly and
    // skips the reload then.
    std::weak_ptr<FlowScreen> screen = flowScreen_;
    PostLikeToggle::toggle(
        member_->session(), post, sender, [timeline = timeline_] { timeline->save(); },
        [screen] {
            if (auto shown = screen.lock())
                shown->reloadTable(true);
        });
}

void TimelineViewController::pressMenuButton(const std::shared_ptr<ui::Button>& sender) {
    // Only the row is passed on; the flow answers by calling showMenu, and the choice returns
    // through actionSheet below.
    flow_->menuTapped(sender->tag());
}

void TimelineViewController::actionSheet(ui::ActionSheet&, long clickedButtonAtIndex) {
    flow_->menuChoice(clickedButtonAtIndex);
}

// Segues

void TimelineViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                             const ui::SegueSender& sender) {
    // The flow chooses what the next screen gets from the segue's identifier and what the sender
    // offers: a button's tag for the row, a number when openProfile started the segue, and whether
    // the button is a PostViewButton.
    auto handOver =
        flow_->handOver(segue->identifier(), sender.tag(), sender.number(),
                        std::dynamic_pointer_cast<PostViewButton>(sender.view()) != nullptr);
    auto destination = segue->destinationViewController();
    if (!destination)
        return;
    // The hand-over is a variant, and each type goes to give() as itself, to reach the receiver
    // accepted for it. An empty one (std::monostate) is left out at compile time, so nothing is
    // given and the destination opens as it is.
    std::visit(
        [&](auto& value) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                ScreenHandOver::give(*destination, value);
        },
        handOver);
}
