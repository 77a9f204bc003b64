/*
 * Builds and runs the screen for verifying by a phone call. receive() stores both numbers,
 * loadView() creates the views without text, and viewDidLoad() fills in the texts, adjusts them
 * for English and French and starts listening for the return to the foreground. A tap on the call
 * button goes to the flow, and so does each return to the foreground; the screen itself decides
 * nothing about the verification. dial() and showCannotCall() only carry out an outcome.
 */
#include "app/friends/AuthenticationTelViewController.h"

#include "app/friends/FriendSearchSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

// Top edge from which the blocks are offset: the upper label covers 74 to 118, the box 130 to 202,
// the button 216 to 260 and the lower label 270 to 310. Changing it moves them all together.
constexpr double kVoiceTop = 74;

// Built on first use and shared afterwards, so no colour is created during static initialization.
const graphics::Color& voiceScreenGrey() {
    static const graphics::Color color = graphics::Color::rgb255(176, 176, 180);
    return color;
}

}  // namespace

// Must come before viewDidLoad(), which copies the phone number into its label once; a later
// hand-over would not change that label.
void AuthenticationTelViewController::receive(const VoiceCallHandOver& handOver) {
    setPhoneNumber(handOver.phoneNumber);
    setAuthTelCallNumber(handOver.authTelCallNumber);
}

AuthenticationTelViewController::AuthenticationTelViewController(const FriendsPorts& ports)
    : AuthenticationSMSBaseViewController(ports) {}

// Removes the observer only if viewDidLoad() got as far as adding it; a screen whose view never
// loaded has nothing to remove.
AuthenticationTelViewController::~AuthenticationTelViewController() {
    if (observing_)
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void AuthenticationTelViewController::loadView() {
    AuthenticationSMSBaseViewController::loadView();
    auto root = view();
    auto upper =
        makeTextLabel({10, kVoiceTop, 300, 44}, 16, graphics::Color::rgb255(143, 143, 148));
    // The parent view keeps the label alive. The member set next is weak, so without this call the
    // label would be gone when the function ends; the same holds for the other views here.
    root->addSubview(upper);
    upperLabel_ = upper;

    auto box = makeBox({10, kVoiceTop + 56, 300, 72});
    root->addSubview(box);
    auto caption = std::make_shared<ui::Label>(ui::Rect(12, 8, 276, 18));
    caption->setBackgroundColor(graphics::Color::clear());
    caption->setFont(graphics::Font::boldSystemFont(12));
    caption->setTextColor(voiceScreenGrey());
    box->addSubview(caption);
    phoneNumberLabel_ = caption;
    auto number = std::make_shared<ui::Label>(ui::Rect(12, 30, 276, 32));
    number->setBackgroundColor(graphics::Color::clear());
    number->setFont(graphics::Font::boldSystemFont(22));
    number->setTextColor(graphics::Color::rgb255(63, 63, 71));
    box->addSubview(number);
    lb_phoneNumber_ = number;

    auto call = makeActionButton({10, kVoiceTop + 142, 300, 44}, true);
    onTap(*call, &AuthenticationTelViewController::tapAuthCall);
    root->addSubview(call);
    authCall_ = call;

    auto middle = makeTextLabel({10, kVoiceTop + 196, 300, 40}, 12, voiceScreenGrey());
    root->addSubview(middle);
    middleLabel_ = middle;
}

void AuthenticationTelViewController::viewDidLoad() {
    AuthenticationSMSBaseViewController::viewDidLoad();
    setUpBar("NAVIGATIONBAR_TITLE_SNSSETTING_AUTHTEL");
    if (auto number = lb_phoneNumber())
        number->setText(phoneNumber());
    auto upper = upperLabel_.lock();
    auto middle = middleLabel_.lock();
    auto caption = phoneNumberLabel_.lock();
    if (upper)
        upper->setText(foundation::localizedString("SNSWELCOME_AUTHTEL_UPPER_LABEL_DESCRIPTION"));
    if (middle)
        middle->setText(foundation::localizedString("SNSWELCOME_AUTHTEL_MIDDLE_LABEL_DESCRIPTION"));
    if (caption)
        caption->setText(foundation::localizedString("SNSWELCOME_AUTHTEL_TEL_LABEL"));
    if (auto call = authCall()) {
        const std::string title = foundation::localizedString("SNSWELCOME_AUTHCALL_BTN_TITLE");
        call->setTitle(title, ui::ControlStateNormal);
        call->setAccessibilityLabel(title);
    }
    // These changes override fonts set in loadView(): the caption goes from bold 12 to plain 12 in
    // English and plain 8 in French, and the upper label to bold 13 on up to three lines in both.
    const bool english = isLocaleEN();
    const bool french = isLocaleFR();
    if (english && caption)
        caption->setFont(graphics::Font::systemFont(12));
    if (french && caption)
        caption->setFont(graphics::Font::systemFont(8));
    if (french && middle) {
        ui::Rect frame = middle->frame();
        // Raises the height from 40 to 140 first, so that sizeToFit() starts from a frame with
        // room for a longer text.
        frame.size.height += 100;
        middle->setFrame(frame);
        middle->sizeToFit();
    }
    if ((english || french) && upper) {
        upper->setFont(graphics::Font::boldSystemFont(13));
        upper->setNumberOfLines(3);
    }
    // The observer holds the screen weakly: a strong pointer in the block would keep the screen
    // alive, and its destructor, which removes the observer, would not run.
    std::weak_ptr<AuthenticationTelViewController> weak = self<AuthenticationTelViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, ui::UIApplicationWillEnterForegroundNotification, nullptr,
        [weak](const foundation::Notification&) {
            if (auto screen = weak.lock())
                screen->goAuthTelConfirm();
        });
    observing_ = true;
}

void AuthenticationTelViewController::tapNaviBackBtn() {
    back();
}

void AuthenticationTelViewController::tapAuthCall() {
    flow()->callTapped();
}

// Nothing is learned here about the call itself; the screen hears of the user again through the
// foreground notification.
void AuthenticationTelViewController::dial(const std::string& number) {
    // The client let only digits with an optional leading "+" through.
    ui::Application::sharedApplication().openURL("telprompt://" + number);
}

// The alert has no title, only the message, and its button has no handler, so nothing further is
// started from here.
void AuthenticationTelViewController::showCannotCall() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("SNSWELCOME_AUTHTEL_DEVICE_NOT_IPHONE"));
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(FriendSearchSupport::kBlackMask);
}

// Runs on each return to the foreground, even when no call was placed, so telling these cases
// apart is left to the flow.
void AuthenticationTelViewController::goAuthTelConfirm() {
    flow()->returnedToForeground();
}
