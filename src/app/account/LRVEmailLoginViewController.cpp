/*
 * Logs an existing member in by ID and password or through Facebook or Twitter, with the requests
 * left to a shared SignInFlow. The form is built by hand in a scroll view, and the flow is created
 * once the view has loaded, with this screen as the one it reports back to. Editing a field may
 * lift the form clear of the on-screen keyboard and lock scrolling; liftedForKeyboard_ remembers
 * that, and tapHandler undoes it. The text field callbacks also switch the ID field's font between
 * its empty and filled sizes.
 */
#include "app/account/LRVEmailLoginViewController.h"

#include "app/support/UIDevice+LRVUtilities.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

using foundation::localizedString;

graphics::Color grey() {
    return graphics::Color::rgb255(143, 143, 148);
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const graphics::Font& font,
                                 long lines = 1) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(grey());
    label->setNumberOfLines(lines);
    label->setTextAlignment(graphics::TextAlignment::Center);
    return label;
}

std::shared_ptr<ui::TextField> field(const ui::Rect& frame, const char* accessibilityLabel) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // Capitals or corrections put in by the system would alter an ID, an address or a password.
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    field->setAutocorrectionType(ui::TextAutocorrectionType::No);
    field->setAccessibilityLabel(std::string(accessibilityLabel));
    return field;
}

std::shared_ptr<ui::Button> button(const ui::Rect& frame, const char* image,
                                   const graphics::Color& titleColor) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    // The buttons' pictures keep their marks and corners at any width.
    if (image) {
        // The outer 40 and 36 points keep their shape and only the middle stretches: 135 - 40 - 36
        // = 59 points in a network button, 204 in the login button.
        button->setBackgroundImage(graphics::Image::named(image).resizableImage(
                                       {0, 40, 0, 36}, graphics::ResizingMode::Stretch),
                                   ui::ControlStateNormal);
    }
    button->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    button->setTitleColor(titleColor, ui::ControlStateNormal);
    return button;
}

}  // namespace

LRVEmailLoginViewController::LRVEmailLoginViewController(AccountPorts ports)
    : ports_(std::move(ports)) {}

LRVEmailLoginViewController::~LRVEmailLoginViewController() = default;

void LRVEmailLoginViewController::loadView() {
    auto root = makeRootView(graphics::Color::rgb255(240, 240, 240));

    // Placed below the bars once laid out.
    scrollView_ = std::make_shared<ui::ScrollView>(root->bounds());
    root->addSubview(scrollView_);

    // The frames are fixed for a form 320 wide: 20 + 280 leaves a margin of 20 on the right as
    // well.
    descriptionLabel_ = label({20, 14, 280, 40}, graphics::Font::systemFont(13), 2);
    registedLabel_ = label({20, 62, 280, 20}, graphics::Font::boldSystemFont(13));
    emailAddressTextField_ = field({20, 88, 280, 40}, "Public ID or e-mail address");
    emailAddressTextField_->setKeyboardType(ui::KeyboardType::EmailAddress);
    emailAddressTextField_->setReturnKeyType(ui::ReturnKeyType::Next);
    passwordTextField_ = field({20, 136, 280, 40}, "Password");
    passwordTextField_->setFont(graphics::Font::systemFont(kIDFontSize));
    // What is typed here is never shown, copied or kept.
    passwordTextField_->setSecureTextEntry(true);
    passwordTextField_->setReturnKeyType(ui::ReturnKeyType::Go);
    loginButton_ =
        button({20, 188, 280, 44}, "c_welcome_btn_lirvane_ON.png", graphics::Color::white());
    loginButton_->addTarget(this, &LRVEmailLoginViewController::tapLoginButton,
                            ui::ControlEventTouchUpInside);
    forgetPasswordButton_ = button({20, 238, 280, 30}, nullptr, grey());
    forgetPasswordButton_->titleLabel()->setFont(graphics::Font::systemFont(13));
    forgetPasswordButton_->addTarget(this, &LRVEmailLoginViewController::tapForgetPasswordButton,
                                     ui::ControlEventTouchUpInside);

    selectAccountLabel_ = label({20, 290, 280, 20}, graphics::Font::boldSystemFont(13));
    // The two network buttons share the 280 points as 135 + 10 + 135, from 20 to 155 and from 165
    // to 300.
    facebookLoginButton_ =
        button({20, 316, 135, 44}, "c_welcome_btn_facebook_OFF.png", graphics::Color::white());
    facebookLoginButton_->addTarget(this, &LRVEmailLoginViewController::tapFacebookLoginButton,
                                    ui::ControlEventTouchUpInside);
    twitterLoginButton_ =
        button({165, 316, 135, 44}, "c_welcome_btn_twitter_OFF.png", graphics::Color::white());
    twitterLoginButton_->addTarget(this, &LRVEmailLoginViewController::tapTwitterLoginButton,
                                   ui::ControlEventTouchUpInside);
    // The networks' names lie over their buttons, right of their marks, and let touches
    // through.
    facebookLoginLabel_ = label({54, 316, 101, 44}, graphics::Font::boldSystemFont(15));
    // Both names start 34 points into their button (54 - 20 and 199 - 165) and end at its right
    // edge. A button that is moved must take its label along.
    twitterLoginLabel_ = label({199, 316, 101, 44}, graphics::Font::boldSystemFont(15));
    for (const auto& name : {facebookLoginLabel_, twitterLoginLabel_}) {
        name->setTextColor(graphics::Color::white());
        name->setUserInteractionEnabled(false);
    }
    unregistedLabel_ = label({20, 372, 280, 40}, graphics::Font::systemFont(12), 2);

    // The order counts: the network names come after their buttons and so lie on top of them. The
    // list type is spelled out because the pointers are of different types and must be converted
    // to a common one.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             descriptionLabel_, registedLabel_, emailAddressTextField_, passwordTextField_,
             loginButton_, forgetPasswordButton_, selectAccountLabel_, facebookLoginButton_,
             twitterLoginButton_, facebookLoginLabel_, twitterLoginLabel_, unregistedLabel_})
        scrollView_->addSubview(view);
}

