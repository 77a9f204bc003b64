/*
 * Shows the welcome card as a tab's own screen and takes the user through sign-up by nickname,
 * sign-in with Facebook or Twitter, or mail login. The button handlers check the nickname where
 * one is given or needed, then hand over to the guest port or to a flow opened by showFlow. Their
 * callbacks hold the screen weakly, because they may run after it is gone, and the sign-up reward
 * is then granted through the sign-in flow directly. popToRoot is the last step after a login or a
 * finished celebrity flow.
 */
#include "app/news/LRVRomViewController.h"

#include "app/service/SignedInMember.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/support/NSString+validation.h"
#include "app/uikit/GuidancePopupView.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace {

using foundation::localizedString;
using Flow = LRVRegistrationNavigationController;

void showNameTooLong() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, localizedString("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE"));
    alert->addButtonWithTitle(localizedString("ALERT_BUTTON_OK"), nullptr);
    alert->showWithMaskType(1);
}

}  // namespace

LRVRomViewController::LRVRomViewController(NewsPorts ports, AccountPorts account)
    : LRVWelcomeViewController(std::move(account)), ports_(std::move(ports)) {}

LRVRomViewController::~LRVRomViewController() = default;

void LRVRomViewController::stamp(UsageEvent event) {
    ports_.log->stamp(event, nullptr);
}

void LRVRomViewController::loadView() {
    LRVWelcomeViewController::loadView();
    // No flow to close behind this card: it is the tab's screen.
    bgButton()->setHidden(true);
    // The link label made below takes over the hidden button's frame, so the base class must have
    // built the card first.
    loginBtn()->setHidden(true);
    loginLabel_ = std::make_shared<ui::LinkLabel>(loginBtn()->frame());
    loginLabel_->setTextAlignment(graphics::TextAlignment::Center);
    loginLabel_->setFont(graphics::Font::boldSystemFont(14));
    loginLabel_->setUserInteractionEnabled(true);
    loginLabel_->setAccessibilityLabel(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW"));
    mainView()->addSubview(loginLabel_);
}

void LRVRomViewController::viewDidLoad() {
    LRVWelcomeViewController::viewDidLoad();
    setCanBack(false);
    textLocalize();
    // Needs loginLabel_, which loadView creates.
    setLoginAttributedLabel();
    // The keyboard comes up by itself only while no nickname has been typed.
    if (nicknameTextField()->text().empty())
        nicknameTextField()->becomeFirstResponder();
}

void LRVRomViewController::viewWillAppear(bool animated) {
    LRVWelcomeViewController::viewWillAppear(animated);
    view()->setBackgroundColor(graphics::Color::white());
}

void LRVRomViewController::textLocalize() {
    nicknameTextField()->setPlaceholder(localizedString("WELCOME_NEW_SIGNUP_NICK_PLACEHOLDER"));
    facebookBtn()->setTitle(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK"),
                            ui::ControlStateNormal);
    twitterBtn()->setTitle(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER"),
                           ui::ControlStateNormal);
    lirvaneBtn()->setTitle(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE"),
                           ui::ControlStateNormal);
}

void LRVRomViewController::setLoginAttributedLabel() {
    std::string text = localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW");
    graphics::AttributedString string(text, loginLabel_->font(), loginLabel_->textColor());
    // The range counts UTF-16 units, not the bytes of the UTF-8 string: a Japanese character is
    // one unit but three bytes, so text.size() would run past the end.
    graphics::TextRange whole{0, graphics::AttributedString::utf16Length(text)};
    string.setUnderline(graphics::UnderlineStyle::Single, whole);
    string.setLink(kLoginLink, whole);
    loginLabel_->setAttributedText(string);
    loginLabel_->setTextAlignment(graphics::TextAlignment::Center);
    loginLabel_->setDelegate(self<LRVRomViewController>());
}

// Tells the links apart by the label they sit in, not by their URL. False keeps the label from
// following the link itself, as the tap has been dealt with here.
bool LRVRomViewController::linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string&) {
    if (&label == loginLabel_.get())
        tapMailLoginButton(nullptr);
    else if (&label == termOfUseLabel().get())
        showTermOfUserView();
    return false;
}

