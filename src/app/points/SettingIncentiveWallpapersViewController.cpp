/*
 * Shows one wallpaper group as a description above a grid of thumbnails, and routes the taps on
 * them. The group identifier must be set before the screen appears: viewWillAppear then copies the
 * group's list into wgData_, and layoutGroup sizes label, table and scroll content from it. The
 * table's rows are cut from that same list, three entries at a time, and each button's tag carries
 * its wallpaper's identifier to the tap handlers. Unlocked wallpapers open the detail screen;
 * locked ones lead to an alert, after registration and a fresh fetch for a user who is not yet a
 * member.
 */
#include "app/points/SettingIncentiveWallpapersViewController.h"

#include <string_view>

#include <cmath>
#include <string>

#include "app/points/IncentiveWallpaperHandOver.h"
#include "app/points/SettingIncentiveWallpapersDetailViewController.h"
#include "app/points/SettingIncentiveWallpapersViewCell.h"
#include "app/service/SignedInMember.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/PointsHandOvers.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace json = foundation::json;

namespace {

constexpr const char* kWallpaperCellIdentifier = "Cell";
// The registration flow's previous-screen type of this screen.
constexpr long kRegistrationViewType = 19;
// A new member sees the unlocked slots before the alert covers them.
constexpr double kAlertDelay = 1.0;

long wallpaperIdentifier(const Json& wallpaper) {
    return static_cast<long>(json::integerFromValue(json::get(wallpaper, "widentifier")));
}

// Logs a tap on a locked wallpaper with flag 1; tapUnlockWallpaper sends the same event with flag
// 2. The identifier goes out as text in both.
void stampLockedTap(UsageLogPort& log, long identifier) {
    log.stamp(UsageEvent::CelebrityWallpaperTapped,
              Json{{"celeb_paper_get_flg", 1}, {"tap_celeb_paper_id", std::to_string(identifier)}});
}

}  // namespace

// The scene other features open by name.
static_assert(std::string_view(SettingIncentiveWallpapersViewController::kStoryboardName) ==
              PointsHandOvers::kIncentiveWallpapersStoryboard);
// string_view compares characters, where the bare pointers would compare addresses. If either name
// changes alone, the build stops instead of the scene failing to open at run time.
static_assert(std::string_view(SettingIncentiveWallpapersViewController::kStoryboardIdentifier) ==
              PointsHandOvers::kIncentiveWallpapersIdentifier);

SettingIncentiveWallpapersViewController::SettingIncentiveWallpapersViewController(
    PointsPorts ports)
    : ports_(std::move(ports)), wgData_(std::make_unique<Json>(Json::array())) {}

// Defined here because the header sees only a forward declaration of Json, and unique_ptr needs
// the complete type to delete it.
SettingIncentiveWallpapersViewController::~SettingIncentiveWallpapersViewController() = default;

void SettingIncentiveWallpapersViewController::receive(
    const IncentiveWallpaperGroupHandOver& handOver) {
    setWgIdentifier(handOver.wgIdentifier);
}

void SettingIncentiveWallpapersViewController::loadView() {
    SNSBaseViewController::loadView();
    auto scroll = std::make_shared<ui::ScrollView>(view()->bounds());
    scroll->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                ui::ViewAutoresizingFlexibleHeight);
    auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 0});
    auto description = std::make_shared<ui::Label>(ui::Rect{15, 15, 290, 20});
    description->setNumberOfLines(0);
    description->setFont(graphics::Font::systemFont(14));
    description->setTextColor(graphics::Color::rgb255(58, 58, 64));
    auto table = std::make_shared<ui::TableView>();
    table->setFrame({0, 0, 320, 0});
    // The outer scroll view moves description and rows together, so the table itself stays still
    // and must be as tall as all its rows.
    table->setScrollEnabled(false);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAllowsSelection(false);
    table->setBackgroundColor(graphics::Color(240 / 255.0, 240 / 255.0, 240 / 255.0));
    content->addSubview(description);
    content->addSubview(table);
    scroll->addSubview(content);
    view()->addSubview(scroll);
    // These members are weak: the view tree owns the views, which is why they are added to it
    // before the local pointers go out of scope.
    scrollView_ = scroll;
    inView_ = content;
    decriptionLabel_ = description;
    wgTable_ = table;
}

void SettingIncentiveWallpapersViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    setEdgesForExtendedLayout(0);
    setExtendedLayoutIncludesOpaqueBars(true);
    if (auto table = wgTable()) {
        table->setDataSource(self<SettingIncentiveWallpapersViewController>());
        table->setDelegate(self<SettingIncentiveWallpapersViewController>());
        table->layer().setBorderColor(graphics::Color(240 / 255.0, 240 / 255.0, 240 / 255.0));
    }
}