void LRVEmailLoginViewController::viewDidLoad() {
    LRVSNSViewController::viewDidLoad();
    localize();
    initializeButtons();
    // A fixed height, not one taken from the frames, whose last label ends at 372 + 40 = 412.
    // Where the visible area is lower than 504, the form can be scrolled.
    scrollView_->setContentSize({320, 504});
    emailAddressTextField_->setDelegate(self<LRVEmailLoginViewController>());
    passwordTextField_->setDelegate(self<LRVEmailLoginViewController>());
    // The ID field starts out empty, so it gets the placeholder's size; from here on the text
    // field callbacks keep the size in step. The password field keeps one size throughout.
    emailAddressTextField_->setFont(graphics::Font::systemFont(kEmptyIDFontSize));
    // The login and network buttons use the flow without testing it, so it must exist before the
    // first tap.
    signInFlow_ = std::make_shared<SignInFlow>(ports_, self<LRVEmailLoginViewController>());
}

void LRVEmailLoginViewController::viewWillAppear(bool animated) {
    LRVSNSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void LRVEmailLoginViewController::viewDidLayoutSubviews() {
    LRVSNSViewController::viewDidLayoutSubviews();
    ui::Rect bounds = view()->bounds();
    double top = topBarsHeight();
    // With a view of 568 and bars of 64 this leaves 504, exactly the content height, so there is
    // nothing to scroll.
    scrollView_->setFrame({0, top, bounds.width(), bounds.height() - top});
}

void LRVEmailLoginViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                  const ui::SegueSender& sender) {
    LRVSNSViewController::prepareForSegue(segue, sender);
    // Passed on whatever the segue's identifier is, the one to the forgotten password included;
    // telling them apart is left to the callee.
    prepareCelebrityTransition(*segue);
}

bool LRVEmailLoginViewController::back() {
    ports_.log->stamp(UsageEvent::LoginBackTapped, Json());
    return LRVSNSViewController::back();
}

void LRVEmailLoginViewController::tapFacebookLoginButton(const std::shared_ptr<ui::Button>&) {
    signInFlow_->logInWith(OutsideNetwork::Facebook);
}

void LRVEmailLoginViewController::tapTwitterLoginButton(const std::shared_ptr<ui::Button>&) {
    signInFlow_->logInWith(OutsideNetwork::Twitter);
}

void LRVEmailLoginViewController::tapLoginButton(const std::shared_ptr<ui::Button>&) {
    // Puts the keyboard away and lowers the form first, so that the flow's alerts appear over the
    // form at rest.
    tapHandler();
    view()->endEditing(true);
    // The texts go out as typed; an empty field is not caught here.
    signInFlow_->logIn(emailAddressTextField_->text(), passwordTextField_->text());
}

void LRVEmailLoginViewController::showAlert(const std::string& message) {
    showAlertWithMessage(message);
}

void LRVEmailLoginViewController::showFollowSuggestions() {
    performSegueWithIdentifier("CelebrityTransition", {});
}

void LRVEmailLoginViewController::tapForgetPasswordButton(const std::shared_ptr<ui::Button>&) {
    ports_.log->stamp(UsageEvent::LoginForgotPasswordTapped, Json());
    // Blocks the whole view for half a second, so that a second tap cannot start the transition
    // again while the first is under way.
    view()->setUserInteractionEnabled(false);
    std::weak_ptr<LRVEmailLoginViewController> weak = self<LRVEmailLoginViewController>();
    // Touches come back by time alone, whatever became of the transition. The weak pointer keeps
    // the timer from holding on to a screen that has been closed.
    foundation::dispatch::after(0.5, [weak] {
        if (auto screen = weak.lock())
            screen->allInterfaceEnabledIsOn();
    });
    // From system version 7 the keyboard is dropped before the transition starts. Older systems
    // put tapHandler off for half a second, so there it runs after the transition has begun.
    if (LRVUtilities::floatSystemVersion() >= 7.0f) {
        emailAddressTextField_->resignFirstResponder();
        passwordTextField_->resignFirstResponder();
    } else {
        foundation::dispatch::after(0.5, [weak] {
            if (auto screen = weak.lock())
                screen->tapHandler();
        });
    }
    performSegueWithIdentifier("ForgetPasswordTransition", {});
}

