/*
 * Takes the code from the SMS and lets the flow check it, with a new SMS or a voice call as other
 * ways on. The number and key arrive through receive and are kept in this screen's own flow.
 * loadView builds the controls, viewDidLoad gives them texts and sizes by language, and the appear
 * and disappear methods resume and pause the flow's countdown. Taps are passed to the flow, which
 * answers through callbacks such as codeRejected, showResendWait and openVoiceCall.
 */
#include "app/friends/AuthenticationSMSViewController.h"

#include "app/friends/AuthenticationTelViewController.h"
#include "app/friends/FriendSearchSupport.h"
#include "app/friends/PhoneVerificationHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

// Codes have at most five characters.
constexpr std::size_t kCodeLimit = 6;
constexpr float kAlertMessageMaximumHeight = 400;

const graphics::Color& codeScreenGrey() {
    static const graphics::Color color = graphics::Color::rgb255(143, 143, 148);
    return color;
}

}  // namespace

// The sending screen's flow is a different object, so its number and key are set in this one; the
// call request and the hand-over to the call screen read the number from here.
void AuthenticationSMSViewController::receive(const SMSCodeHandOver& handOver) {
    setPhoneNumber(handOver.phoneNumber);
    setAuthKey(handOver.authKey);
}

AuthenticationSMSViewController::AuthenticationSMSViewController(const FriendsPorts& ports)
    : AuthenticationSMSBaseViewController(ports) {}

void AuthenticationSMSViewController::loadView() {
    AuthenticationSMSBaseViewController::loadView();
    auto panel = addPanel(&AuthenticationSMSViewController::hideKeyboard);
    mainPanel_ = panel;

    auto upper = makeTextLabel({10, 10, 300, 40}, 16, codeScreenGrey());
    panel->addSubview(upper);
    upperLabel_ = upper;

    auto box = makeBox({10, 58, 300, 44});
    panel->addSubview(box);
    auto field = makeDigitField({10, 5, 280, 35}, "SNSWELCOME_AUTHSMS_TF_PLACEHOLDER");
    box->addSubview(field);
    tf_authenticationNumber_ = field;

    auto check = makeActionButton({10, 116, 300, 44}, true);
    onTap(*check, &AuthenticationSMSViewController::tapAutheticationBtn);
    panel->addSubview(check);
    authenticationBtn_ = check;

    auto middle = makeTextLabel({10, 168, 300, 40}, 12, graphics::Color::rgb255(176, 176, 180));
    panel->addSubview(middle);
    middleLabel_ = middle;

    auto resend = makeActionButton({10, 216, 145, 36}, false);
    onTap(*resend, &AuthenticationSMSViewController::tapResendSMSBtn);
    panel->addSubview(resend);
    resendSMSBtn_ = resend;

    auto voice = makeActionButton({165, 216, 145, 36}, false);
    onTap(*voice, &AuthenticationSMSViewController::tapAuthTelBtn);
    panel->addSubview(voice);
    goAuthTelBtn_ = voice;
}

void AuthenticationSMSViewController::viewDidLoad() {
    AuthenticationSMSBaseViewController::viewDidLoad();
    setUpBar("NAVIGATIONBAR_TITLE_SNSSETTING_AUTHSMS2");
    const bool english = isLocaleEN();
    const bool french = isLocaleFR();
    auto pick = [english, french](double en, double fr, double other) {
        return english ? en : french ? fr : other;
    };
    auto self = this->self<AuthenticationSMSViewController>();
    if (auto field = tf_authenticationNumber()) {
        field->setDelegate(self);
        // This is the size for the empty field, where the placeholder shows; fitFieldFont switches
        // to 16 once there is text.
        field->setFont(graphics::Font::boldSystemFont(pick(11, 9, 16)));
    }
    if (auto upper = upperLabel()) {
        upper->setText(foundation::localizedString("SNSWELCOME_AUTHSMS_UPPER_LABEL"));
        upper->setFont(graphics::Font::boldSystemFont(english || french ? 14 : 16));
        if (english || french) {
            // English and French get two lines. The label moves from y 10 to 0 and grows from 40
            // to 55, so it ends at 55, still above the box at 58.
            upper->setNumberOfLines(2);
            ui::Rect frame = upper->frame();
            frame.origin.x += english ? 5 : 0;
            frame.origin.y -= 10;
            frame.size.height += 15;
            upper->setFrame(frame);
        }
    }
    if (auto middle = middleLabel()) {
        middle->setText(foundation::localizedString("SNSWELCOME_AUTHSMS_MIDDLE_LABEL"));
        middle->setFont(graphics::Font::boldSystemFont(pick(10, 9, 12)));
    }
    auto title = [](ui::Button& button, const char* key, double size) {
        const std::string text = foundation::localizedString(key);
        button.setTitle(text, ui::ControlStateNormal);
        button.setAccessibilityLabel(text);
        button.titleLabel()->setFont(graphics::Font::boldSystemFont(size));
    };
    if (auto voice = goAuthTelBtn()) {
        title(*voice, "SNSWELCOME_AUTHSMS_AUTHTEL_BTN_TITLE", pick(9, 7, 11));
        // A call is offered only for a stored country of "JP". This is decided once at load, and
        // no later step in the class turns the button on again.
        if (storedNation() != "JP")
            disableBtn(*voice);
    }
    if (auto resend = resendSMSBtn())
        title(*resend, "SNSWELCOME_AUTHSMS_RESEND_BTN_TITLE", pick(8, 7, 11));
    if (auto check = authenticationBtn()) {
        title(*check, "SNSWELCOME_AUTHSMS_AUTH_BTN_TITLE", 14);
        disableBtn(*check);
    }
}

