/*
 * Lists point offers page by page, lets the member collect points or open an offer, and keeps a
 * points bar at the bottom. The manager holds the offers and knows where they end, the paged list
 * runs the loads, and the screen copies the manager's items after each successful page and draws
 * from that copy. A refresh comes from appearing or from a pull, while the next page is asked for
 * when the loading row is drawn. Returning to the application checks again which points can be
 * collected. Everything after viewDidLoad relies on the manager and the paged list made there.
 */
#include "app/points/LRVRewardItemsViewController.h"

#include <string_view>

#include "app/points/LRVPointItem.h"
#include "app/points/LRVPointItemListManager.h"
#include "app/points/LRVRewardPointItemIndicatorCell.h"
#include "app/points/LRVRewardPointItemsHeaderView.h"
#include "app/service/SignedInMember.h"
#include "app/social/LRVPagedList.h"
#include "app/social/handover/PointsHandOvers.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// Offers are section 0; the section after it holds the single loading row while more pages may
// follow.
constexpr long kOfferSection = 0;

// Offers open in the browser only when they are web pages.
bool isWebOfferURL(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// The scene other features open by name.
static_assert(std::string_view(LRVRewardItemsViewController::kStoryboardName) ==
              PointsHandOvers::kRewardStoryboard);
// A name changed on one side alone stops the build, instead of leaving other features with an
// identifier that finds no scene.
static_assert(std::string_view(LRVRewardItemsViewController::kStoryboardIdentifier) ==
              PointsHandOvers::kRewardItemsIdentifier);

LRVRewardItemsViewController::LRVRewardItemsViewController(PointsPorts ports)
    : ports_(std::move(ports)) {}

// Called by the feature that opens this screen; the handler is kept until the use button of the
// points bar is tapped.
void LRVRewardItemsViewController::receive(const RewardItemsHandOver& handOver) {
    setRewardItemPointUseHandler(handOver.pointUseHandler);
}

// Returns null when the storyboard cannot be found, or when its initial controller is not a
// navigation controller.
std::shared_ptr<ui::NavigationController>
LRVRewardItemsViewController::navigationControllerFromStoryboard() {
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    return std::dynamic_pointer_cast<ui::NavigationController>(
        storyboard ? storyboard->instantiateInitialViewController() : nullptr);
}

LRVRewardItemsViewController::~LRVRewardItemsViewController() {
    // Observers are registered under this object's address, so the registration must not outlive
    // the object, even if the screen never got to disappear.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// Creates the table and registers both kinds of cell before any data source is set, so the first
// dequeue already finds them.
void LRVRewardItemsViewController::loadView() {
    ui::ViewController::loadView();
    auto table = std::make_shared<ui::TableView>();
    table->setFrame(view()->bounds());
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAllowsSelection(false);
    // The points bar lies over the bottom of the table; an inset of its height lets the last row
    // scroll clear of it.
    table->setContentInset({0, 0, LRVRewardPointView::kHeight, 0});
    table->registerNib(ui::Nib::nibWithName(LRVRewardPointItemCell::kIdentifier),
                       LRVRewardPointItemCell::kIdentifier);
    table->registerClass<LRVRewardPointItemIndicatorCell>(
        LRVRewardPointItemIndicatorCell::kIdentifier);
    table->setTableHeaderView(LRVRewardPointItemsHeaderView::headerViewFromNib());
    table->setAccessibilityLabel("Offers");
    view()->addSubview(table);
    tableView_ = table;
}

// The order counts: makePagedList takes a weak reference to the manager, so the manager must exist
// first, and both must exist before the table gets its data source, whose methods use them.
void LRVRewardItemsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto self = this->self<LRVRewardItemsViewController>();
    setTitle(foundation::localizedString("OTHER_MENU_TITLE_REWARD_POINTGET"));
    navigationItem()->setHidesBackButton(true);
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightBackBarButtonItemWithTarget(
        self, &LRVRewardItemsViewController::tapCloseButton));
    openItemSet_.clear();
    pointItemListManager_ = LRVPointItemListManager::create(ports_.member, ports_.system);
    makePagedList();
    rewardPointView_ = LRVRewardPointView::rewardPointViewFromNib(ports_.usageLog);
    rewardPointView_->setDelegate(self);
    rewardPointView_->setPointViewType(1);
    if (auto get = rewardPointView_->getPointButton())
        get->setHidden(true);
    view()->addSubview(rewardPointView_);
    auto table = tableView();
    table->setDataSource(self);
    table->setDelegate(self);
    const ui::Rect bounds = table->bounds();
    // The control lies directly above the content: for a table 480 high it spans -480 to 0, and it
    // comes into sight when the list is pulled down.
    refreshControl_ = std::make_shared<ui::RefreshTableHeaderView>(
        ui::Rect(0, -bounds.height(), bounds.width(), bounds.height()), "grayArrow.png",
        graphics::Color::lightGray());
    refreshControl_->setBackgroundColor(graphics::Color::clear());
    refreshControl_->setDelegate(self);
    table->addSubview(refreshControl_);
}

