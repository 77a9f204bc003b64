/*
 * Shows the two news lists under a pair of segment buttons and leaves the decisions to
 * NotificationFlow. Taps, pull to refresh and the appearance of the screen are passed to the flow,
 * which answers through updateList, showSegment and showFollowAt. The table reads its rows from
 * the flow's current list, and the selected segment also serves as the cell's layout type. The
 * view has to be loaded before the flow starts, because updates use the table and the refresh
 * header. heightForNotification works out in advance the space that NotificationViewCell takes in
 * its own layout.
 */
#include "app/news/NotificationViewController.h"

#include <algorithm>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/NoticePostButton.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationUser.h"
#include "app/news/NotificationViewCell.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/MainTabNavigation.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kBarTop = 20;
constexpr double kBarHeight = 36;

// The follow button of the row the member tapped, as the flow shows it.
class TappedFollowButton final : public NotificationFlow::FollowButton {
  public:
    // Shares ownership of the button, so it stays valid for as long as the flow holds this object.
    explicit TappedFollowButton(std::shared_ptr<ui::Button> button) : button_(std::move(button)) {}
    void show(bool followed) override { NotificationViewCell::setButton(*button_, followed); }
    // Switches the touches only and leaves the button's enabled state alone, so the look set by
    // show does not change.
    void setEnabled(bool enabled) override { button_->setUserInteractionEnabled(enabled); }

  private:
    std::shared_ptr<ui::Button> button_;
};

}  // namespace

// The flow receives all ports; the pictures are kept here as well, because the cells get them from
// the table's prototype.
NotificationViewController::NotificationViewController(const NewsPorts& ports)
    : flow_(std::make_shared<NotificationFlow>(ports)), pictures_(ports.pictures) {}

void NotificationViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    root->setBackgroundColor(graphics::Color::white());
    const ui::Rect bounds = root->bounds();
    const double half = bounds.width() / 2;
    // Each segment takes half the width: on a view 320 wide, index 1 starts at 160. The index
    // becomes the button's tag and later the segment number passed to the flow.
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
        // The label covers the button completely; with interaction on, it would take the taps
        // meant for the button.
        label->setUserInteractionEnabled(false);
        // The order matters: the active picture lies at the bottom, the button covers it and the
        // label stays on top. Hiding the button in showSegment is what reveals the active picture.
        root->addSubview(selected);
        root->addSubview(button);
        root->addSubview(label);
        (index == 0 ? menuButton0_ : menuButton1_) = button;
        (index == 0 ? selImageView0_ : selImageView1_) = selected;
        (index == 0 ? menuLabel0_ : menuLabel1_) = label;
    }
    // The table starts below the segment bar, at 20 + 36 = 56, and takes the remaining height.
    const double top = kBarTop + kBarHeight;
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, top, bounds.width(), bounds.height() - top), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Captures the pictures and not the screen, so building a cell does not depend on this
    // controller.
    table->registerPrototype(NotificationViewCell::kReuseIdentifier, [pictures = pictures_] {
        return std::make_shared<NotificationViewCell>(
            ui::TableViewCellStyle::Default, NotificationViewCell::kReuseIdentifier, pictures);
    });
    root->addSubview(table);
    tableView_ = table;
}

void NotificationViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // The root of its tab: nothing to close.
    setCustomizeBackBtn(true);
    auto self = this->self<NotificationViewController>();
    // The numbers cross over: segment 0, the following list, has title 2, and segment 1, the own
    // list, has title 1, which also names the screen.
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
    // Created once and reused if this runs again. Its frame ends where the table's content begins
    // (y is minus its height), so it comes into view only when the list is pulled down.
    if (!refreshHeaderView_) {
        const ui::Rect bounds = table->bounds();
        refreshHeaderView_ = std::make_shared<ui::RefreshTableHeaderView>(
            ui::Rect(0, -bounds.height(), view()->frame().width(), bounds.height()),
            "grayArrow.png", graphics::Color::lightGray());
        refreshHeaderView_->setBackgroundColor(graphics::Color::clear());
        refreshHeaderView_->setDelegate(self);
        table->addSubview(refreshHeaderView_);
    }
    // Last, because the flow may answer with updateList, which uses the table and the refresh
    // header without checking the latter. The segment is then shown as the flow has it selected.
    flow_->start(self);
    showSegment(flow_->selectedIndex());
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
    // The flow is told whether to skip the reload, and its answer decides whether this screen
    // stays or the read-only one is pushed over it.
    if (!flow_->viewWillAppear(ignoreReload())) {
        // A device-only user sees the read-only news.
        auto storyboard = this->storyboard();
        auto rom =
            storyboard
                ? storyboard->instantiateViewControllerWithIdentifier(kRomStoryboardIdentifier)
                : nullptr;
        if (rom && navigation)
            navigation->pushViewController(rom, false);
        // Leaves before the flag below is cleared, so a set ignoreReload still holds at the next
        // appearance.
        return;
    }
    // The flag counts for one appearance; the next one may load again.
    setIgnoreReload(false);
}

void NotificationViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    flow_->viewDidAppear();
}

void NotificationViewController::viewDidDisappear(bool animated) {
    SNSBaseViewController::viewDidDisappear(animated);
    // Undoes the hiding done in viewWillAppear, so that other screens of the same navigation stack
    // have their bar.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// Segments and loading

void NotificationViewController::pressMenuButton(const std::shared_ptr<ui::Button>& sender) {
    if (sender)
        flow_->selectSegment(sender->tag());
}

// Each segment shows either its button or its active picture. The selected one has no button and
// so cannot be pressed again.
void NotificationViewController::showSegment(long index) {
    for (long c : {0L, 1L}) {
        if (auto button = menuButton(c))
            button->setHidden(c == index);
        if (auto image = (c == 0 ? selImageView0_ : selImageView1_).lock())
            image->setHidden(c != index);
    }
}

void NotificationViewController::updateList(const NotificationFlow::ListUpdate& update) {
    // Comes before the table check, because the badge belongs to the tab bar and can be cleared
    // without a table.
    if (update.clearTabBadge) {
        if (auto tabs = MainTabNavigation::of(*this))
            tabs->setNotificationCount(0);
    }
    auto table = tableView();
    if (!table)
        return;
    if (update.reloadRows)
        table->reloadData();
    // The resting position at the top is minus the top inset: with an inset of 60 the offset is
    // -60, with none it is 0. Done after the reload, so that it applies to the new rows.
    if (update.scrollToTop)
        table->setContentOffset({0, -table->contentInset().top}, false);
    if (update.endRefresh) {
        // The header finishes first and the fixed inset is set after it, so the table ends with
        // this inset whatever the header left.
        refreshHeaderView_->refreshScrollViewDataSourceDidFinishedLoading(*table);
        table->setContentInset({0, 0, 49, 0});
    }
}

// Repeats the cell's arithmetic without a cell. A text 16 high gives 36 + 16 = 52, raised to 60,
// and 62 with the line. The same text with one post gives 78, with three posts 60 + 82.5 + 2 =
// 144.5 and with six 60 + 159 + 2 = 221, which is where the cell's line ends in each case.
double NotificationViewController::heightForNotification(const Notification& item) const {
    const std::int64_t action = item.action().value_or(-1);
    const bool ownNews = flow_->selectedIndex() == NotificationFlow::kOwnNews;
    double width = 252;
    switch (action) {
        case 1:
        case 2:
        case 3:
        case 8:
        case 12:
        case 13:
        case 14:
            // 188 is the text width the cell uses beside a single post picture (196 - 8), 252 the
            // full width (260 - 8).
            width = item.otherUsersCount().value_or(0) == 0 ? 188 : 252;
            break;
        case 0:
        case 4:
        case 5:
        case 7:
        case 10:
        case 11:
            // 158 is the width the cell leaves beside a follow button (166 - 8), which only the
            // own list shows.
            width = (!item.user() || !item.user()->isFollowed()) && ownNews ? 158 : 252;
            break;
        default:
            break;
    }
    // Has to be the text the cell will show, or the measured height would belong to another
    // sentence.
    auto text = ownNews ? NotificationDataManager::newsAttributeText(item)
                        : FollowerNotificationManager::newsAttributeText(item);
    // The fixed parts around the text: 8 above it, 4 and 14 for the date, 8 before the line, and 2
    // more.
    double h = 36;
    if (text)
        h += graphics::TextLayout::measure(*text, {width, 1e9}).size.height;
    // The icon needs this much even beside a single line of text.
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
    return static_cast<long>(flow_->currentList().size());
}

std::shared_ptr<ui::TableViewCell> NotificationViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<NotificationViewCell>(
        table.dequeueReusableCellWithIdentifier(NotificationViewCell::kReuseIdentifier, indexPath));
    // Before the wiring below, since it lays out the cell and sets the tags of the thumbnails and
    // of a visible follow button.
    cell->setNotification(flow_->itemAt(indexPath.row), flow_->selectedIndex(), indexPath);
    cell->attributedLabel()->setDelegate(self<NotificationViewController>());
    // The handlers receive only the button, so the row has to travel in its tag. It is renewed
    // each time because cells are reused.
    cell->userImageButton()->setTag(indexPath.row);
    cell->targetPostButton()->setTag(indexPath.row);
    using Action = void (NotificationViewController::*)(const std::shared_ptr<ui::Button>&);
    const std::pair<std::shared_ptr<ui::Button>, Action> wiring[] = {
        {cell->userImageButton(), &NotificationViewController::pressUser},
        {cell->targetPostButton(), &NotificationViewController::pressTargetPost},
        {cell->followButton(), &NotificationViewController::pressFollowButton},
    };
    for (const auto& [button, action] : wiring) {
        // A reused cell is already wired from an earlier row. Removing first leaves one
        // registration, so a tap is not handled twice.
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
    auto item = flow_->itemAt(indexPath.row);
    // 62 is also what heightForNotification returns for a short text without posts.
    return item ? heightForNotification(*item) : 62;
}

void NotificationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                  const ui::IndexPath& indexPath) {
    // A tap on the row itself opens nothing; the links and buttons inside it do the work.
    table.deselectRowAtIndexPath(indexPath, true);
}

void NotificationViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The table reports its scrolling to this controller as its delegate, and the header needs it
    // to follow the pull.
    refreshHeaderView_->refreshScrollViewDidScroll(scrollView);
}

void NotificationViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    refreshHeaderView_->refreshScrollViewDidEndDragging(scrollView);
}

void NotificationViewController::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView&) {
    // Only starts the loading. The header is closed later, when updateList arrives with
    // endRefresh.
    flow_->refresh();
}

bool NotificationViewController::refreshTableHeaderDataSourceIsLoading(
    ui::RefreshTableHeaderView&) {
    return flow_->isLoading();
}

std::optional<double> NotificationViewController::refreshTableHeaderDataSourceLastUpdated(
    ui::RefreshTableHeaderView&) {
    return foundation::Clock::current().now();
}

// Follow

void NotificationViewController::pressFollowButton(const std::shared_ptr<ui::Button>& sender) {
    // The tag gives the row, and the wrapper lets the flow change this very button without knowing
    // the cell.
    if (sender)
        flow_->pressFollowButton(sender->tag(), std::make_shared<TappedFollowButton>(sender));
}

void NotificationViewController::showFollowAt(long row, bool followed) {
    auto table = tableView();
    auto cell = table ? std::dynamic_pointer_cast<NotificationViewCell>(
                            table->cellForRowAtIndexPath({0, row}))
                      : nullptr;
    // A row without a visible cell is skipped; it takes its follow state from the item when it is
    // next laid out.
    if (cell)
        NotificationViewCell::setButton(*cell->followButton(), followed);
}

void NotificationViewController::popToRoot() {
    auto navigation = navigationController();
    // Pops only if this screen is the first of its stack. Elsewhere in a stack, or without a
    // navigation controller, the call does nothing.
    if (navigation && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front().get() == this)
        navigation->popToRootViewControllerAnimated(true);
}