void AuthenticationSMSViewController::viewWillAppear(bool animated) {
    AuthenticationSMSBaseViewController::viewWillAppear(animated);
    flow()->unlockCode();
    // Seconds left from before the screen went away run down again.
    flow()->resumeCountdown();
}

void AuthenticationSMSViewController::viewWillDisappear(bool animated) {
    AuthenticationSMSBaseViewController::viewWillDisappear(animated);
    // Pairs with resumeCountdown in viewWillAppear, so the count rests while another screen is in
    // front.
    flow()->pauseCountdown();
}

// Only English and French use a smaller size for the placeholder, 11 and 9, and go to 16 for typed
// text; for other languages the field stays at the 16 from viewDidLoad.
void AuthenticationSMSViewController::fitFieldFont(bool empty) {
    auto field = tf_authenticationNumber();
    if (!field || !(isLocaleEN() || isLocaleFR()))
        return;
    field->setFont(graphics::Font::boldSystemFont(empty ? (isLocaleEN() ? 11 : 9) : 16));
}

bool AuthenticationSMSViewController::textField(ui::TextField& textField, foundation::Range range,
                                                const std::string& replacementString) {
    auto after =
        digitsEdit(textField, range, replacementString, kCodeLimit, authenticationBtn().get());
    // This tests for a refused edit, not for empty text: deleting the last digit gives an empty
    // string, which is allowed and brings back the placeholder's size. A sixth character gives
    // nullopt and changes nothing.
    if (!after)
        return false;
    fitFieldFont(after->empty());
    return true;
}

bool AuthenticationSMSViewController::textFieldShouldClear(ui::TextField&) {
    // A clear makes no edit for digitsEdit to judge, so font and button are set by hand.
    fitFieldFont(true);
    if (auto check = authenticationBtn())
        disableBtn(*check);
    return true;
}

void AuthenticationSMSViewController::textFieldDidBeginEditing(ui::TextField&) {
    if (auto panel = mainPanel_.lock())
        liftPanel(*panel, 40);
}

void AuthenticationSMSViewController::textFieldDidEndEditing(ui::TextField&) {
    if (auto panel = mainPanel_.lock())
        lowerPanel(*panel);
}

void AuthenticationSMSViewController::hideKeyboard() {
    if (auto field = tf_authenticationNumber())
        field->resignFirstResponder();
}

void AuthenticationSMSViewController::tapNaviBackBtn() {
    back();
}

void AuthenticationSMSViewController::tapAutheticationBtn() {
    confirmAuthCode();
}

void AuthenticationSMSViewController::confirmAuthCode() {
    auto field = tf_authenticationNumber();
    flow()->confirmCode(field ? field->text() : std::string());
}

// After the last rejection the field, the check button and the resend button are shut off, while
// the voice call button keeps its state. Every rejection, last or not, empties the field and
// restores the placeholder's font.
void AuthenticationSMSViewController::codeRejected(bool last) {
    auto field = tf_authenticationNumber();
    if (last) {
        if (field) {
            // Ending the editing first lets the panel come down before the field is disabled.
            field->resignFirstResponder();
            field->setEnabled(false);
        }
        if (auto check = authenticationBtn())
            disableBtn(*check);
        if (auto resend = resendSMSBtn())
            disableBtn(*resend);
    }
    if (field)
        field->setText(std::string());
    fitFieldFont(true);
}

void AuthenticationSMSViewController::tapResendSMSBtn() {
    flow()->resendTapped();
}

void AuthenticationSMSViewController::showResendWait(long seconds) {
    // The count is used twice: once to pick the wording that fits it, such as 1 against 30, and
    // once as the number put into that wording. Both sentences go into the message, one above the
    // other, as the alert is given no title.
    const std::string message =
        foundation::localizedString("SNSWELCOME_AUTHSMS_RESEND_TIMELIMIT_ALERT_TITLE") + "\n" +
        foundation::format(foundation::localizedStringForCount(
                               "SNSWELCOME_AUTHSMS_RESEND_TIMELIMIT_ALERT", seconds),
                           seconds);
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    alert->setMessageMaximumHeight(kAlertMessageMaximumHeight);
    alert->showWithMaskType(FriendSearchSupport::kBlackMask);
}

void AuthenticationSMSViewController::tapAuthTelBtn() {
    // The number comes from the flow, as the field on this screen holds the code.
    flow()->requestCall(phoneNumber());
}

void AuthenticationSMSViewController::openVoiceCall() {
    performSegueWithIdentifier(kVoiceSegue, {});
}

void AuthenticationSMSViewController::whenSendAuthSMSSucceed(const std::string&) {
    // Success here follows a resend, so the screen stays and only says so; on the number screen
    // the same callback opens this one.
    ui::ProgressOverlay::showSuccessWithStatus(
        foundation::localizedString("SNSWELCOME_AUTHSMS_RESEND_MSG"));
}

void AuthenticationSMSViewController::whenSendAuthSMSFailed(const std::string& message) {
    ui::ProgressOverlay::showErrorWithStatus(message);
}

void AuthenticationSMSViewController::prepareForSegue(
    const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::SegueSender& sender) {
    AuthenticationSMSBaseViewController::prepareForSegue(segue, sender);
    auto destination = segue->destinationViewController();
    if (!destination || segue->identifier() != kVoiceSegue)
        return;
    BaseScreenSupport::setTransNavi(*destination, true);
    ScreenHandOver::give(*destination, VoiceCallHandOver{.phoneNumber = phoneNumber(),
                                                         .authTelCallNumber = authTelCallNumber()});
}
