/*
 * Shows a four-row menu and passes the photo, with a text where the service takes one, to the
 * service whose row is tapped. One table drives both the cells and the taps. Each action first
 * checks that its service is available, shows an alert and stops if not, and otherwise builds its
 * content from the fields filled by receive. Usage and share stamps follow at different moments:
 * Instagram and LINE right after the hand-over, mail and Weibo once their composer reports a
 * result.
 */
#include "app/share/NewShareEtcViewController.h"

#include "app/share/ShareSequence.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace utf16 = foundation::utf16;

namespace {

constexpr unsigned long kEtcBlackMask = 1;
constexpr double kEtcHeaderHeight = 44;
constexpr const char* kEtcTail = "\nBy lirvane";
constexpr const char* kEtcTag = "\n#lirvane#";
constexpr long kEtcLineMaximum = 400;
constexpr long kEtcWeiboMaximum = 140;

// One menu row: what the cell shows and the member function that a tap on it runs.
struct EtcRow {
    const char* icon;
    const char* titleKey;
    void (NewShareEtcViewController::*action)();
};

// The order here is the order on screen. A new row needs kRowCount raised with it: surplus entries
// do not compile, while missing ones would be zero-filled and leave a null action to call.
const EtcRow kEtcRows[NewShareEtcViewController::kRowCount] = {
    {"c_post_sns_icon_instagram.png", "BTN_TITLE_INSTAGRAM",
     &NewShareEtcViewController::tapInstagramBtn},
    {"c_post_sns_icon_line.png", "BTN_TITLE_LINE", &NewShareEtcViewController::tapLineBtn},
    {"c_post_sns_icon_mail.png", "BTN_TITLE_MAIL", &NewShareEtcViewController::tapMailBtn},
    {"c_post_sns_icon_sina.png", "BTN_TITLE_WEIBO", &NewShareEtcViewController::tapWeiboBtn},
};

std::string etcText(const char* key) {
    return foundation::localizedString(key);
}

// The length is counted in UTF-16 units, and the result can be shorter than asked where a whole
// character would not fit. The guard matters because a negative count, which type 3 can produce,
// would become a huge size_t.
std::string etcCut(const std::string& value, long units) {
    if (units <= 0)
        return std::string();
    return std::string(utf16::characterPrefix(value, static_cast<std::size_t>(units)));
}

}  // namespace

// The actions dereference the applications, usage log and status ports without a null check, so
// those must be set.
NewShareEtcViewController::NewShareEtcViewController(SharePorts ports) : ports_(std::move(ports)) {}

// Only copies the values. Texts are built when a row is tapped, so this may run before or after
// the view loads.
void NewShareEtcViewController::receive(const ShareEtcHandOver& handOver) {
    setShareMessage(handOver.shareMessage);
    setShareImage(handOver.shareImage);
    setSharePageURL(handOver.sharePageURL);
}

std::optional<std::string> NewShareEtcViewController::getShareTextWithType(
    int type, long withMaxLength) const {
    const std::string message = shareMessage_.value_or("");
    // For types 1 and 2 the limit bounds the caption alone; the link and tail are added on top of
    // it. A limit of 0 drops the caption, while a negative one keeps it whole.
    const std::string base = withMaxLength < 0 ? message : etcCut(message, withMaxLength);
    const std::string site = URLLinkManager::productSiteURL();
    // An empty caption gets no line break, so the text does not begin with a blank line.
    const std::string lineBreak = base.empty() ? "" : "\n";
    switch (type) {
        case 1:
            if (!sharePageURL_)
                return std::nullopt;
            return base + lineBreak + *sharePageURL_ + kEtcTail;
        case 2:
            if (sharePageURL_)
                return base + lineBreak + *sharePageURL_ + kEtcTail;
            return base + lineBreak + site;
        case 3: {
            const std::string link = lineBreak + sharePageURL_.value_or(site);
            // Everything except the caption, plus two spare units. With a caption and a 30-unit
            // address, the link is 31 and the tag 10, so this is 43.
            const long fixed = static_cast<long>(utf16::length(link) + utf16::length(kEtcTag)) + 2;
            std::string fitted = base;
            // With a limit of 140 and 43 fixed units, a 120-unit caption is cut to 97, giving 138
            // units in all. If the fixed part alone exceeds the limit, the caption is dropped but
            // the link and tag stay whole.
            if (withMaxLength >= 0 &&
                static_cast<long>(utf16::length(base)) + fixed > withMaxLength)
                fitted = etcCut(base, withMaxLength - fixed);
            return fitted + link + kEtcTag;
        }
        default:
            return std::nullopt;
    }
}

void NewShareEtcViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto root = view();
    const double width = root->bounds().width();
    root->setBackgroundColor(graphics::Color::rgb255(242, 240, 238));
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, kEtcHeaderHeight));
    header->setBackgroundColor(LirvaneColor::lirvaneColorForBrandPinkColor());
    root->addSubview(header);
    // The 80-point margin on each side keeps the title centred and clear of the back button, which
    // ends at x = 80.
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(80, 0, width - 160, kEtcHeaderHeight));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setTextColor(graphics::Color::white());
    titleLabel_->setFont(graphics::Font::boldSystemFont(17));
    titleLabel_->setText(etcText("C_POST_ETC_TITLE"));
    header->addSubview(titleLabel_);
    backBtn_ = std::make_shared<ui::Button>(ui::Rect(4, 0, 76, kEtcHeaderHeight));
    backBtn_->setTitle(etcText("C_POST_ETC_BACK"), ui::ControlStateNormal);
    backBtn_->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    backBtn_->setAccessibilityLabel(etcText("C_POST_ETC_BACK"));
    fixButtonTitle(*backBtn_, 8);
    backBtn_->addTarget(this, &NewShareEtcViewController::tapBackBtn,
                        ui::ControlEventTouchUpInside);
    header->addSubview(backBtn_);

    // The height is exactly four rows of 44, or 176 points, which is why scrolling can be switched
    // off below. A change to the row count or height carries through here.
    menuTableView_ = std::make_shared<ui::TableView>(
        ui::Rect(0, kEtcHeaderHeight + 20, width, kRowCount * kRowHeight),
        ui::TableViewStyle::Plain);
    menuTableView_->setScrollEnabled(false);
    auto self = this->self<NewShareEtcViewController>();
    menuTableView_->setDataSource(self);
    menuTableView_->setDelegate(self);
    root->addSubview(menuTableView_);
}

void NewShareEtcViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The screen draws its own header, so the navigation bar is hidden on each appearance, in case
    // another screen has shown it in between.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    setNeedsStatusBarAppearanceUpdate();
}

long NewShareEtcViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return kRowCount;
}

std::shared_ptr<ui::TableViewCell> NewShareEtcViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    // The remainder keeps the subscript inside the table. Image, text and accessibility label are
    // all set again below, so a reused cell keeps nothing from its former row.
    const EtcRow& row = kEtcRows[static_cast<std::size_t>(indexPath.row) % kRowCount];
    cell->imageView()->setImage(graphics::Image::named(row.icon));
    cell->textLabel()->setText(etcText(row.titleKey));
    cell->setAccessibilityLabel(etcText(row.titleKey));
    return cell;
}

double NewShareEtcViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                   const ui::IndexPath&) {
    return kRowHeight;
}

void NewShareEtcViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    // Unlike the cell lookup, a row outside the table is ignored here rather than wrapped, so no
    // wrong service is opened.
    if (indexPath.row >= 0 && indexPath.row < kRowCount)
        (this->*kEtcRows[indexPath.row].action)();
    // Runs after the action even when that ended early with an alert, so the row does not stay
    // highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void NewShareEtcViewController::showAlert(const std::optional<std::string>& title,
                                          const std::string& message, const std::string& button) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(title, message);
    alert->addCancelButtonWithTitle(button, nullptr);
    alert->showWithMaskType(kEtcBlackMask);
}

void NewShareEtcViewController::tapInstagramBtn() {
    auto& application = *ports_.applications;
    if (!application.canOpenURL("instagram://app")) {
        showAlert(std::nullopt, etcText("ALERT_BODY_NOT_INSTALL_INSTAGRAM"),
                  etcText("ALERT_BUTTON_OK_NOT_INSTALL_INSTAGRAM"));
        return;
    }
    // The fixed file name means that each share writes to the same place instead of piling up
    // copies.
    const auto path = foundation::Sandbox::documents() / "sorvenka.igo";
    const auto jpeg = graphics::encodeJPEG(shareImage_, 0.8);
    // A failed write ends the action silently, before any menu or stamp.
    if (!foundation::FileManager::writeToFile(jpeg, path, true))
        return;
    // Held in a member because the menu stays open after this function returns; a local would be
    // released while still in use.
    documentInteractionController_ =
        ui::DocumentInteractionController::interactionControllerWithURL(path);
    documentInteractionController_->setUTI(std::string("com.instagram.photo"));
    documentInteractionController_->setDelegate(self<NewShareEtcViewController>());
    documentInteractionController_->presentOpenInMenuFromRect(view()->frame(), view(), true);
    // Stamped once the menu has been requested, whether or not the user goes on to choose an
    // application.
    ports_.usageLog->stamp(UsageEvent::ShareInstagramTapped, Json());
    ShareSequence::stampShare(*ports_.usageLog, *ports_.status, 3);
}