// Sets the table below the bars and the points bar along the bottom edge. The bar is made in
// viewDidLoad, so a pass without it stops after the table.
void LRVRewardItemsViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The list starts below the navigation bar, so that its header text is not under it.
    if (auto table = tableView())
        table->setFrame(LRVUtilities::boundsBelowTopBars(*this));
    if (!rewardPointView_)
        return;
    const ui::Rect bounds = view()->bounds();
    rewardPointView_->setFrame({0, bounds.height() - LRVRewardPointView::kHeight, bounds.width(),
                                LRVRewardPointView::kHeight});
}

// The screen may be about to appear more than once without having disappeared, and the flag keeps
// it from being registered twice.
void LRVRewardItemsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (!observingActivation_) {
        // The notification centre keeps the block, so a strong reference here would keep the
        // screen alive as long as it is registered.
        std::weak_ptr<LRVRewardItemsViewController> weak = self<LRVRewardItemsViewController>();
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, ui::UIApplicationDidBecomeActiveNotification, nullptr,
            [weak](const foundation::Notification&) {
                if (auto screen = weak.lock())
                    screen->applicationDidBecomeActiveHandler();
            });
        observingActivation_ = true;
    }
    // Appearing inside an application that is already active posts no activation, so the check is
    // run directly as well.
    applicationDidBecomeActiveHandler();
}

// Runs on every appearance, so coming back from another screen also asks for the first page again.
void LRVRewardItemsViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    refreshTableView();
    ports_.usageLog->stamp(UsageEvent::PointsShown,
                           Json{{"on_view", "LRVRewardItemsViewController"}});
}

void LRVRewardItemsViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // A screen out of sight must not put up the progress overlay when the application becomes
    // active. Clearing the flag lets the next viewWillAppear register again.
    foundation::NotificationCenter::defaultCenter().removeObserver(
        this, ui::UIApplicationDidBecomeActiveNotification);
    observingActivation_ = false;
}

// Pops if the screen was pushed on top of another one, and dismisses otherwise. As the second of
// two controllers it goes back to the first; as the root of a presented navigation controller
// there is nothing to go back to, so the whole navigation controller is dismissed.
void LRVRewardItemsViewController::tapCloseButton() {
    auto navigation = navigationController();
    if (navigation && navigation->viewControllers().size() > 1 &&
        navigation->viewControllers().front().get() != this) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    if (navigation)
        navigation->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void LRVRewardItemsViewController::showError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
}

// Every load ends here, including those no pull began, so the control is told to finish only if it
// is in its loading state.
void LRVRewardItemsViewController::endRefreshing() {
    auto table = tableView();
    if (refreshControl_ && table && refreshControl_->state() == ui::RefreshState::Loading)
        refreshControl_->refreshScrollViewDataSourceDidFinishedLoading(*table);
}

