/*
 * Shows the filter list in a table with draggable rows and passes each user action on to flow_,
 * which owns the list and decides what may move. Loading builds the table and the bar buttons;
 * each appearance refreshes the flow, reloads the rows and scrolls to the normal filter. Cells are
 * filled from flow_.list() by row number, and that number travels in each switch's tag back to
 * switchValueChanged, so the rows must be reloaded whenever the order changes. Done commits
 * through the flow before the screen closes, while Cancel just closes it.
 */
#include "app/filters/NewFilterOrderViewController.h"

#include <string_view>

#include "app/filters/FilterThumbnailImages.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/NewFilterOrderViewCell.h"
#include "app/social/handover/FiltersHandOvers.h"
#include "app/uikit/UIButton+BgImageResizable.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"

namespace {

// The negative width makes the spacer take away 13 points instead of adding them, which draws the
// button after it toward the screen edge, past the bar's own margin.
std::shared_ptr<ui::BarButtonItem> fixedSpace() {
    auto space = std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FixedSpace);
    space->setWidth(-13);
    return space;
}

}  // namespace

// The scene other features open by name.
static_assert(std::string_view(NewFilterOrderViewController::kStoryboardName) ==
              FiltersHandOvers::kStoryboardName);
// Both checks compare string_views, since == on two const char pointers would compare addresses
// and not the text.
static_assert(std::string_view(NewFilterOrderViewController::kIdentifier) ==
              FiltersHandOvers::kFilterOrderIdentifier);

// The closure keeps its own copy of the ports, as it runs long after this call has returned. A
// second call changes nothing, even with other ports: the first registration stays.
void NewFilterOrderViewController::registerStoryboard(const FiltersPorts& ports) {
    if (ui::Storyboard::hasScene(kStoryboardName, kIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kIdentifier, [ports] {
        return std::make_shared<ui::NavigationController>(
            std::make_shared<NewFilterOrderViewController>(ports));
    });
}

// Checks for the scene first so that an early call gives nullptr; the cast also gives nullptr
// should the scene hold something other than a navigation controller.
std::shared_ptr<ui::NavigationController>
NewFilterOrderViewController::instantiateFromStoryboard() {
    if (!ui::Storyboard::hasScene(kStoryboardName, kIdentifier))
        return nullptr;
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    return storyboard ? std::dynamic_pointer_cast<ui::NavigationController>(
                            storyboard->instantiateViewControllerWithIdentifier(kIdentifier))
                      : nullptr;
}

NewFilterOrderViewController::NewFilterOrderViewController(FiltersPorts ports)
    : flow_(std::move(ports)) {}

// The flow is told of the load before the table is given its data source, because the row
// callbacks read the flow's list. The buttons are finished before the bar items that wrap them are
// made.
void NewFilterOrderViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    flow_.loaded();
    auto root = view();
    root->setBackgroundColor(graphics::Color::white());
    tableView_ = std::make_shared<ui::MoveTableView>(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                    ui::ViewAutoresizingFlexibleHeight);
    tableView_->setRowHeight(NewFilterOrderViewCell::kRowHeight);
    tableView_->registerClass<NewFilterOrderViewCell>(NewFilterOrderViewCell::kReuseIdentifier);
    // One shared pointer to this screen serves as both data source and delegate; the casts pick
    // the interface, as the class inherits the two separately.
    auto self = this->self<NewFilterOrderViewController>();
    tableView_->setDataSource(std::static_pointer_cast<ui::MoveTableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::MoveTableViewDelegate>(self));
    root->addSubview(tableView_);

    const auto title = foundation::localizedString("SETTINGSNS_FILTER_ORDER_TITLE");
    setTitle(title);
    auto titleLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, 220, 44));
    titleLabel->setBackgroundColor(graphics::Color::clear());
    titleLabel->setFont(graphics::Font::boldSystemFont(17));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setTextColor(graphics::Color::darkGray());
    titleLabel->setText(title);
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    // The limit is a ratio, not a size: with a label font size of 17, the same as the title's, 10
    // / 17 is about 0.59, so a long title shrinks to 10 points at the least.
    titleLabel->setMinimumScaleFactor(10.0 / graphics::Font::labelFontSize());
    navigationItem()->setTitleView(titleLabel);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setBackgroundImage(graphics::Image::named("00_header_bg.png"),
                                                        ui::BarMetrics::Default);

    cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cancelButton_->setFrame({0, 0, 32, 32});
    cancelButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
    cancelButton_->setImage(graphics::Image::named("00_header_btn_back.png"),
                            ui::ControlStateNormal);
    // The button shows only a picture, so this is the text that assistive tools can read out for
    // it.
    cancelButton_->setAccessibilityLabel(std::string("Cancel"));
    cancelButton_->addTarget(this, &NewFilterOrderViewController::pressCancelButton,
                             ui::ControlEventTouchUpInside);

    doneButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    doneButton_->setFrame({0, 0, 51, 32});
    doneButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
    doneButton_->setTitleEdgeInsets({0, 10, 0, 10});
    doneButton_->setBackgroundImage(graphics::Image::named("00_header_btn_decide.png"),
                                    ui::ControlStateNormal);
    // Needs the frame and the title insets set above: the frame's size, 51 × 32, is passed in as
    // the size to work with.
    BgImageResizable::setTitle(*doneButton_,
                               foundation::localizedString("SNS_PROFILE_SETTING_BUTTON_OK"),
                               ui::ControlStateNormal, {5, 5, 5, 5}, doneButton_->frame().size);
    // The insets have made room around the title; the centred title keeps it without
    // being narrowed by them a second time.
    doneButton_->setTitleEdgeInsets({});
    doneButton_->addTarget(this, &NewFilterOrderViewController::pressDone,
                           ui::ControlEventTouchUpInside);

    navigationItem()->setLeftBarButtonItems(
        {fixedSpace(), std::make_shared<ui::BarButtonItem>(cancelButton_)});
    navigationItem()->setRightBarButtonItems(
        {fixedSpace(), std::make_shared<ui::BarButtonItem>(doneButton_)});
}