// Reads the group anew on each appearance, so a change in the manager's list since the last one
// shows up. When the manager has no list for the group, an empty array stands in and the table has
// no rows.
void SettingIncentiveWallpapersViewController::viewWillAppear(bool animated) {
    auto& manager = *ports_.wallpapers;
    *wgData_ = manager.wallpapers(wgIdentifier_, false).value_or(Json::array());
    setTitle(manager.groupTitle(wgIdentifier_));
    SNSBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    layoutGroup();

    manager.clearBadge(wgIdentifier_);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setEtcBadge();
}

void SettingIncentiveWallpapersViewController::layoutGroup() {
    if (auto scroll = scrollView())
        scroll->setFrame(LRVUtilities::boundsBelowTopBars(*this));
    // Works from top to bottom, each frame resting on the one above. With a label 34 points high
    // and 7 wallpapers, the table starts at 15 + 34 + 20 = 69, takes 3 rows of 145 = 435 and ends
    // at 504, and the content is 524 high.
    auto label = decriptionLabel();
    auto table = wgTable();
    auto content = inView();
    if (!label || !table || !content)
        return;
    label->setText(ports_.wallpapers->groupDescription(wgIdentifier_));
    // Full width is restored before sizeToFit, which may have narrowed the label on an earlier
    // pass; otherwise new text would wrap to that narrower width.
    label->setFrame({15, 15, 290, 20});
    label->sizeToFit();
    ui::Rect tableFrame = table->frame();
    tableFrame.origin.y = label->frame().maxY() + 20;
    tableFrame.size.height = std::ceil(static_cast<double>(wallpaperCount()) /
                                       SettingIncentiveWallpapersViewCell::kSlots) *
                             kRowHeight;
    table->setFrame(tableFrame);
    table->reloadData();
    content->setFrame({0, 0, 320, tableFrame.maxY() + 20});
    if (auto scroll = scrollView())
        scroll->setContentSize(content->frame().size);
}

long SettingIncentiveWallpapersViewController::wallpaperCount() const {
    return static_cast<long>(wgData_->size());
}

long SettingIncentiveWallpapersViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                              long) {
    // Rounds up in integers: 7 wallpapers give 9 / 3 = 3 rows, 6 give 8 / 3 = 2, none gives 0. The
    // result must match the row count behind the table height in layoutGroup, or rows would be cut
    // off or leave a gap.
    return (wallpaperCount() + SettingIncentiveWallpapersViewCell::kSlots - 1) /
           SettingIncentiveWallpapersViewCell::kSlots;
}

std::shared_ptr<ui::TableViewCell>
SettingIncentiveWallpapersViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingIncentiveWallpapersViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kWallpaperCellIdentifier));
    if (!cell) {
        cell = std::make_shared<SettingIncentiveWallpapersViewCell>(ui::TableViewCellStyle::Default,
                                                                    kWallpaperCellIdentifier);
    }
    const auto views = cell->views();
    const auto buttons = cell->buttons();
    const auto thumbnails = cell->backImageViews();
    const auto locks = cell->rockViews();
    const auto captions = cell->titleLabels();
    std::weak_ptr<SettingIncentiveWallpapersViewCell> weakCell = cell;
    for (int k = 0; k < SettingIncentiveWallpapersViewCell::kSlots; ++k) {
        // A reused cell still carries its previous row, so each slot is emptied first. Both tap
        // handlers use this screen as target; without the removal, a slot that changed from locked
        // to unlocked could answer one tap twice.
        captions[k]->setText(std::string());
        thumbnails[k]->setImage(graphics::Image());
        buttons[k]->removeTarget(this, ui::ControlEventTouchUpInside);
        cell->setThumbnailURL(k, std::nullopt);
        // Row 2, slot 1 is entry 2 × 3 + 1 = 7; in a group of 7 the last index is 6, so that slot
        // is hidden.
        const long i = indexPath.row * SettingIncentiveWallpapersViewCell::kSlots + k;
        if (i >= wallpaperCount()) {
            views[k]->setHidden(true);
            continue;
        }
        const Json& wallpaper = (*wgData_)[static_cast<std::size_t>(i)];
        const long identifier = wallpaperIdentifier(wallpaper);
        auto url = json::stringFromValue(json::get(wallpaper, "wimageUrlSmall"));
        cell->setThumbnailURL(k, url);
        // An image at hand comes back as the return value; one that arrives later goes through the
        // callback, which holds the cell weakly so a pending load does not keep it alive.
        auto cached =
            ports_.images->image(url, [weakCell, k, url](PointsPorts::Images::ImagePtr image,
                                                         const std::optional<foundation::Error>&) {
                auto target = weakCell.lock();
                // The slot may show another wallpaper by now.
                if (!target || !image || target->thumbnailURL(k) != url)
                    return;
                target->backImageViews()[k]->setImage(*image);
            });
        if (cached)
            thumbnails[k]->setImage(*cached);
        const bool unlocked = json::integerFromValue(json::get(wallpaper, "wcompleteType")) != 0;
        if (unlocked) {
            locks[k]->setHidden(true);
            buttons[k]->addTarget(this,
                                  &SettingIncentiveWallpapersViewController::tapUnlockWallpaper,
                                  ui::ControlEventTouchUpInside);
            buttons[k]->setAccessibilityLabel("Wallpaper " + std::to_string(identifier));
        } else {
            captions[k]->setText(
                ports_.wallpapers->wallpaperDescription(wgIdentifier_, identifier));
            captions[k]->setFont(labelFitSizeOfFont(*captions[k]));
            locks[k]->setHidden(false);
            buttons[k]->addTarget(this, &SettingIncentiveWallpapersViewController::tapLockWallpaper,
                                  ui::ControlEventTouchUpInside);
            buttons[k]->setAccessibilityLabel("Locked wallpaper " + std::to_string(identifier));
        }
        buttons[k]->setTag(identifier);
        views[k]->setHidden(false);
    }
    return cell;
}

