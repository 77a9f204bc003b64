/*
 * Lets the user enter a phone number with its country and carrier and asks the flow for an SMS
 * code or a call. Each time the screen appears it reads the stored country and carrier again,
 * which decides the layout, the table's rows and the send button's title. A tap passes the number
 * and the carrier flag to the flow, and the flow answers through the overridden callbacks that
 * show an error or perform a segue. prepareForSegue then hands the number, with the key or the
 * number to call, to the next screen.
 */
#include "app/friends/AuthenticationSMSSendViewController.h"

#include "app/friends/AuthenticationSMSViewController.h"
#include "app/friends/AuthenticationTelViewController.h"
#include "app/friends/PhoneVerificationHandOvers.h"
#include "app/friends/SNSSettingLocaleManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr long kCountryRow = 0;
constexpr long kCarrierRow = 1;
constexpr long kNumberRow = 2;
// A field of 15 characters is the longest the number field takes.
constexpr std::size_t kNumberLimit = 16;

const graphics::Color& rowTextColor() {
    static const graphics::Color color = graphics::Color::rgb255(63, 63, 71);
    return color;
}

void storeDefault(const char* key, const std::string& value) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject(value, key);
    defaults.synchronize();
}

}  // namespace

AuthenticationSMSSendViewController::AuthenticationSMSSendViewController(const FriendsPorts& ports)
    : AuthenticationSMSBaseViewController(ports) {}

// The result is stored under kCarrierKey when nothing is there yet, so the spelling matters:
// "KDDI" becomes "au", the very string viewWillAppear compares to set the carrier flag. Names are
// matched exactly, and an absent name falls through to the last line.
std::string AuthenticationSMSSendViewController::carrierLabelFor(
    const std::optional<std::string>& carrierName, bool japanese) {
    if (carrierName == std::optional<std::string>("KDDI"))
        return "au";
    if (carrierName == std::optional<std::string>("SoftBank"))
        return "Softbank";
    if (carrierName == std::optional<std::string>("NTT docomo"))
        return "docomo";
    return japanese ? "その他" : "etc";
}

void AuthenticationSMSSendViewController::loadView() {
    AuthenticationSMSBaseViewController::loadView();
    auto panel = addPanel(&AuthenticationSMSSendViewController::tapKeyboardCloseBtn);
    mainPanel_ = panel;
    keyboardCloseBtn_ = std::dynamic_pointer_cast<ui::Button>(panel->subviews().front());

    auto table =
        std::make_shared<ui::TableView>(ui::Rect(10, 10, 300, 132), ui::TableViewStyle::Plain);
    panel->addSubview(table);
    // The panel owns the table; the member is weak, as for the button and label below, so its
    // accessor can return null.
    phoneNumberTable_ = table;

    auto send = makeActionButton({10, 164, 300, 44}, true);
    onTap(*send, &AuthenticationSMSSendViewController::tapSendAutheticationBtn);
    panel->addSubview(send);
    authenticationBtn_ = send;

    auto label = makeTextLabel({10, 227, 300, 60}, 12, graphics::Color::rgb255(176, 176, 180));
    panel->addSubview(label);
    label1_ = label;

    auto field = makeDigitField({10, 5, 290, 35}, "SNSWELCOME_AUTHSMSSEND_PLACEHOLDER_PHONENUMBER");
    // The number row's cell shows it; the screen keeps it while the table reloads.
    tf_phoneNumber_ = field;
}

void AuthenticationSMSSendViewController::viewDidLoad() {
    AuthenticationSMSBaseViewController::viewDidLoad();
    setUpBar("NAVIGATIONBAR_TITLE_SNSSETTING_AUTHSMS1");
    auto self = this->self<AuthenticationSMSSendViewController>();
    if (auto table = phoneNumberTable()) {
        table->layer().setCornerRadius(10);
        table->setClipsToBounds(true);
        table->layer().setBorderColor(graphics::Color::rgb255(204, 204, 204));
        table->layer().setBorderWidth(1);
        table->setScrollEnabled(false);
        table->setDataSource(self);
        table->setDelegate(self);
    }
    if (auto field = tf_phoneNumber()) {
        field->setDelegate(self);
        field->setFrame({10, 5, 300 - 10, 35});
    }
    if (auto label = label1()) {
        label->setText(foundation::localizedString("SNSWELCOME_AUTHSMSSEND_LABEL1"));
        label->sizeToFit();
    }
    if (auto send = authenticationBtn()) {
        // The field starts empty, so sending stays off until digitsEdit sees digits only.
        disableBtn(*send);
        if (isLocaleEN())
            send->titleLabel()->setFont(graphics::Font::boldSystemFont(12));
        else if (isLocaleFR())
            send->titleLabel()->setFont(graphics::Font::boldSystemFont(10));
    }
}