void LRVEmailLoginViewController::tapHandler() {
    // Either field may be the one being edited, so both are told to give up the keyboard.
    emailAddressTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
    // A form that was never lifted keeps the scroll position the user gave it.
    if (!liftedForKeyboard_)
        return;
    liftedForKeyboard_ = false;
    scrollView_->setContentOffset({0, 0}, true);
    // Together with the two lines above, this reverses what textFieldDidBeginEditing did; a change
    // to one needs its match in the other.
    scrollView_->setScrollEnabled(true);
}

void LRVEmailLoginViewController::initializeButtons() {
    // Keeps two controls from being pressed at once, for example Facebook and Twitter, which would
    // start two logins.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             facebookLoginButton_, twitterLoginButton_, emailAddressTextField_, passwordTextField_,
             loginButton_, forgetPasswordButton_})
        view->setExclusiveTouch(true);
}

void LRVEmailLoginViewController::localize() {
    setTitle(localizedString("MAIL_LOGIN_TITLE"));
    descriptionLabel_->setText(localizedString("SNS_LOGIN_TOP_DESCRIPTION"));
    registedLabel_->setText(localizedString("SNS_LOGIN_REGIST_SNS"));
    selectAccountLabel_->setText(localizedString("SNS_LOGIN_SELECT_ACCOUNT_LABEL"));
    facebookLoginLabel_->setText(localizedString("SNS_LOGIN_FACEBOOK_BUTTON"));
    twitterLoginLabel_->setText(localizedString("SNS_LOGIN_TWITTER_BUTTON"));
    unregistedLabel_->setText(localizedString("SNS_LOGIN_UNREGIST_SNS"));
    emailAddressTextField_->setPlaceholder(localizedString("MAIL_LOGIN_MAILADDRESS_PLACEHOLDER"));
    passwordTextField_->setPlaceholder(localizedString("MAIL_LOGIN_PASSWORD_PLACEHOLDER"));
    loginButton_->setTitle(localizedString("MAIL_LOGIN_LOGIN_BUTTON"), ui::ControlStateNormal);
    forgetPasswordButton_->setTitle(localizedString("MAIL_LOGIN_FORGET_PASSWORD_BUTTON"),
                                    ui::ControlStateNormal);
}

void LRVEmailLoginViewController::allInterfaceEnabledIsOn() {
    // Ends the block that tapForgetPasswordButton sets.
    view()->setUserInteractionEnabled(true);
}

bool LRVEmailLoginViewController::textFieldShouldClear(ui::TextField& textField) {
    // The field still holds its text at this point. Returning true lets it be emptied, so the size
    // for the empty state is set ahead.
    if (&textField == emailAddressTextField_.get())
        textField.setFont(graphics::Font::systemFont(kEmptyIDFontSize));
    return true;
}

bool LRVEmailLoginViewController::textField(ui::TextField& textField,
                                            foundation::Range shouldChangeCharactersInRange,
                                            const std::string& replacementString) {
    if (&textField == emailAddressTextField_.get()) {
        // The callback comes before the change, so the coming text has to be worked out. The range
        // counts UTF-16 units and not the bytes of a std::string, hence the helper.
        std::string next = foundation::utf16::replacing(
            textField.text(), shouldChangeCharactersInRange, replacementString);
        // Deleting the only character gives an empty text and size 10; typing the first one gives
        // size 14.
        textField.setFont(
            graphics::Font::systemFont(next.empty() ? kEmptyIDFontSize : kIDFontSize));
    }
    return true;
}

bool LRVEmailLoginViewController::textFieldShouldReturn(ui::TextField& textField) {
    if (&textField == emailAddressTextField_.get()) {
        // The ID field's Next key only moves on to the password; nothing is sent yet.
        passwordTextField_->becomeFirstResponder();
    } else if (&textField == passwordTextField_.get()) {
        passwordTextField_->resignFirstResponder();
        // The Go key takes the same path as a tap on the button, so both lower the form and log in
        // alike.
        tapLoginButton(loginButton_);
    }
    return true;
}

void LRVEmailLoginViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    // Up to make room for the keys; a desktop's take none, and the form stays where the
    // pointer aims.
    if (ui::Keyboard::shared().coversScreen()) {
        // Leaves the edited field 10 points below the top of the visible area: an offset of 88 -
        // 10 = 78 for the ID and 136 - 10 = 126 for the password.
        scrollView_->setContentOffset({0, textField.frame().y() - 10}, true);
        // While lifted, the form must not be dragged so that the field slides away; tapHandler
        // allows scrolling again.
        scrollView_->setScrollEnabled(false);
        liftedForKeyboard_ = true;
    }
    // Added whether or not the form was lifted, and removed again when editing ends.
    addEditingTapRecognizer();
}

void LRVEmailLoginViewController::textFieldDidEndEditing(ui::TextField&) {
    // The form is deliberately not lowered here: going from the ID to the password also ends
    // editing in one field, and the form has to stay up for the next.
    removeEditingTapRecognizer();
}