std::optional<graphics::Color> LRVRomViewController::linkLabelColorForLink(ui::LinkLabel&,
                                                                           const std::string&) {
    return graphics::Color::darkGray();
}

// Opens a registration flow over the tab bar controller, or over this screen when there is none,
// and tells whether it was shown. With restoreOnBack, going back from the flow's first screen
// closes the flow and makes this screen usable again. The completion is handed on only when a flow
// could be made.
bool LRVRomViewController::showFlow(unsigned type, bool restoreOnBack, long viewType,
                                    std::function<void()> completion) {
    auto flow = Flow::registrationNavigationControllerWithType(type);
    auto host = tabBarController();
    if (flow && restoreOnBack) {
        if (auto first =
                std::dynamic_pointer_cast<LRVSNSViewController>(flow->topViewController())) {
            first->setTransitionType(TransitionTypeCustom);
            std::weak_ptr<LRVRomViewController> weak = self<LRVRomViewController>();
            // The block is kept by the flow's first screen, so it takes this one weakly. Going
            // back does not go through the completion here, so the block itself refreshes the
            // screen and turns touches on again.
            first->setCustomBackBlock([weak](LRVSNSViewController&) {
                Flow::dismiss();
                if (auto screen = weak.lock()) {
                    screen->viewWillAppear(false);
                    screen->view()->setUserInteractionEnabled(true);
                }
            });
        }
    }
    std::shared_ptr<ui::ViewController> from = host;
    if (!from)
        from = self<LRVRomViewController>();
    bool shown =
        flow && Flow::showWithNavigationController(flow, from, viewType, std::move(completion));
    // A flow still on screen (or sliding out) refuses another: the screen stays usable.
    if (!shown)
        view()->setUserInteractionEnabled(true);
    return shown;
}

void LRVRomViewController::popToRoot() {
    if (auto navigation = navigationController())
        navigation->popToRootViewControllerAnimated(false);
}

// Touches are turned off before the flow opens, so a second tap cannot start another. They come
// back in three places: the completion below, the back block in showFlow, and showFlow itself when
// the flow is refused.
void LRVRomViewController::tapMailLoginButton(const std::shared_ptr<ui::Button>&) {
    nicknameTextField()->resignFirstResponder();
    view()->setUserInteractionEnabled(false);
    std::weak_ptr<LRVRomViewController> weak = self<LRVRomViewController>();
    showFlow(Flow::ViewTypeMailLogin, true, kMailLoginViewType, [weak, member = ports_.member] {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->view()->setUserInteractionEnabled(true);
        // The flow can end without a login; the user then stays on this card.
        if (member->isMember())
            screen->popToRoot();
    });
}

// The reward is granted before the celebrity flow is opened, so it does not depend on that flow
// being shown or finished.
void LRVRomViewController::completeSignUp() {
    signInFlow()->grantSignUpReward();
    std::weak_ptr<LRVRomViewController> weak = self<LRVRomViewController>();
    showFlow(Flow::ViewTypeCelebrity, false, previousViewType(), [weak] {
        if (auto screen = weak.lock())
            screen->popToRoot();
    });
}