// Blocks the screen with the overlay while the manager checks, then redraws the rows with the
// result.
void LRVRewardItemsViewController::applicationDidBecomeActiveHandler() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    std::weak_ptr<LRVRewardItemsViewController> weak = self<LRVRewardItemsViewController>();
    pointItemListManager_->checkCanGetPointItmes(
        [weak] {
            if (auto screen = weak.lock(); screen && screen->tableView())
                screen->tableView()->reloadData();
            // Stands outside the test for the screen: the overlay is shared, and would stay up if
            // the screen went away during the check.
            ui::ProgressOverlay::dismiss();
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

// Applying a finished page counts as loading too. Otherwise a redraw of the loading row in the
// middle of it would ask for the next page at once.
bool LRVRewardItemsViewController::isLoading() const {
    return applyingPage_ || (pagedList_ && pagedList_->isLoading());
}

// Connects the manager, which fetches, to the paged list, which decides when. The first function
// turns a requested page into manager calls and answers the ticket; the handlers then bring the
// outcome to the table. Both sides use weak references, so a pending load keeps neither the
// manager nor the screen alive.
void LRVRewardItemsViewController::makePagedList() {
    std::weak_ptr<LRVPointItemListManager> manager = pointItemListManager_;
    pagedList_ = LRVPagedList::create(
        {true, LRVPagedList::RefreshWhileLoading::Refuse},
        [manager](LRVPagedList::Page page, const LRVPagedList::Ticket& ticket) {
            auto list = manager.lock();
            if (!list)
                return;
            // The manager sets its end only after the page's completion: the screen reads it
            // there.
            auto answered = [ticket] { ticket.answer(true); };
            auto failed = [ticket](const foundation::Error& error) { ticket.fail(error); };
            if (page == LRVPagedList::Page::Next) {
                list->getPointItemsNextPage(answered, failed);
                return;
            }
            // The first page takes two steps: the check, and the reload once it succeeds. A
            // failure in either one fails the ticket, and the next page goes straight to its
            // fetch.
            list->checkCanGetPointItmes(
                [manager, answered, failed] {
                    if (auto list = manager.lock())
                        list->reloadPointItems(answered, failed);
                },
                failed);
        });
    std::weak_ptr<LRVRewardItemsViewController> weak = self<LRVRewardItemsViewController>();
    pagedList_->setHandlers(
        {[weak](LRVPagedList::Page page) {
             auto screen = weak.lock();
             if (!screen)
                 return;
             // The rows are redrawn as loading still: a loading row shown again waits for
             // the next time it is displayed.
             screen->applyingPage_ = true;
             // The copy is replaced before the table is touched, as the row count and the cells
             // are read from it.
             screen->pointItems_ = screen->pointItemListManager_->pointItems();
             auto table = screen->tableView();
             const long count = screen->countBeforePage_;
             const long total = static_cast<long>(screen->pointItems_.size());
             // New rows are inserted only when a next page really added some: with 20 rows before
             // and 30 now, rows 20 to 29 fade in. A first page, or a next page without additions,
             // redraws the whole table.
             if (table && page == LRVPagedList::Page::Next && total > count) {
                 std::vector<ui::IndexPath> rows;
                 for (long row = count; row < total; ++row)
                     rows.push_back(ui::IndexPath::indexPathForRow(row, kOfferSection));
                 table->insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::Fade);
             } else if (table) {
                 table->reloadData();
             }
             // The control is stopped while the flag is still set, so anything redrawn by that is
             // still treated as loading.
             screen->endRefreshing();
             screen->applyingPage_ = false;
         },
         [weak](LRVPagedList::Page page, const foundation::Error& error) {
             auto screen = weak.lock();
             if (!screen)
                 return;
             // A failed refresh keeps the offers already shown and needs no redraw.
             if (page == LRVPagedList::Page::First) {
                 screen->endRefreshing();
                 screen->showError(error);
                 return;
             }
             // Not asked again from this reload: the failed page waits for the row's next
             // display.
             screen->applyingPage_ = true;
             screen->showError(error);
             // The table is redrawn after a failed next page so that the loading row is made
             // afresh; with the flag set, that pass leaves it idle.
             if (auto table = screen->tableView())
                 table->reloadData();
             screen->endRefreshing();
             screen->applyingPage_ = false;
         }});
}

void LRVRewardItemsViewController::refreshTableView() {
    pagedList_->refresh();
}

// Does nothing during a load or after the last page, apart from stopping a control that is still
// turning.
void LRVRewardItemsViewController::loadNextPage() {
    if (isLoading() || pointItemListManager_->isLastPage()) {
        endRefreshing();
        return;
    }
    // Must be stored before the load starts, because the success handler inserts rows from this
    // number on.
    countBeforePage_ = static_cast<long>(pointItems_.size());
    pagedList_->loadNextPage();
}

// Drops the loading section once the manager has reached its end. Until the manager exists the
// answer is two.
long LRVRewardItemsViewController::numberOfSectionsInTableView(ui::TableView&) {
    return pointItemListManager_ && pointItemListManager_->isLastPage() ? 1 : 2;
}

long LRVRewardItemsViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    // The loading section has exactly one row, whatever the number of offers.
    return section == kOfferSection ? static_cast<long>(pointItems_.size()) : 1;
}

