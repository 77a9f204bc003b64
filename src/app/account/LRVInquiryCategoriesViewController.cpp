/*
 * Shows the inquiry categories in a table and leads from a tapped row to its details.
 * LRVInquiryManager holds the list, and the table asks it for each count, cell and height.
 * viewDidLoad creates the manager, connects the table and starts a download that reloads the rows.
 * A selection travels through the segue as a row number, which prepareForSegue turns into the
 * inquiry for the details screen. registerStoryboard has to run before the navigation controller
 * can be made.
 */
#include "app/account/LRVInquiryCategoriesViewController.h"

#include "app/account/InquiryHandOver.h"
#include "app/account/InquiryScreenLayout.h"
#include "app/account/LRVInquiry.h"
#include "app/account/LRVInquiryDetailsViewController.h"
#include "app/account/LRVInquiryManager.h"
#include "app/account/LRVInquiryTableViewCell.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kNavigation = "LRVInquiryNavigation";

// Gives null for a row outside the list, so callers can pass one unchecked: with 3 inquiries rows
// 0 to 2 give an object, while -1 and 3 give null.
std::shared_ptr<LRVInquiry> inquiryAt(LRVInquiryManager& manager, long row) {
    auto inquiries = manager.inquiriesForCurrentLocale();
    return row >= 0 && row < long(inquiries.size()) ? inquiries[row] : nullptr;
}

}  // namespace

void LRVInquiryCategoriesViewController::registerStoryboard(const AccountPorts& ports) {
    using ui::Storyboard;
    // Runs on every call, ahead of the check that lets the scenes be registered once.
    ScreenHandOver::accept(&LRVInquiryDetailsViewController::receive);
    // The navigation scene stands for the whole set. A second call stops here, so the ports of the
    // first call stay in use.
    if (Storyboard::hasScene(kStoryboardName, kNavigation))
        return;
    Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier, [] {
        return std::make_shared<LRVInquiryCategoriesViewController>();
    });
    Storyboard::registerScene(kStoryboardName, kDetailsIdentifier, [ports] {
        return std::make_shared<LRVInquiryDetailsViewController>(ports);
    });
    BaseScreenSupport::registerNavigationScene(kStoryboardName, kNavigation, kStoryboardIdentifier,
                                               true);
    Storyboard::registerSegue(kStoryboardName, kStoryboardIdentifier, kDetailsSegue,
                              kDetailsIdentifier, ui::SegueKind::Push);
}

std::shared_ptr<ui::NavigationController>
LRVInquiryCategoriesViewController::inquiryCategoriesNavigationsControllerFromStoryBoard() {
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    if (!storyboard)
        return nullptr;
    return std::dynamic_pointer_cast<ui::NavigationController>(
        storyboard->instantiateInitialViewController());
}

LRVInquiryCategoriesViewController::LRVInquiryCategoriesViewController() = default;

LRVInquiryCategoriesViewController::~LRVInquiryCategoriesViewController() = default;

void LRVInquiryCategoriesViewController::loadView() {
    tableView_ = InquiryScreenLayout::loadTableView(*this);
    // These sizes are provisional: viewDidLoad measures the text and only then attaches the header
    // to the table.
    headerView_ = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 44});
    headerView_->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    headerLabel_ = std::make_shared<ui::Label>(ui::Rect{15, 12, 290, 20});
    headerLabel_->setFont(graphics::Font::systemFont(13));
    headerLabel_->setTextColor(graphics::Color::rgb255(110, 110, 116));
    headerLabel_->setNumberOfLines(0);
    headerView_->addSubview(headerLabel_);
}

void LRVInquiryCategoriesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Must come before the data source is set, because the row methods use the manager without a
    // null check.
    inquiryManager_ = std::make_shared<LRVInquiryManager>();
    setTitle(foundation::localizedString("INQUIRY_CATEGORY_TITLE"));
    navigationItem()->setHidesBackButton(true, false);
    auto close = LRVUtilities::lightCloseBarButtonItemWithTarget(
        self<LRVInquiryCategoriesViewController>(),
        &LRVInquiryCategoriesViewController::closeBarButtonTapped);
    close->customView()->setAccessibilityLabel(std::string("Close"));
    navigationItem()->setLeftBarButtonItem(close);
    headerLabel_->setText(foundation::localizedString("INQUIRY_CATEGORY_HEADER_TEXT"));
    // The label first gets its final width, since the text's height depends on where it wraps. In
    // a view 320 points wide the label has 290, and a text 32 points high makes a header of 12 +
    // 32 + 12 = 56.
    headerLabel_->setFrame({15, 12, view()->bounds().width() - 30, 20});
    graphics::Size text = LRVUtilities::sizeForText(*headerLabel_);
    headerLabel_->setFrame({15, 12, view()->bounds().width() - 30, text.height});
    headerView_->setFrame({0, 0, view()->bounds().width(), text.height + 24});
    // Assigned after its frame is final, as the table takes the header's height when it is set.
    tableView_->setTableHeaderView(headerView_);
    tableView_->setDataSource(self<LRVInquiryCategoriesViewController>());
    tableView_->setDelegate(self<LRVInquiryCategoriesViewController>());

    // What the device holds shows at once; the download replaces it when it lands.
    ui::ProgressOverlay::show();
    std::weak_ptr<LRVInquiryCategoriesViewController> weak =
        self<LRVInquiryCategoriesViewController>();
    // A failure takes the overlay off and leaves the rows as they are. The manager does not run
    // the completion once it has been destroyed, so the overlay then depends on viewDidDisappear.
    inquiryManager_->reloadInquiriesWithCompletion(
        [weak] {
            ui::ProgressOverlay::dismiss();
            if (auto screen = weak.lock())
                screen->tableView_->reloadData();
        },
        [](const foundation::Error&) { ui::ProgressOverlay::dismiss(); });
}

void LRVInquiryCategoriesViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    tableView_->setFrame(LRVUtilities::boundsBelowTopBars(*this));
}

void LRVInquiryCategoriesViewController::viewDidDisappear(bool animated) {
    ui::ProgressOverlay::dismiss();
    ui::ViewController::viewDidDisappear(animated);
}

void LRVInquiryCategoriesViewController::prepareForSegue(
    const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::SegueSender& sender) {
    ui::ViewController::prepareForSegue(segue, sender);
    auto details = segue->destinationViewController();
    // A sender without a number becomes row -1, for which inquiryAt gives null, and a missing
    // manager gives null as well; the details screen then receives nothing.
    auto inquiry =
        inquiryManager_ ? inquiryAt(*inquiryManager_, sender.number().value_or(-1)) : nullptr;
    if (details && inquiry)
        ScreenHandOver::give(*details, InquiryHandOver{.inquiry = inquiry});
}

void LRVInquiryCategoriesViewController::closeBarButtonTapped(ui::BarButtonItem&) {
    dismissViewControllerAnimated(true);
}

long LRVInquiryCategoriesViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The manager loads its list on demand, so this call may read the archive or the bundled file.
    return long(inquiryManager_->inquiriesForCurrentLocale().size());
}

std::shared_ptr<ui::TableViewCell>
LRVInquiryCategoriesViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    auto cell = LRVUtilities::dequeueReusableCellWithClass<LRVInquiryTableViewCell>(tableView);
    cell->setInquiry(inquiryAt(*inquiryManager_, indexPath.row));
    return cell;
}

double LRVInquiryCategoriesViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The measuring cell gets the same inquiry as the visible one; a change to what
    // tableViewCellForRowAtIndexPath sets has to be made here too.
    auto cell = LRVUtilities::cellForQueryingHeightWithClass<LRVInquiryTableViewCell>(tableView);
    cell->setInquiry(inquiryAt(*inquiryManager_, indexPath.row));
    return cell->heightForTableView(tableView);
}

// The inquiry is looked up again before the segue starts, so a row that no longer has one opens
// nothing.
void LRVInquiryCategoriesViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The row's number tells prepareForSegue which category the details are about.
    if (inquiryAt(*inquiryManager_, indexPath.row))
        performSegueWithIdentifier(kDetailsSegue, indexPath.row);
}
