/*
 * Builds in code the screen on which a member types an e-mail address, then sends that address off
 * for registration. viewDidLoad creates the views, adds them to the root view and keeps weak
 * references to them; later code locks a reference and skips a view that is gone. A tap on the
 * complete button runs the whole flow in order: normalise the text, turn away empty or malformed
 * input with an alert, show the progress overlay, call the account manager. The callbacks of that
 * call then take the overlay down or show an error in it.
 */
#include "app/account/SettingModelChangeViewController.h"

#include <string>

#include "app/service/LRVAccountManager.h"
#include "app/support/NSString+validation.h"
#include "app/support/NSUserDefaults+Helper.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

std::shared_ptr<ui::Button> modelChangeButton(const ui::Rect& frame, bool filled) {
    auto button = std::make_shared<ui::Button>(frame);
    button->layer().setCornerRadius(5);
    if (filled) {
        button->setBackgroundColor(graphics::Color(0.87, 0.33, 0.44, 1));
        button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    } else {
        button->setTitleColor(graphics::Color(0.87, 0.33, 0.44, 1), ui::ControlStateNormal);
    }
    return button;
}

// "＠" typed on a full-width keyboard is an at sign all the same.
std::string withHalfWidthAtSigns(std::string text) {
    static const std::string fullWidth = "＠";
    // The search resumes at the position just written. The replacement no longer contains the
    // full-width sign, so the loop moves on and ends: "a＠b" becomes "a@b", and text without the
    // sign comes back unchanged. size() counts bytes, so the whole multi-byte character is
    // replaced.
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    for (auto at = text.find(fullWidth); at != std::string::npos; at = text.find(fullWidth, at))
        text.replace(at, fullWidth.size(), "@");
    LIRVANE_GCC12_STRING_BOUNDS_END
    return text;
}

}  // namespace

void SettingModelChangeViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    auto description = std::make_shared<ui::Label>(ui::Rect{15, 80, 290, 80});
    description->setNumberOfLines(0);
    description->setFont(graphics::Font::systemFont(13));
    description->setTextColor(graphics::Color::rgb255(63, 63, 71));
    auto field = std::make_shared<ui::TextField>(ui::Rect{15, 170, 290, 40});
    field->setBackgroundColor(graphics::Color::white());
    field->setAccessibilityLabel("E-mail address");
    field->setKeyboardType(ui::KeyboardType::EmailAddress);
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    auto privacy = modelChangeButton({15, 220, 290, 30}, false);
    auto complete = modelChangeButton({60, 264, 200, 44}, true);
    // An untitled button that catches taps beside the input views while the keyboard is up. It
    // spans the width of 320 from y 64 down to 64 + 504 = 568, and stays hidden until editing
    // begins.
    auto hide = std::make_shared<ui::Button>(ui::Rect{0, 64, 320, 504});
    hide->setHidden(true);
    hide->setAccessibilityLabel("Close the keyboard");
    // The order is the stacking order: `hide` goes in first and so lies beneath the rest. Added
    // later, it would cover the field and the buttons and take their taps whenever it shows.
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             hide, description, field, privacy, complete})
        view()->addSubview(v);
    decriptionLabel_ = description;
    mailAddressTextField_ = field;
    privacyPolicyButton_ = privacy;
    mailCompleteButton_ = complete;
    keyboardHideButton_ = hide;
    field->setDelegate(self<SettingModelChangeViewController>());
    privacy->addTarget(this, &SettingModelChangeViewController::tapPrivacyPolicyButton,
                       ui::ControlEventTouchUpInside);
    complete->addTarget(this, &SettingModelChangeViewController::tapMailCompleteButton,
                        ui::ControlEventTouchUpInside);
    hide->addTarget(this, &SettingModelChangeViewController::tapKeyboardClose,
                    ui::ControlEventTouchUpInside);

    // Has to come after the members above are set, because textLocalize finds the views through
    // them, and before the next two lines, which copy the button titles it has just set.
    textLocalize();
    privacy->setAccessibilityLabel(privacy->titleForState(ui::ControlStateNormal));
    complete->setAccessibilityLabel(complete->titleForState(ui::ControlStateNormal));
    setTransNavi(true);
    // An empty view of 10 points at the left edge, shown at all times, keeps the text and the
    // placeholder off the field's border.
    field->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 10, field->frame().height()}));
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
}

