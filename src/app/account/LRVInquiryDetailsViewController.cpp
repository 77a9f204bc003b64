/*
 * Lists the detail lines of the handed-over inquiry and turns a tapped line into a prepared
 * message to support. The table methods derive their rows from details() each time, so count,
 * text, height and selection agree. A tap goes to sendInquiryWithDetail, which builds the body and
 * lets LRVSupportMail open a composer with this screen as its delegate. The results of both kinds
 * of composer meet in composerFinished, which passes them on to LRVSupportMail::finish.
 */
#include "app/account/LRVInquiryDetailsViewController.h"

#include <algorithm>

#include "app/account/LRVSupportMail.h"
#include "app/service/SignedInMember.h"

#include "app/account/InquiryScreenLayout.h"
#include "app/account/LRVInquiry.h"
#include "app/account/LRVInquiryManager.h"
#include "app/account/LRVInquiryTableViewCell.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;

std::string detailAt(const std::vector<std::string>& details, long row) {
    return row >= 0 && row < long(details.size()) ? details[row] : std::string();
}

// A category without detail lines still leads somewhere: one row writes about the
// category as a whole (the mail's detail left empty).
std::string rowTextAt(const std::vector<std::string>& details, long row) {
    if (details.empty())
        return row == 0 ? localizedString("INQUIRY_DETAIL_WHOLE_CATEGORY") : std::string();
    return detailAt(details, row);
}

}  // namespace

LRVInquiryDetailsViewController::LRVInquiryDetailsViewController(AccountPorts ports)
    : ports_(std::move(ports)) {}

LRVInquiryDetailsViewController::~LRVInquiryDetailsViewController() = default;

std::string LRVInquiryDetailsViewController::supportMailAddress() {
    // The second argument is the fallback for a setting that is absent.
    return foundation::Config::shared().string("support.mailAddress", "support@lirvane.com");
}

std::vector<std::string> LRVInquiryDetailsViewController::details() const {
    std::vector<std::string> lines;
    // No inquiry and null details both give an empty list, which the table shows as its one
    // general row.
    if (!inquiry_ || !inquiry_->details().is_array())
        return lines;
    // Entries that are not text are skipped, so rows count text lines and not array positions: for
    // ["a", 5, "b"] row 1 is "b".
    for (const auto& entry : inquiry_->details()) {
        if (entry.is_string())
            lines.push_back(entry.get<std::string>());
    }
    return lines;
}

void LRVInquiryDetailsViewController::loadView() {
    tableView_ = InquiryScreenLayout::loadTableView(*this);
}

void LRVInquiryDetailsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navigationItem()->setHidesBackButton(true, false);
    auto back = LRVUtilities::lightBackBarButtonItemWithTarget(
        self<LRVInquiryDetailsViewController>(), &LRVInquiryDetailsViewController::tapBackButton);
    back->customView()->setAccessibilityLabel(std::string("Back"));
    navigationItem()->setLeftBarButtonItem(back);
    // The title is read once, here, so the inquiry has to be set before the view loads; without an
    // inquiry there is no title.
    setTitle(inquiry_ ? inquiry_->category() : std::nullopt);
    tableView_->setDataSource(self<LRVInquiryDetailsViewController>());
    tableView_->setDelegate(self<LRVInquiryDetailsViewController>());
}

void LRVInquiryDetailsViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    tableView_->setFrame(LRVUtilities::boundsBelowTopBars(*this));
}

void LRVInquiryDetailsViewController::tapBackButton(ui::BarButtonItem&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void LRVInquiryDetailsViewController::sendInquiryWithDetail(const std::string& detail) {
    // An inquiry without category text is written with an empty category.
    std::string category = inquiry_ && inquiry_->category() ? *inquiry_->category() : "";
    std::string body = LRVInquiryManager::mailBodyForInquiryCategory(
        category, detail, LRVSupportMail::bodyAbout(ports_));
    // Passed twice because this screen is the delegate for the mail composer and for the message
    // composer.
    auto me = self<LRVInquiryDetailsViewController>();
    // A true result ends the work here and the delegate callbacks take over; otherwise the user is
    // told that mail cannot be sent.
    if (LRVSupportMail::present(*this, me, me, std::nullopt, body))
        return;
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt,
                                                        localizedString("ALERT_BODY_CAN_NOT_MAIL"));
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
    ports_.log->stamp(ports_.member->isMember() ? UsageEvent::SupportMailTapped
                                                : UsageEvent::DeviceSupportMailTapped,
                      Json());
}

// Common end of both composers, whose separate result types outcomeOf has already reduced to one
// Outcome.
void LRVInquiryDetailsViewController::composerFinished(ui::ViewController& composer,
                                                       LRVSupportMail::Outcome outcome) {
    if (outcome == LRVSupportMail::Outcome::Sent)
        ports_.log->stamp(UsageEvent::DeviceSupportMailSent, Json());
    // The callback given to finish may run after this screen is gone, so it holds the screen
    // weakly and does nothing without it.
    std::weak_ptr<LRVInquiryDetailsViewController> weak = self<LRVInquiryDetailsViewController>();
    LRVSupportMail::finish(composer, outcome, [weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        // The whole inquiry flow goes with the sent message.
        if (auto navigation = screen->navigationController())
            navigation->dismissViewControllerAnimated(true);
    });
}

void LRVInquiryDetailsViewController::mailComposeController(
    ui::MailComposeViewController& controller, ui::MailComposeResult didFinishWithResult,
    const std::optional<foundation::Error>&) {
    composerFinished(controller, LRVSupportMail::outcomeOf(didFinishWithResult));
}

void LRVInquiryDetailsViewController::messageComposeViewController(
    ui::MessageComposeViewController& controller, ui::MessageComposeResult didFinishWithResult) {
    composerFinished(controller, LRVSupportMail::outcomeOf(didFinishWithResult));
}

long LRVInquiryDetailsViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The count is at least 1: without details there is still row 0, for which rowTextAt has a
    // text. The 1L and the cast give std::max two arguments of the same type.
    return std::max(1L, long(details().size()));
}

std::shared_ptr<ui::TableViewCell> LRVInquiryDetailsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = LRVUtilities::dequeueReusableCellWithClass<LRVInquiryTableViewCell>(tableView);
    cell->setDetail(rowTextAt(details(), indexPath.row));
    return cell;
}

double LRVInquiryDetailsViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The measuring cell needs the same text as the visible one, or the row's height would not fit
    // its content.
    auto cell = LRVUtilities::cellForQueryingHeightWithClass<LRVInquiryTableViewCell>(tableView);
    cell->setDetail(rowTextAt(details(), indexPath.row));
    return cell->heightForTableView(tableView);
}

void LRVInquiryDetailsViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Uses detailAt and not rowTextAt: the text shown for a category without lines is for the
    // screen only and stays out of the mail.
    sendInquiryWithDetail(detailAt(details(), indexPath.row));
}