// Runs on each return to the screen too, so a country or carrier stored meanwhile takes effect.
// The order matters: the country is settled first, then whether the carrier row shows, then the
// carrier's default, and only then the layout and button title that depend on them.
void AuthenticationSMSSendViewController::viewWillAppear(bool animated) {
    AuthenticationSMSBaseViewController::viewWillAppear(animated);
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
    auto& defaults = foundation::UserDefaults::standard();
    if (!defaults.stringForKey(kNationKey))
        storeDefault(kNationKey, "JP");
    isShowSelectCarrier_ = storedNation() == "JP";
    // Only a missing carrier is filled in, so a stored choice is kept over what the device
    // reports.
    if (isShowSelectCarrier_ && !defaults.stringForKey(kCarrierKey))
        storeDefault(kCarrierKey, carrierLabelFor(getCarrierName(), isLocaleJP()));
    layOut();
    flow()->unlockSending();
    setKDDI(defaults.stringForKey(kCarrierKey) == std::optional<std::string>("au"));
}

// Heights follow from 44-point rows: three make 132, two make 88. The button keeps a gap of 22
// below the table (10 + 132 + 22 = 164, 10 + 88 + 22 = 120), and the label moves up by the same
// 44, from 227 to 183.
void AuthenticationSMSSendViewController::layOut() {
    auto table = phoneNumberTable();
    auto send = authenticationBtn();
    auto label = label1();
    if (!table || !send || !label)
        return;
    const double height = isShowSelectCarrier_ ? 132 : 88;
    table->setFrame({10, 10, 300, height});
    ui::Rect frame = send->frame();
    frame.origin.y = isShowSelectCarrier_ ? 164 : 120;
    send->setFrame(frame);
    frame = label->frame();
    frame.origin.y = isShowSelectCarrier_ ? 227 : 183;
    label->setFrame(frame);
    table->reloadData();
}

// The flag and the title have to change together, since tapSendAutheticationBtn passes the flag to
// the flow while the title tells the user what to expect from the tap.
void AuthenticationSMSSendViewController::setKDDI(bool on) {
    isKDDI_ = on;
    if (auto send = authenticationBtn()) {
        const std::string title = foundation::localizedString(
            on ? "SNSWELCOME_AUTHSMS_AUTHTEL_BTN_TITLE" : "SNSWELCOME_AUTHSMSSEND_AUTH_BTN_TITLE");
        send->setTitle(title, ui::ControlStateNormal);
        send->setAccessibilityLabel(title);
    }
}

long AuthenticationSMSSendViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The count stays at 3 without the carrier: that row is hidden and given no height, so the row
    // numbers hold for either layout.
    return 3;
}

std::shared_ptr<ui::TableViewCell>
AuthenticationSMSSendViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto text = cell->textLabel();
    text->setFont(graphics::Font::boldSystemFont(16));
    text->setTextColor(rowTextColor());
    switch (indexPath.row) {
        case kCountryRow: {
            auto locale = SNSSettingLocaleManager::getNewInstance();
            text->setText(locale->getDisplayName(storedNation()));
            break;
        }
        case kCarrierRow:
            if (!isShowSelectCarrier_) {
                cell->setHidden(true);
                break;
            }
            text->setText(foundation::UserDefaults::standard().stringForKey(kCarrierKey));
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
            break;
        default:
            // Cells are made anew on each request, and adding the one field to the new cell takes
            // it out of the old one with its text intact.
            if (auto field = tf_phoneNumber())
                cell->contentView()->addSubview(field);
            break;
    }
    // The number row has no text of its own; its field already carries an accessibility label from
    // makeDigitField.
    if (indexPath.row != kNumberRow)
        cell->setAccessibilityLabel(text->text());
    return cell;
}

double AuthenticationSMSSendViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Must agree with layOut, which counts on 88 points for the two rows that remain.
    if (indexPath.row == kCarrierRow && !isShowSelectCarrier_)
        return 0;
    return 44;
}

void AuthenticationSMSSendViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row == kCarrierRow && isShowSelectCarrier_)
        performSegueWithIdentifier(kCarrierSegue, {});
    else if (indexPath.row == kCountryRow)
        performSegueWithIdentifier(kNationSegue, {});
}

bool AuthenticationSMSSendViewController::textField(ui::TextField& textField,
                                                    foundation::Range range,
                                                    const std::string& replacementString) {
    return digitsEdit(textField, range, replacementString, kNumberLimit, authenticationBtn().get())
        .has_value();
}

bool AuthenticationSMSSendViewController::textFieldShouldClear(ui::TextField&) {
    // Clearing is asked about here and not in the edit check, so the button has to be turned off
    // separately.
    if (auto send = authenticationBtn())
        disableBtn(*send);
    return true;
}

void AuthenticationSMSSendViewController::textFieldDidBeginEditing(ui::TextField&) {
    // The carrier row pushes the number row down by 44, from 54 to 98 in the panel, so it needs
    // more lift: 98 - 80 leaves it at 18, and 54 - 40 at 14.
    if (auto panel = mainPanel())
        liftPanel(*panel, isShowSelectCarrier_ ? 80 : 40);
}

void AuthenticationSMSSendViewController::textFieldDidEndEditing(ui::TextField&) {
    if (auto panel = mainPanel())
        lowerPanel(*panel);
}

void AuthenticationSMSSendViewController::tapKeyboardCloseBtn() {
    // Giving up first responder ends the editing, which brings textFieldDidEndEditing and with it
    // the panel's way back down.
    if (auto field = tf_phoneNumber())
        field->resignFirstResponder();
}

void AuthenticationSMSSendViewController::tapNaviBackBtn() {
    back();
}

void AuthenticationSMSSendViewController::tapSendAutheticationBtn() {
    auto field = tf_phoneNumber();
    flow()->sendTapped(field ? field->text() : std::string(), isKDDI_);
}

void AuthenticationSMSSendViewController::tapAuthTelBtn() {
    auto field = tf_phoneNumber();
    flow()->requestCall(field ? field->text() : std::string());
}

void AuthenticationSMSSendViewController::showInvalidNumber() {
    BaseScreenSupport::showAlertWithMessage(
        foundation::localizedString("SNSWELCOME_AUTHSMSSEND_PHONENUMBER_FORMAT_INVALID"));
}

void AuthenticationSMSSendViewController::openVoiceCall() {
    performSegueWithIdentifier(kVoiceSegue, {});
}

void AuthenticationSMSSendViewController::whenSendAuthSMSSucceed(const std::string&) {
    // The keyboard goes first so that the panel starts back down before the code screen opens. The
    // key in the argument is unused, because prepareForSegue takes it from authKey().
    tapKeyboardCloseBtn();
    performSegueWithIdentifier(kCodeSegue, {});
}

void AuthenticationSMSSendViewController::whenSendAuthSMSFailed(const std::string& message) {
    ui::ProgressOverlay::showErrorWithStatus(message);
}

void AuthenticationSMSSendViewController::prepareForSegue(
    const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::SegueSender& sender) {
    AuthenticationSMSBaseViewController::prepareForSegue(segue, sender);
    auto destination = segue->destinationViewController();
    if (!destination)
        return;
    BaseScreenSupport::setTransNavi(*destination, true);
    // The code screen has a flow of its own, so the values must travel with the segue. It gets the
    // number as it stands in the field, while the call screen gets the one kept by the flow. The
    // country and carrier screens get nothing here beyond the setTransNavi call.
    if (segue->identifier() == kCodeSegue) {
        auto field = tf_phoneNumber();
        ScreenHandOver::give(*destination,
                             SMSCodeHandOver{.phoneNumber = field ? field->text() : phoneNumber(),
                                             .authKey = authKey()});
    } else if (segue->identifier() == kVoiceSegue) {
        ScreenHandOver::give(*destination,
                             VoiceCallHandOver{.phoneNumber = phoneNumber(),
                                               .authTelCallNumber = authTelCallNumber()});
    }
}