void NewShareEtcViewController::tapLineBtn() {
    auto& application = *ports_.applications;
    if (!application.canOpenURL("line://app")) {
        showAlert(std::nullopt, etcText("ALERT_BODY_NOT_INSTALL_LINE"),
                  etcText("ALERT_BUTTON_OK_NOT_INSTALL_INSTAGRAM"));
        return;
    }
    std::string url;
    // With a share page LINE gets text; without one it gets the photo instead, never both.
    if (sharePageURL_) {
        // The text holds line breaks and an address, so it must be encoded to fit in the URL. Type
        // 1 has a value here because the share page is set.
        url = foundation::format("line://msg/text/%@",
                                 foundation::percentEncoding::urlEncoded(
                                     getShareTextWithType(1, kEtcLineMaximum).value_or("")));
    } else {
        // The photo travels by the general pasteboard, replacing what was there, and the URL
        // carries only the pasteboard's name. It must therefore be placed before the URL is
        // opened.
        auto& pasteboard = ui::Pasteboard::generalPasteboard();
        pasteboard.setImage(shareImage_);
        url = foundation::format("line://msg/image/%@", pasteboard.name());
    }
    // The first check covered only the bare scheme; this one tests the finished URL, and a refusal
    // leaves no stamp.
    if (!application.canOpenURL(url))
        return;
    application.openURL(url);
    ports_.usageLog->stamp(UsageEvent::ShareLineTapped, Json());
    ShareSequence::stampShare(*ports_.usageLog, *ports_.status, 4);
}

void NewShareEtcViewController::tapMailBtn() {
    if (!ui::MailComposeViewController::canSendMail()) {
        showAlert(std::nullopt, etcText("ALERT_BODY_CAN_NOT_MAIL"), etcText("ALERT_BUTTON_OK"));
        return;
    }
    auto composer = std::make_shared<ui::MailComposeViewController>();
    composer->setMailComposeDelegate(self<NewShareEtcViewController>());
    composer->addAttachmentData(graphics::encodeJPEG(shareImage_, 0.5), "image/jpeg",
                                "lirvane_image.jpg");
    // Type 2 gives a text with or without a share page, and -1 keeps the caption uncut. The false
    // marks the body as plain text, not HTML.
    composer->setMessageBody(getShareTextWithType(2, -1).value_or(""), false);
    presentViewController(composer, true);
    // Records only that the composer was opened; the share itself is stamped in
    // mailComposeController once the mail is sent.
    ports_.usageLog->stamp(UsageEvent::ShareMailTapped, Json());
}

void NewShareEtcViewController::mailComposeController(ui::MailComposeViewController& controller,
                                                      ui::MailComposeResult result,
                                                      const std::optional<foundation::Error>&) {
    // Cancelling or saving a draft falls through both branches: no stamp and no alert, only the
    // dismissal below.
    if (result == ui::MailComposeResult::Sent) {
        ShareSequence::stampShare(*ports_.usageLog, *ports_.status, 5);
    } else if (result == ui::MailComposeResult::Failed) {
        showAlert(etcText("ALERT_TITLE_MAIL_FAILED"), etcText("ALERT_BODY_MAIL_FAILED"),
                  etcText("ALERT_BUTTON_OK"));
    }
    controller.dismissViewControllerAnimated(true);
}

void NewShareEtcViewController::tapWeiboBtn() {
    if (!ui::ComposeViewController::isAvailableForServiceType(ui::kServiceTypeSinaWeibo)) {
        auto alert = KVTCustomAlertView::alertViewWithTitle(
            etcText("ALERT_TITLE_WEIBO_NOT_SETTING"), etcText("ALERT_BODY_WEIBO_NOT_SETTING"));
        alert->addButtonWithTitle(etcText("ALERT_BUTTON_OK"), nullptr);
        alert->showWithMaskType(kEtcBlackMask);
        return;
    }
    auto sheet =
        ui::ComposeViewController::composeViewControllerForServiceType(ui::kServiceTypeSinaWeibo);
    sheet->addImage(shareImage_);
    sheet->setInitialText(getShareTextWithType(3, kEtcWeiboMaximum).value_or(""));
    // The sheet owns its completion handler, so a strong capture would make a cycle and keep the
    // sheet alive.
    std::weak_ptr<ui::ComposeViewController> weakSheet = sheet;
    // The log and status are captured as shared pointers instead of this, so the handler does not
    // depend on the screen still existing.
    sheet->setCompletionHandler([weakSheet, log = ports_.usageLog,
                                 status = ports_.status](ui::ComposeViewControllerResult result) {
        // Both stamps wait for Done, so a cancelled sheet leaves no trace in the log, though it is
        // still dismissed.
        if (result == ui::ComposeViewControllerResult::Done) {
            log->stamp(UsageEvent::ShareWeiboTapped, Json());
            ShareSequence::stampShare(*log, *status, 6);
        }
        if (auto shown = weakSheet.lock())
            shown->dismissViewControllerAnimated(true);
    });
    presentViewController(sheet, true);
}

void NewShareEtcViewController::tapBackBtn(const std::shared_ptr<ui::Button>&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    // Logged on each tap of the back button, even when something was already shared from this
    // menu.
    ports_.usageLog->stamp(UsageEvent::ShareOthersCancelled, Json());
}