// The order matters: the flow refreshes its list, the table reloads its row count from it, and
// only then can the normal filter's index be used as a row to scroll to. With no normal filter in
// the list the table stays where it is.
void NewFilterOrderViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The screen lays out under its bars: the list starts below them.
    tableView_->setFrame(LRVUtilities::boundsBelowTopBars(*this));
    flow_.appear();
    tableView_->reloadData();
    const long normal = indexOfNormalFilter();
    if (normal != kNotFound)
        tableView_->scrollToRowAtIndexPath(ui::IndexPath::indexPathForRow(normal, 0),
                                           ui::TableViewScrollPosition::Middle, false);
}

// Ignores the section, as the table has a single one, and counts the same list the cells are
// filled from, so that row n is element n.
long NewFilterOrderViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(flow_.list().size());
}

double NewFilterOrderViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                      const ui::IndexPath&) {
    return NewFilterOrderViewCell::kRowHeight;
}

// Cells are reused, so whatever one branch changes the other has to set back: the switch is hidden
// or shown explicitly, and the picture is replaced on both paths.
std::shared_ptr<ui::TableViewCell> NewFilterOrderViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<NewFilterOrderViewCell>(
        tableView.dequeueReusableCellWithIdentifier(NewFilterOrderViewCell::kReuseIdentifier,
                                                    indexPath));
    // A row outside the list gets its cell back unfilled, and a failed cast gives nullptr; the
    // check stands before the list is indexed.
    const auto& list = flow_.list();
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(list.size()))
        return cell;
    const auto& filter = *list[static_cast<std::size_t>(indexPath.row)];
    const long row = indexPath.row;
    cell->thumbnailImageView()->setTag(row);
    auto toggle = cell->toggleSwitch();
    toggle->setOn(filter.on());
    // The normal filter cannot be switched off here: its switch is hidden and gets no target, and
    // its picture is a fixed application image.
    if (row == indexOfNormalFilter()) {
        toggle->setHidden(true);
        cell->thumbnailImageView()->setImage(
            graphics::Image::named("c_edit_filter_thumb_normal.png"));
    } else {
        toggle->setHidden(false);
        // A reused switch may still have this target from an earlier row; removing it first keeps
        // one flip from being reported more than once.
        toggle->removeTarget(this, ui::ControlEventValueChanged);
        toggle->addTarget(this, &NewFilterOrderViewController::switchValueChanged,
                          ui::ControlEventValueChanged);
        // The tag is how switchValueChanged learns which row was flipped, so it holds only until
        // the list is reordered.
        toggle->setTag(row);
        toggle->setAccessibilityLabel(filter.displayName().value_or("") + " switch");
        const auto thumbnail = flow_.thumbnailAt(row);
        // Only the first of the filter's pictures is shown. When there is none an empty image is
        // set, which clears the picture left by the row the cell showed before.
        if (thumbnail == FilterOrderFlow::Thumbnail::OnDevice) {
            auto images = FilterThumbnailImages::imagesOfFilter(filter);
            cell->thumbnailImageView()->setImage(images.empty() ? graphics::Image()
                                                                : images.front());
        } else {
            cell->thumbnailImageView()->setImage(
                graphics::Image::named(thumbnail == FilterOrderFlow::Thumbnail::Locked
                                           ? "c_edit_filter_thumb_lock.png"
                                           : "c_edit_filter_thumb_present.png"));
        }
    }
    // The cast is unchecked: this data source may only be given to a MoveTableView, as viewDidLoad
    // does.
    auto& moving = static_cast<ui::MoveTableView&>(tableView);
    // The row being dragged is prepared for the move instead of being given its title; the other
    // rows have theirs written again, as the cell may have served another filter.
    if (moving.movingIndexPath() == indexPath) {
        cell->prepareForMove();
    } else {
        cell->titleLabel()->setText(filter.displayName());
    }
    return cell;
}

// Takes the selection away at once, since tapping a row does nothing: only its switch and dragging
// act.
void NewFilterOrderViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

bool NewFilterOrderViewController::moveTableViewCanMoveRowAtIndexPath(
    ui::MoveTableView&, const ui::IndexPath& indexPath) {
    return flow_.canMove(indexPath.row);
}

// Reloads only when the flow reports a change. The tags written into the switches are row numbers
// of the old order, so without the reload a switch could act on a neighbouring filter.
void NewFilterOrderViewController::moveTableViewMoveRowFromIndexPath(
    ui::MoveTableView& tableView, const ui::IndexPath& fromIndexPath,
    const ui::IndexPath& toIndexPath) {
    if (flow_.move(fromIndexPath.row, toIndexPath.row))
        tableView.reloadData();
}

// Passes on the row from the tag and the state the switch has after the flip; the cell needs no
// redrawing, as the switch already shows it.
void NewFilterOrderViewController::switchValueChanged(const std::shared_ptr<ui::Switch>& sender) {
    if (!sender)
        return;
    flow_.setOn(sender->tag(), sender->isOn());
}

// The flow finishes its work before the screen starts to close.
void NewFilterOrderViewController::pressDone(const std::shared_ptr<ui::Button>&) {
    flow_.done();
    dismissViewControllerAnimated(true);
}

// Differs from Done only in never calling flow_.done().
void NewFilterOrderViewController::pressCancelButton(const std::shared_ptr<ui::Button>&) {
    dismissViewControllerAnimated(true);
}