// Sets texts through the weak members only, so it can run again at any time; before viewDidLoad
// the members are empty and it does nothing.
void SettingModelChangeViewController::textLocalize() {
    if (auto label = decriptionLabel_.lock())
        label->setText(foundation::localizedString("SNS_MODEL_CHANGE_DESCRIPTION"));
    if (auto field = mailAddressTextField())
        field->setPlaceholder(foundation::localizedString("MAIL_ADDRESS_PLACEHOLDER"));
    if (auto button = privacyPolicyButton_.lock())
        button->setTitle(
            foundation::localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE_POLICY"),
            ui::ControlStateNormal);
    if (auto button = mailCompleteButton_.lock()) {
        button->setTitle(foundation::localizedString("MAIL_REGISTER_COMPLETE_BUTTON"),
                         ui::ControlStateNormal);
        auto label = button->titleLabel();
        label->setAdjustsFontSizeToFitWidth(true);
        // Without a floor the title keeps its size and is cut in the middle.
        label->setMinimumScaleFactor(0.5);
        label->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
        label->setTextAlignment(graphics::TextAlignment::Center);
    }
}

void SettingModelChangeViewController::viewWillAppear(bool animated) {
    setTitle(foundation::localizedString("SNS_MODEL_CHANGE_TITLE"));
    SNSBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void SettingModelChangeViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    ports_.log->stamp(UsageEvent::DeviceChangeShown, nullptr);
}

void SettingModelChangeViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    SNSBaseViewController::tapCloseBtn(sender);
    ports_.log->stamp(UsageEvent::DeviceChangeBackTapped, nullptr);
}

// Uncovers the button behind the inputs, so that a tap beside them reaches tapKeyboardClose.
void SettingModelChangeViewController::textFieldDidBeginEditing(ui::TextField&) {
    if (auto hide = keyboardHideButton())
        hide->setHidden(false);
}

// Undoes textFieldDidBeginEditing: the covering button is hidden again along with the keyboard,
// otherwise it would go on taking taps meant for whatever lies below it.
void SettingModelChangeViewController::tapKeyboardClose(const std::shared_ptr<ui::Object>&) {
    if (auto hide = keyboardHideButton())
        hide->setHidden(true);
    if (auto field = mailAddressTextField())
        field->resignFirstResponder();
}

void SettingModelChangeViewController::tapPrivacyPolicyButton(const std::shared_ptr<ui::Object>&) {
    transScreenWithStoryBoardName("SettingStoryboard", "GatewayPrivacyPolicyNavi", false, nullptr);
}

void SettingModelChangeViewController::tapMailCompleteButton(const std::shared_ptr<ui::Object>&) {
    ports_.log->stamp(UsageEvent::DeviceChangeCompleteTapped, nullptr);
    auto field = mailAddressTextField();
    if (!field)
        return;
    // From here on the normalised copy is what gets checked and sent. It is written back to the
    // field only when it differs, so the member sees the address that is really used.
    const std::string address = withHalfWidthAtSigns(field->text());
    if (address != field->text())
        field->setText(address);
    // Tested before the format check so that an empty field gets its own message, not the one for
    // a malformed address.
    if (address.empty()) {
        showAlertWithMessage(foundation::localizedString("MAIL_ADDRESS_INPUT_ALERT"));
        return;
    }
    if (!validation::validationOfEmail(address)) {
        showAlertWithMessage(foundation::localizedString("MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"));
        return;
    }
    field->resignFirstResponder();
    ui::ProgressOverlay::show();
    // The request may outlast the screen, so the callbacks hold it weakly and lock it only where
    // they need it.
    std::weak_ptr<SettingModelChangeViewController> weak = self<SettingModelChangeViewController>();
    LRVAccountManager::registerSNSEmailAddress(
        address,
        [weak] {
            // Stored before the next screen opens, so the flag can already be read there, and
            // stored even when this screen has gone in the meantime.
            Helper::synchronize([](foundation::UserDefaults& defaults) {
                defaults.setBool(true, kFromModelChangeKey);
            });
            if (auto screen = weak.lock())
                screen->transScreenNoTopWithStoryBoardName("SettingAccountStoryboard",
                                                           "SendConfirmMail", true, nullptr);
            ui::ProgressOverlay::dismiss();
        },
        [] {
            // The service did not send the mail: say so, as the mail registration does.
            ui::ProgressOverlay::showErrorWithStatus(
                foundation::localizedString("MAIL_SEND_REGISTER_CONFIRM_MAIL_ERROR"));
        },
        [weak] {
            // The overlay goes first so that it does not lie over the alert. The message is the
            // same one that a malformed address gets above.
            ui::ProgressOverlay::dismiss();
            if (auto screen = weak.lock())
                screen->showAlertWithMessage(
                    foundation::localizedString("MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"));
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}