// Drawing the loading row is what drives paging: reaching it starts the next load, so no scroll
// position needs to be watched.
std::shared_ptr<ui::TableViewCell> LRVRewardItemsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == kOfferSection) {
        auto cell = std::dynamic_pointer_cast<LRVRewardPointItemCell>(
            tableView.dequeueReusableCellWithIdentifier(LRVRewardPointItemCell::kIdentifier,
                                                        indexPath));
        // The table may still ask for a row that the current copy no longer has; the cell is then
        // returned unfilled instead of reading past the end.
        if (!cell || indexPath.row >= static_cast<long>(pointItems_.size()))
            return cell;
        cell->setDelegate(self<LRVRewardItemsViewController>());
        // The open state is looked up by row on each pass, since a reused cell may have shown
        // another offer before.
        cell->setPointItem(pointItems_[indexPath.row], indexPath,
                           openItemSet_.count(indexPath.row) > 0);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<LRVRewardPointItemIndicatorCell>(
        tableView.dequeueReusableCellWithIdentifier(LRVRewardPointItemIndicatorCell::kIdentifier,
                                                    indexPath));
    if (!cell)
        return cell;
    // Three states: idle with more to come starts a load, idle at the end removes the row, and
    // during a load or while a page is applied the row is left alone.
    if (!isLoading() && !pointItemListManager_->isLastPage()) {
        cell->activityIndicatorView()->startAnimating();
        loadNextPage();
    } else if (!isLoading()) {
        cell->activityIndicatorView()->stopAnimating();
        // The list ended: the loading section goes on the next turn, outside this pass.
        std::weak_ptr<ui::TableView> table = tableView_;
        // Reloading from within a data source call would change the table while it is asking for
        // cells. The weak reference covers a table that is gone by the next turn.
        foundation::dispatch::main([table] {
            if (auto view = table.lock())
                view->reloadData();
        });
    }
    return cell;
}

// Measures with a separate cell filled with the same offer and open state that the visible one
// gets, so that the height fits what is drawn. The loading row, and a row beyond the offers, take
// the table's standard height.
double LRVRewardItemsViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section != kOfferSection ||
        indexPath.row >= static_cast<long>(pointItems_.size()))
        return tableView.rowHeight();
    auto measure =
        std::dynamic_pointer_cast<LRVRewardPointItemCell>(LRVUtilities::cellForQueryingHeight(
            tableView, LRVUtilities::className<LRVRewardPointItemCell>(), {},
            [ports = ports_](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
                return std::make_shared<LRVRewardPointItemCell>(ui::TableViewCellStyle::Default,
                                                                identifier, ports);
            }));
    // Without a measuring cell the row is given the closed height, even if it is open.
    if (!measure)
        return LRVRewardPointItemCell::kClosedHeight;
    return measure->heightForCellWithPointItem(pointItems_[indexPath.row],
                                               openItemSet_.count(indexPath.row) > 0);
}