// Signs up with a nickname alone, so here the name is required. It is trimmed first: a name of
// three spaces counts as empty and brings up the hint, and outer spaces do not use up the allowed
// length.
void LRVRomViewController::tapLirvaneLoginButton(const std::shared_ptr<ui::Button>&) {
    nicknameTextField()->resignFirstResponder();
    std::string nickname =
        validation::stringByTrimmingWhitespaceCharacter(nicknameTextField()->text());
    if (nickname.empty()) {
        auto popup = std::make_shared<GuidancePopupView>(
            graphics::Image(), localizedString("WELCOME_NEW_SIGNUP_NO_NICK_ALERT"));
        popup->showFromView(nicknameTextField(), view(), 0);
        nicknameTextField()->becomeFirstResponder();
        return;
    }
    if (!validation::checkNumberOfCharactersCount(nickname, kMaximumNicknameLength)) {
        showNameTooLong();
        return;
    }
    // The callbacks hold the overlay themselves, so the progress display ends even if the screen
    // has gone.
    auto overlay = ports_.overlay;
    overlay->showProgress(WindowOverlay::Mask::Black);
    std::weak_ptr<LRVRomViewController> weak = self<LRVRomViewController>();
    ports_.guest->signUp(
        nickname,
        [weak, overlay, flow = signInFlow()] {
            overlay->dismiss();
            // completeSignUp grants the reward too, so exactly one of the two branches must do it.
            // The flow is captured up front because it cannot be asked of a screen that no longer
            // exists.
            if (auto screen = weak.lock())
                screen->completeSignUp();
            else
                flow->grantSignUpReward();
        },
        [weak, overlay](const foundation::Error& error) {
            overlay->showError(error.localizedDescription());
            if (auto screen = weak.lock())
                screen->reloadSNSButtons();
        });
}

// Signs in through Facebook or, when false, Twitter. The nickname is optional here: a blank one
// becomes no value and skips the length check. Opening the session comes first; then the login
// call gets one callback for a login, one for a sign-up and one for a failure.
void LRVRomViewController::socialSignIn(bool facebook) {
    nicknameTextField()->resignFirstResponder();
    auto overlay = ports_.overlay;
    if (facebook)
        overlay->showProgress(WindowOverlay::Mask::Black);
    auto nickname = LRVUtilities::nonEmptyTrimmedStringOrNil(nicknameTextField()->text());
    if (nickname && !validation::checkNumberOfCharactersCount(*nickname, kMaximumNicknameLength)) {
        // For Facebook the progress display is already up at this point and has to be taken down
        // before the alert; for Twitter it starts only after this check.
        if (facebook)
            overlay->dismiss();
        showNameTooLong();
        return;
    }
    if (!facebook)
        overlay->showProgress(WindowOverlay::Mask::Black);
    std::weak_ptr<LRVRomViewController> weak = self<LRVRomViewController>();
    // Serves both steps, opening the session and logging in, so either failure shows its message
    // and reloads the buttons.
    auto failed = [weak, overlay](const foundation::Error& error) {
        overlay->showError(error.localizedDescription());
        if (auto screen = weak.lock())
            screen->reloadSNSButtons();
    };
    auto flow = signInFlow();
    auto login = [weak, flow] {
        // The welcome screen's login steps; no flow is open here, so nothing closes.
        flow->completeLogin();
        if (auto screen = weak.lock())
            screen->popToRoot();
    };
    auto signUp = [weak, overlay, flow] {
        overlay->showSuccess(localizedString("COMPLETE_MESSAGE_SIGNUP"));
        if (auto screen = weak.lock())
            screen->completeSignUp();
        else
            flow->grantSignUpReward();
    };
    auto guest = ports_.guest;
    // Holds the guest port and the trimmed nickname by value, as it runs after this method may
    // have returned.
    auto opened = [guest, facebook, nickname, login, signUp, failed] {
        guest->login(facebook, nickname, login, signUp, failed);
    };
    // Cancelling is not an error: the progress display goes away without a message.
    auto cancelled = [weak, overlay] {
        overlay->dismiss();
        if (auto screen = weak.lock())
            screen->reloadSNSButtons();
    };
    guest->openSession(facebook, opened, cancelled, failed);
}

void LRVRomViewController::tapTwitterSignup(const std::shared_ptr<ui::Button>&) {
    socialSignIn(false);
}

void LRVRomViewController::tapFacebookSignup(const std::shared_ptr<ui::Button>&) {
    socialSignIn(true);
}

void LRVRomViewController::showTermOfUserView() {
    showTermOfUserViewWithPreviousViewType(-1);
}

// No completion is needed, because reading the terms changes nothing on this screen; going back is
// handled by the back block in showFlow.
void LRVRomViewController::showTermOfUserViewWithPreviousViewType(long type) {
    showFlow(Flow::ViewTypeTerm, true, type, nullptr);
}
