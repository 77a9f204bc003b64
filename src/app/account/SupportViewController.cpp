/*
 * Shows a fixed menu of support pages and turns a tap on a row into a pushed page, a storyboard
 * transition or a presented flow. The array kSupportRows supplies both the title and the handler
 * of a row, so what is drawn and what is run stay in step. The controller is its own table's data
 * source and delegate, set up in viewDidLoad. Handlers that need the network wait for
 * URLLinkManager, and their callbacks reach the controller through a weak pointer because it may
 * be gone when the answer comes.
 */
#include "app/account/SupportViewController.h"

#include <string>

#include "app/account/SettingPageSupport.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/SignedInMember.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"

namespace {

// One identifier serves every row: the rows differ only in text, which is set again on each
// request.
constexpr const char* kSupportCellIdentifier = "Cell";

// The title is a localization key, looked up when a cell is asked for. The action has the
// signature shared by the tap handlers, so one call through the pointer can run whichever row was
// chosen.
struct SupportRow {
    const char* title;
    void (SupportViewController::*action)(const std::shared_ptr<ui::Object>&);
};

// The position here is the row number: row 2 shows SUPPORT_MENU_FAQ and runs tapFaq. Keep the
// entries and kRowCount equal; an extra entry does not compile, but a missing one leaves a null
// title and a null action in the last row.
constexpr SupportRow kSupportRows[SupportViewController::kRowCount] = {
    {"ACTION_SHEET_MENU_ABOUT_APP", &SupportViewController::tapAboutAPP},
    {"ACTION_SHEET_MENU_TERMS", &SupportViewController::tapTermsOfUse},
    {"SUPPORT_MENU_FAQ", &SupportViewController::tapFaq},
    {"ACTION_SHEET_MENU_INQUIRY", &SupportViewController::tapInquiry},
    {"SUPPORT_MENU_LICENSE", &SupportViewController::tapLicense},
};

// Membership is asked at each call, so the event follows the state at the tap and not the state
// when the screen opened.
void stampSupportByLevel(const AccountPorts& ports, UsageEvent member, UsageEvent deviceOnly) {
    ports.log->stamp(ports.member->isMember() ? member : deviceOnly, nullptr);
}

// The top screen of a navigation scene, taken out of its container.
std::shared_ptr<ui::ViewController> supportTopScreenOf(const char* storyboard,
                                                       const char* identifier) {
    // The cast gives null for a scene that was not made as well as for one that is not a
    // navigation controller, so callers have a single null result to check.
    auto container = std::dynamic_pointer_cast<ui::NavigationController>(
        BaseScreenSupport::instantiate(storyboard, identifier));
    auto top = container ? container->topViewController() : nullptr;
    if (!top)
        return nullptr;
    // The local pointer keeps the screen alive while the container lets go of it; it must leave
    // this stack before the caller pushes it on another.
    container->setViewControllers({}, false);
    BaseScreenSupport::setTransNavi(*top, true);
    return top;
}

}  // namespace

// Static, so that a network callback can show the alert even when the menu no longer exists.
void SupportViewController::showOfflineAlert() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
    alert->setMessageMaximumHeight(1000);
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
}

void SupportViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Its content is laid out below the bars.
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The qualified call goes straight to the platform's setter, past any override in between.
    ui::ViewController::setTitle(foundation::localizedString("ACTION_SHEET_MENU_SUPPORT"));
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    // The frame fits the rows exactly: 44 * 5 = 220 points, from y 84 to 304. Scrolling is off, so
    // rows taller than 44 would be cut off with no way to reach them.
    settingTable_ = std::make_shared<ui::TableView>(ui::Rect{10, 84, 300, 44.0 * kRowCount},
                                                    ui::TableViewStyle::Plain);
    settingTable_->setScrollEnabled(false);
    view()->addSubview(settingTable_);
    auto me = self<SupportViewController>();
    settingTable_->setDataSource(me);
    settingTable_->setDelegate(me);
    settingTable_->layer().setCornerRadius(10);
    // Without masking, the square corners of the rows would show over the rounded border.
    settingTable_->layer().setMasksToBounds(true);
    settingTable_->layer().setBorderColor(graphics::Color::lightGray());
    settingTable_->layer().setBorderWidth(1);
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(ui::SwipeGestureRecognizerDirectionRight);
    // The swipe uses the button's handler, so leaving by gesture is stamped too.
    swipe->addTarget(this, &SupportViewController::tapCloseBtn);
    view()->addGestureRecognizer(swipe);
    setCloseButton();
}

void SupportViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
}

void SupportViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    stampSupportByLevel(ports_, UsageEvent::SupportBackTapped, UsageEvent::DeviceSupportBackTapped);
    BaseViewController::tapCloseBtn(sender);
}

void SupportViewController::tapAboutAPP(const std::shared_ptr<ui::Object>&) {
    // The lock covers the time until the connection check answers; a second tap in between would
    // push a second page.
    if (tapLock_staffCredit_)
        return;
    tapLock_staffCredit_ = true;
    auto page = supportTopScreenOf("UserSettingStoryboard", "StaffCreditNavi");
    std::weak_ptr<SupportViewController> weak = self<SupportViewController>();
    URLLinkManager::isConnectedToInternetWhenYES(
        [weak, page] {
            auto menu = weak.lock();
            if (!menu)
                return;
            // Released before the page and the stack are checked, so that a missing page does not
            // leave the row dead.
            menu->tapLock_staffCredit_ = false;
            // Looked up when the answer arrives, since the menu may have left its stack meanwhile.
            auto navigation = menu->navigationController();
            if (!page || !navigation)
                return;
            navigation->pushViewController(page, true);
            // Stamped only after the push, so an offline tap is not counted.
            stampSupportByLevel(menu->ports_, UsageEvent::SupportAppTapped,
                                UsageEvent::DeviceSupportAppTapped);
        },
        [weak] {
            showOfflineAlert();
            if (auto menu = weak.lock())
                menu->tapLock_staffCredit_ = false;
        });
}

void SupportViewController::tapTermsOfUse(const std::shared_ptr<ui::Object>&) {
    auto page = supportTopScreenOf("SettingStoryboard", "SNSTerms");
    auto navigation = navigationController();
    if (page && navigation)
        navigation->pushViewController(page, true);
    // This stamp records the tap itself, whether or not a page was pushed.
    stampSupportByLevel(ports_, UsageEvent::SupportTermsTapped,
                        UsageEvent::DeviceSupportTermsTapped);
}

void SupportViewController::tapFaq(const std::shared_ptr<ui::Object>&) {
    std::weak_ptr<SupportViewController> weak = self<SupportViewController>();
    URLLinkManager::isConnectedToInternetWhenYES(
        [weak] {
            // If the menu has gone by the time the check answers, there is neither a transition
            // nor a stamp.
            if (auto menu = weak.lock()) {
                menu->transScreen("ShowFAQ", true);
                menu->ports_.log->stamp(UsageEvent::DeviceSupportFAQTapped, nullptr);
            }
        },
        [] { showOfflineAlert(); });
}

void SupportViewController::tapInquiry(const std::shared_ptr<ui::Object>&) {
    // The inquiry flow's first scene is a navigation controller.
    auto storyboard = ui::Storyboard::storyboardWithName("LRVInquiry");
    auto flow = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    // A navigation controller cannot be pushed on another one's stack, so the flow is presented.
    // Without a storyboard or a first scene the tap does nothing.
    if (flow)
        presentViewController(flow, true);
}

void SupportViewController::tapLicense(const std::shared_ptr<ui::Object>&) {
    transScreen("ShowLicense", true);
}

long SupportViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return kRowCount;
}

std::shared_ptr<ui::TableViewCell> SupportViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kSupportCellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                   kSupportCellIdentifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setFont(graphics::Font::fontWithName("Arial-BoldMT", 15));
    const long row = indexPath.row;
    // Only rows 0 to 4 may index the array; another row gets an empty title.
    std::string title =
        row >= 0 && row < kRowCount ? foundation::localizedString(kSupportRows[row].title) : "";
    cell->textLabel()->setText(title);
    cell->setAccessibilityLabel(title);
    return cell;
}

double SupportViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                               const ui::IndexPath&) {
    // Must equal the 44 used for the table's frame in viewDidLoad.
    return 44;
}

void SupportViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) {
    // The same range check guards the call through the member pointer. The handlers ignore their
    // sender, so null will do.
    if (indexPath.row >= 0 && indexPath.row < kRowCount)
        (this->*kSupportRows[indexPath.row].action)(nullptr);
    // Runs for any row, so that no row stays highlighted when the user comes back.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