// The table reports scrolling to this screen, so the refresh control learns of a pull only if it
// is passed on, here and when dragging ends.
void LRVRewardItemsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (refreshControl_)
        refreshControl_->refreshScrollViewDidScroll(scrollView);
}

void LRVRewardItemsViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (refreshControl_)
        refreshControl_->refreshScrollViewDidEndDragging(scrollView);
}

void LRVRewardItemsViewController::refreshTableHeaderDidTriggerRefresh(
    ui::RefreshTableHeaderView&) {
    refreshTableView();
}

bool LRVRewardItemsViewController::refreshTableHeaderDataSourceIsLoading(
    ui::RefreshTableHeaderView&) {
    // The refresh itself decides: a pull during a page load starts nothing and the
    // control stops when that load ends.
    return false;
}

// Remembers the row as open or closed and reloads, which makes the table ask for heights again.
// The index path is fetched before the reload, while the cell still belongs to its row; a cell the
// table does not know is ignored.
void LRVRewardItemsViewController::rewardPointItemCellDidChangeCellOpen(
    LRVRewardPointItemCell& cell, bool open) {
    auto table = tableView();
    if (!table)
        return;
    auto indexPath = table->indexPathForCell(cell.self<LRVRewardPointItemCell>());
    if (!indexPath)
        return;
    if (open)
        openItemSet_.insert(indexPath->row);
    else
        openItemSet_.erase(indexPath->row);
    table->reloadData();
    // Closing makes the row shorter, so it is brought to the top without animation to keep the
    // list from appearing to jump.
    if (!open)
        table->scrollToRowAtIndexPath(*indexPath, ui::TableViewScrollPosition::Top, false);
}

// Collecting goes through the manager and stays in the application; any other button type opens
// the offer's page. Without an offer nothing happens and nothing is stamped.
void LRVRewardItemsViewController::rewardPointItemCellDidSelectApplyWithPointItem(
    LRVRewardPointItemCell&, const std::shared_ptr<LRVPointItem>& item, long buttonType) {
    if (!item)
        return;
    // A member without an identifier is recorded as 0.
    const Json attributes =
        LRVRewardPointItemCell::usageAttributes(*item, ports_.member->identifier().value_or(0));
    if (buttonType == LRVRewardPointItemCell::kApplyCollect) {
        ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
        std::weak_ptr<LRVRewardItemsViewController> weak = self<LRVRewardItemsViewController>();
        pointItemListManager_->getPoint(
            item,
            [weak] {
                // Only the redraw needs the screen. The success message is shown even if the
                // member has already left, and it also replaces the waiting overlay.
                if (auto screen = weak.lock(); screen && screen->tableView())
                    screen->tableView()->reloadData();
                ui::ProgressOverlay::showSuccessWithStatus(
                    foundation::localizedString("REWARD_POINTGET_ALERT_DESCRIPTION1"));
            },
            [](const foundation::Error& error) {
                ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
            });
        // Stamped when the collection is started, not when it succeeds.
        ports_.usageLog->stamp(UsageEvent::PointOffersGetTapped, attributes);
        return;
    }
    // The offer's page opens outside the application; where nothing can open it, the tap
    // must not look as though it did nothing.
    if (!item->url() || !isWebOfferURL(*item->url()) || !ports_.system->openURL(*item->url()))
        ui::ProgressOverlay::showErrorWithStatus(
            foundation::localizedString("REWARD_POINTGET_OPEN_FAILED"));
    // The tap is stamped whether or not the page could be opened.
    ports_.usageLog->stamp(UsageEvent::PointOffersActionTapped, attributes);
}

// The handler comes from the feature that opened the screen; if none was given, the tap has no
// effect.
void LRVRewardItemsViewController::rewardPointViewDidTapPointUseButton() {
    if (rewardItemPointUseHandler_)
        rewardItemPointUseHandler_();
}