// The storyboard scene is a navigation controller around the detail screen. This takes the detail
// screen out, gives it the group and wallpaper identifiers, and pushes it on the current stack; if
// a piece is missing or the hand-over fails, nothing opens and nothing is logged.
void SettingIncentiveWallpapersViewController::tapUnlockWallpaper(
    const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    auto container = std::dynamic_pointer_cast<ui::NavigationController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(kDetailIdentifier)
                   : nullptr);
    auto detail = container ? container->topViewController() : nullptr;
    auto navigation = navigationController();
    if (!detail || !navigation ||
        !ScreenHandOver::give(*detail, IncentiveWallpaperHandOver{.wgIdentifier = wgIdentifier_,
                                                                  .wIdentifier = sender->tag()}))
        return;
    // A view controller belongs to one navigation controller at a time, so the temporary container
    // lets go before the push; detail keeps the screen alive in between.
    container->setViewControllers({}, false);
    BaseScreenSupport::setTransNavi(*detail, true);
    navigation->pushViewController(detail, true);
    ports_.usageLog->stamp(
        UsageEvent::CelebrityWallpaperTapped,
        Json{{"celeb_paper_get_flg", 2}, {"tap_celeb_paper_id", std::to_string(sender->tag())}});
}

void SettingIncentiveWallpapersViewController::tapLockWallpaper(
    const std::shared_ptr<ui::Button>& sender) {
    if (!sender)
        return;
    const long identifier = sender->tag();
    if (ports_.member->isMember()) {
        stampLockedTap(*ports_.usageLog, identifier);
        alertForGetIncentive();
        return;
    }
    // A device-only user signs up first; a new member's wallpapers are fetched again, so
    // the slots the member's past actions unlock show at once.
    std::weak_ptr<SettingIncentiveWallpapersViewController> weak =
        self<SettingIncentiveWallpapersViewController>();
    std::shared_ptr<ui::ViewController> host = tabBarController();
    if (!host)
        host = self<ui::ViewController>();
    // The callback holds a copy of the ports and only a weak pointer to the screen, so logging and
    // fetching still work if the screen has been closed meanwhile.
    LRVRegistrationNavigationController::showFromViewController(
        host, kRegistrationViewType, [weak, identifier, ports = ports_] {
            // Registration can end without a new member; then the tap is neither logged nor
            // followed by a fetch or an alert.
            if (!ports.member->isMember())
                return;
            stampLockedTap(*ports.usageLog, identifier);
            ports.wallpapers->fetch(
                [weak] {
                    auto screen = weak.lock();
                    if (!screen)
                        return;
                    screen->reloadGroup();
                    foundation::dispatch::after(kAlertDelay, [weak] {
                        if (auto screen = weak.lock())
                            screen->alertForGetIncentive();
                    });
                },
                [](const foundation::Error& error) {
                    // On failure the slots keep their old state and the alert is left out; the
                    // message shows even if the screen is gone.
                    ui::ProgressOverlay::showErrorWithStatus(
                        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
                });
        });
}

// Does the same read as viewWillAppear, without touching title or badges. wgData_ must be replaced
// before layoutGroup, which sizes the table from its count.
void SettingIncentiveWallpapersViewController::reloadGroup() {
    *wgData_ = ports_.wallpapers->wallpapers(wgIdentifier_, false).value_or(Json::array());
    layoutGroup();
}

void SettingIncentiveWallpapersViewController::alertForGetIncentive() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("INCENTIVE_WALLPAPERS_ALERT_BODY"));
    alert->addButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    alert->showWithMaskType(1);
}
