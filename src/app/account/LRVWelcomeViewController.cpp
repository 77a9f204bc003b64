/*
 * Lays out the card in code, fills it with texts and passes what the user does to a SignInFlow or
 * to a segue. The flow decides about sign-up and sign-in and answers through the Screen methods:
 * ask for a nickname, show an alert, open the follow suggestions, or refresh the network buttons.
 * loadView makes the controls that nearly all other methods use, and viewDidLoad then adds texts,
 * delegates and the flow, so neither the setters nor the tap methods work before the view is
 * loaded. The nickname field also puts a tap recognizer on the screen while it is being edited.
 */
#include "app/account/LRVWelcomeViewController.h"

#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/NetworkSessions.h"
#include "app/support/UIDevice+LRVUtilities.h"
#include "app/uikit/GuidancePopupView.h"
#include "app/uikit/UIButton+BgImageResizable.h"
#include "app/uikit/UIViewController+antiDoubleTap.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

using foundation::localizedString;

graphics::Color rgb(int red, int green, int blue) {
    return graphics::Color::rgb255(red, green, blue);
}

// Found by its title, as a person sees it.
std::shared_ptr<ui::Button> signUpButton(const ui::Rect& frame) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    return button;
}

void setBackground(ui::Button& button, const char* on, const char* off, bool isOn) {
    button.setBackgroundImage(graphics::Image::named(isOn ? on : off), ui::ControlStateNormal);
}

}  // namespace

LRVWelcomeViewController::LRVWelcomeViewController(AccountPorts ports) : ports_(std::move(ports)) {}

LRVWelcomeViewController::~LRVWelcomeViewController() = default;

// --- The screen ---

void LRVWelcomeViewController::loadView() {
    auto root = makeRootView(std::nullopt);

    // The dimmed screen behind the card closes the flow.
    bgButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Covers the whole root, and the flexible width and height keep it covering when the root
    // changes size.
    bgButton_->setFrame(root->bounds());
    bgButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                   ui::ViewAutoresizingFlexibleHeight);
    bgButton_->setBackgroundColor(graphics::Color(0, 0, 0, 0.55));
    bgButton_->setAccessibilityLabel(std::string("Close"));
    bgButton_->addTarget(this, &LRVWelcomeViewController::tapBgButton,
                         ui::ControlEventTouchUpInside);
    // Added before the card so that it lies underneath: a tap on the card's empty parts stays with
    // the card and does not close the flow.
    root->addSubview(bgButton_);

    mainView_ = std::make_shared<ui::View>(ui::Rect{10, 86, 300, 396});
    // Flexible margins above and below share out a change of height, so the card stays centred
    // after the placement at the end of this method.
    mainView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin |
                                   ui::ViewAutoresizingFlexibleBottomMargin);
    mainView_->setBackgroundColor(graphics::Color::white());
    mainView_->layer().setCornerRadius(8);
    // Without clipping, a subview reaching into a corner would show past the rounding.
    mainView_->setClipsToBounds(true);
    root->addSubview(mainView_);

    descriptionLabel_ = std::make_shared<ui::Label>(ui::Rect{20, 16, 260, 58});
    descriptionLabel_->setNumberOfLines(3);
    descriptionLabel_->setTextAlignment(graphics::TextAlignment::Center);
    descriptionLabel_->setFont(graphics::Font::boldSystemFont(15));
    descriptionLabel_->setTextColor(rgb(58, 58, 64));
    mainView_->addSubview(descriptionLabel_);

    nicknameTextField_ = std::make_shared<ui::TextField>(ui::Rect{20, 84, 260, 40});
    nicknameTextField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    nicknameTextField_->setFont(graphics::Font::systemFont(15));
    nicknameTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    nicknameTextField_->setAccessibilityLabel(std::string("Nickname"));
    mainView_->addSubview(nicknameTextField_);

    lirvaneBtn_ = signUpButton({20, 134, 260, 44});
    lirvaneBtn_->addTarget(this, &LRVWelcomeViewController::tapLirvaneLoginButton,
                           ui::ControlEventTouchUpInside);
    mainView_->addSubview(lirvaneBtn_);
    facebookBtn_ = signUpButton({20, 196, 260, 44});
    facebookBtn_->addTarget(this, &LRVWelcomeViewController::tapFacebookSignup,
                            ui::ControlEventTouchUpInside);
    mainView_->addSubview(facebookBtn_);
    twitterBtn_ = signUpButton({20, 248, 260, 44});
    // Clear of the networks' marks on the left and the tick on the right.
    for (const auto& social : {facebookBtn_, twitterBtn_})
        social->setContentEdgeInsets({0, 34, 0, 30});
    twitterBtn_->addTarget(this, &LRVWelcomeViewController::tapTwitterSignup,
                           ui::ControlEventTouchUpInside);
    mainView_->addSubview(twitterBtn_);

    termOfUseLabel_ = std::make_shared<ui::LinkLabel>(ui::Rect{20, 300, 260, 36});
    termOfUseLabel_->setNumberOfLines(2);
    termOfUseLabel_->setTextAlignment(graphics::TextAlignment::Center);
    termOfUseLabel_->setFont(graphics::Font::systemFont(11));
    termOfUseLabel_->setUserInteractionEnabled(true);
    mainView_->addSubview(termOfUseLabel_);

    loginBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    loginBtn_->setFrame({20, 346, 260, 36});
    loginBtn_->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
    loginBtn_->setTitleColor(rgb(219, 87, 115), ui::ControlStateNormal);
    loginBtn_->addTarget(this, &LRVWelcomeViewController::tapMailLoginButton,
                         ui::ControlEventTouchUpInside);
    mainView_->addSubview(loginBtn_);

    // The card sits in the middle of whatever height the flow has.
    ui::Rect card = mainView_->frame();
    // Replaces the y of 86 given above. A root 568 high gives (568 - 396) / 2 = 86 again, while
    // one 480 high gives 42. A root lower than the card would give a negative y and cut it off
    // equally at top and bottom.
    mainView_->setFrame(
        {card.x(), (root->bounds().height() - card.height()) / 2, card.width(), card.height()});
}

void LRVWelcomeViewController::viewDidLoad() {
    LRVSNSViewController::viewDidLoad();
    // Runs before initTermOfUseLabel and initializeButtons but needs only the controls from
    // loadView. It is virtual, so a derived screen's texts are the ones set here.
    textLocalize();
    initTermOfUseLabel();
    initializeButtons();
    nicknameTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    // Return stays disabled while the field is empty, which matches textFieldShouldReturn: that
    // closes the keys only when there is text.
    nicknameTextField_->setEnablesReturnKeyAutomatically(true);
    nicknameTextField_->setDelegate(self<LRVWelcomeViewController>());
    // signInFlow_ is null until here, and the tap methods use it without a test. The card passes
    // itself in as the Screen that the flow talks back to.
    signInFlow_ = std::make_shared<SignInFlow>(ports_, self<LRVWelcomeViewController>());
}

void LRVWelcomeViewController::viewWillAppear(bool animated) {
    LRVSNSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        // The navigation controller's view and the card's own view must both be clear, or the
        // screen that asked for the flow would not show through the dimming.
        navigation->view()->setBackgroundColor(graphics::Color::clear());
        // Done at each appearance and not once, because the terms page shows the bar again when it
        // comes up.
        navigation->setNavigationBarHidden(true, animated);
    }
    view()->setBackgroundColor(graphics::Color::clear());
    // Read afresh here because a network session may have been opened or closed while another
    // screen was in front.
    reloadSNSButtons();
    setIsLirvaneButtonOn(true);
}

void LRVWelcomeViewController::viewDidAppear(bool animated) {
    LRVSNSViewController::viewDidAppear(animated);
}

void LRVWelcomeViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                               const ui::SegueSender& sender) {
    LRVSNSViewController::prepareForSegue(segue, sender);
    // No identifier is tested here, so the segues to the login and the terms pass through this
    // call as well as the one to the follow suggestions.
    prepareCelebrityTransition(*segue);
}

// Here and in the two setters below, the flag and the picture change together; setting only the
// flag would leave the button showing the old state. The button must exist already, so these are
// for use after loadView.
void LRVWelcomeViewController::setIsLirvaneButtonOn(bool on) {
    isLirvaneButtonOn_ = on;
    setBackground(*lirvaneBtn_, "c_welcome_btn_lirvane_ON.png", "c_welcome_btn_lirvane_OFF.png",
                  on);
}

void LRVWelcomeViewController::setIsFacebookButtonOn(bool on) {
    isFacebookButtonOn_ = on;
    setBackground(*facebookBtn_, "c_welcome_btn_facebook_ON.png", "c_welcome_btn_facebook_OFF.png",
                  on);
}

void LRVWelcomeViewController::setIsTwitterButtonOn(bool on) {
    isTwitterButtonOn_ = on;
    setBackground(*twitterBtn_, "c_welcome_btn_twitter_ON.png", "c_welcome_btn_twitter_OFF.png",
                  on);
}

// --- The ways out ---

void LRVWelcomeViewController::tapMailLoginButton(const std::shared_ptr<ui::Button>&) {
    nicknameTextField_->resignFirstResponder();
    ports_.log->stamp(UsageEvent::WelcomeLoginTapped, Json());
    // Touches are off before the segue starts, so a quick second tap cannot open the login twice.
    view()->setUserInteractionEnabled(false);
    performSegueWithIdentifier("LoginTransition", {});
    std::weak_ptr<LRVWelcomeViewController> weak = self<LRVWelcomeViewController>();
    // Touches come back after a second, by when the login has had time to cover the card; without
    // this the card would be dead when the user returns to it. The weak reference lets the card go
    // away in the meantime, and then nothing happens.
    foundation::dispatch::after(1.0, [weak] {
        if (auto screen = weak.lock())
            screen->resumeUIEnabled();
    });
}

void LRVWelcomeViewController::tapBgButton(const std::shared_ptr<ui::Button>& sender) {
    nicknameTextField_->resignFirstResponder();
    // The sender may be null, so code can close the flow without a button. Unlike the login tap,
    // nothing here turns the touches on again, since the card is on its way out.
    if (sender)
        sender->setEnabled(false);
    view()->setUserInteractionEnabled(false);
    LRVRegistrationNavigationController::dismiss();
    signInFlow_->close();
}

// --- Sign-up and sign-in ---

void LRVWelcomeViewController::tapLirvaneLoginButton(const std::shared_ptr<ui::Button>&) {
    nicknameTextField_->resignFirstResponder();
    // The text goes on as typed, with no check here; a missing nickname comes back as a call to
    // askForNickname. Only this way of signing up passes the previous view type along.
    signInFlow_->signUp(nicknameTextField_->text(), previousViewType());
}

void LRVWelcomeViewController::tapTwitterSignup(const std::shared_ptr<ui::Button>&) {
    nicknameTextField_->resignFirstResponder();
    // The network sign-ups differ only in the value handed to the flow, so a change to one most
    // likely belongs in the other too.
    signInFlow_->signUpWith(OutsideNetwork::Twitter, nicknameTextField_->text());
}

void LRVWelcomeViewController::tapFacebookSignup(const std::shared_ptr<ui::Button>&) {
    nicknameTextField_->resignFirstResponder();
    signInFlow_->signUpWith(OutsideNetwork::Facebook, nicknameTextField_->text());
}

void LRVWelcomeViewController::askForNickname() {
    // The field takes the focus first, so the user can type at once while the popup, placed from
    // the field inside the card, says what is needed.
    nicknameTextField_->becomeFirstResponder();
    auto popup = std::make_shared<GuidancePopupView>(
        graphics::Image(), localizedString("WELCOME_NEW_SIGNUP_NO_NICK_ALERT"));
    popup->showFromView(nicknameTextField_, mainView_, 0);
}

void LRVWelcomeViewController::showAlert(const std::string& message) {
    showAlertWithMessage(message);
}

void LRVWelcomeViewController::showFollowSuggestions() {
    // The segue passes through prepareForSegue above, which prepares the next screen.
    performSegueWithIdentifier("CelebrityTransition", {});
}

void LRVWelcomeViewController::signInSettled() {
    // A sign-in attempt can change which sessions are open, so the buttons are read again from the
    // networks rather than set from the attempt's result.
    reloadSNSButtons();
}

// --- Look, texts and the keyboard ---

void LRVWelcomeViewController::tapHandler() {
    // Giving up the focus sets off the end-of-editing callbacks below, and those take the tap
    // recognizer off. The Return key comes through here too.
    nicknameTextField_->resignFirstResponder();
}

void LRVWelcomeViewController::resumeUIEnabled() {
    view()->setUserInteractionEnabled(true);
}

void LRVWelcomeViewController::initializeButtons() {
    // With exclusive touch, two buttons cannot be pressed at the same time, so two fingers cannot
    // start two sign-ups, or a sign-up and the closing of the flow.
    for (const auto& button : {facebookBtn_, twitterBtn_, lirvaneBtn_, loginBtn_, bgButton_})
        button->setExclusiveTouch(true);
    // The three sign-up titles shrink to fit their width instead of being cut off in longer
    // languages.
    for (const auto& button : {facebookBtn_, twitterBtn_, lirvaneBtn_})
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
}

std::string LRVWelcomeViewController::descriptionKeyForPreviousViewType(long previousViewType) {
    // Only the text depends on the type. For example, 7 gives the key ending in "_LIKE", while 4
    // has no case of its own and gets the general title. A new type therefore works without a
    // change here, just with the general words.
    switch (previousViewType) {
        case 3:
            return "WELCOME_NEW_SIGNUP_TITLE_ROM_FILTER";
        case 6:
            return "WELCOME_NEW_SIGNUP_TITLE_ROM_FOLLOW";
        case 7:
            return "WELCOME_NEW_SIGNUP_TITLE_ROM_LIKE";
        case 14:
            return "WELCOME_NEW_SIGNUP_TITLE_ROM_PROFILE";
        case 17:
            return "WELCOME_NEW_SIGNUP_TITLE_ROM_COMMENT";
        case 19:
            return "WELCOME_NEW_SIGNUP_TITLE_ROM_INCENTIVE_WALLPAPER";
        case 20:
            return "RIDD_SIGNUP_TITLE";
        default:
            return "WELCOME_NEW_SIGNUP_TITLE_LABEL";
    }
}

void LRVWelcomeViewController::textLocalize() {
    descriptionLabel_->setText(
        localizedString(descriptionKeyForPreviousViewType(previousViewType())));
    nicknameTextField_->setPlaceholder(localizedString("WELCOME_NEW_SIGNUP_NICK_PLACEHOLDER"));
    facebookBtn_->setTitle(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK"),
                           ui::ControlStateNormal);
    twitterBtn_->setTitle(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER"), ui::ControlStateNormal);
    lirvaneBtn_->setTitle(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE"), ui::ControlStateNormal);
    // The height is taken from the button, so a change to the 36 in loadView carries over, while
    // the width of 270 is written out below and does not follow the frame.
    ui::Rect frame = loginBtn_->frame();
    BgImageResizable::setTitle(
        *loginBtn_, localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW"),
        ui::ControlStateNormal, {0, 10, 0, 10}, frame.size, {270, frame.height()}, 1);
}

graphics::AttributedString LRVWelcomeViewController::termOfUseAttributedString() const {
    std::string text = localizedString("WELCOME_NEW_SIGNUP_USEOFTERM_LABEL");
    std::string terms = localizedString("WELCOME_NEW_SIGNUP_TERMS");
    // Systems before 6.0 keep the label's own colour. Both that and the font are read from the
    // label, so the label has to be set up before this is called.
    graphics::Color color = LRVUtilities::floatSystemVersion() >= 6.0f
                                ? rgb(143, 143, 148)
                                : termOfUseLabel_->textColor();
    graphics::AttributedString string(text, termOfUseLabel_->font(), color);
    // Searching for an empty text would succeed at 0 and make a link of no length, so an empty
    // translation counts as not found. When the sentence does not contain the terms' words
    // exactly, it is shown whole but without a link, so the two translations must agree.
    auto at = terms.empty() ? std::string::npos : text.find(terms);
    if (at != std::string::npos) {
        // The search counts bytes but the attributed string counts UTF-16 units. After two
        // Japanese characters of three bytes each, the byte offset 6 has to become 2, or the
        // underline and the link would sit on the wrong letters.
        graphics::TextRange range{graphics::AttributedString::utf16Offset(text, at),
                                  graphics::AttributedString::utf16Length(terms)};
        string.setUnderline(graphics::UnderlineStyle::Single, range);
        // The value is only a label for the link: linkLabelShouldFollowLink ignores it, so a
        // second link in this text would open the terms as well.
        string.setLink("termOfUse", range);
    }
    return string;
}

void LRVWelcomeViewController::initTermOfUseLabel() {
    termOfUseLabel_->setLinkColor(rgb(63, 63, 71));
    termOfUseLabel_->setAttributedText(termOfUseAttributedString());
    // Without the delegate, a tap on the link would not reach linkLabelShouldFollowLink and the
    // terms would not open.
    termOfUseLabel_->setDelegate(self<LRVWelcomeViewController>());
}

void LRVWelcomeViewController::reloadSNSButtons() {
    setIsFacebookButtonOn(ports_.networks->isOpen(OutsideNetwork::Facebook));
    setIsTwitterButtonOn(ports_.networks->isOpen(OutsideNetwork::Twitter));
}

void LRVWelcomeViewController::textFieldDidBeginEditing(ui::TextField&) {
    // While the keys are up, a tap elsewhere closes them. The recognizer lives only as long as the
    // editing, so each start here needs a removal at the end.
    addEditingTapRecognizer();
}

bool LRVWelcomeViewController::textFieldShouldEndEditing(ui::TextField&) {
    // An ordinary end of editing removes the recognizer here and once more in
    // textFieldDidEndEditing, so the removal has to bear being called twice.
    removeEditingTapRecognizer();
    return true;
}

// Editing also ends unasked, when the field leaves the window (the home tab's card loads, so
// its field begins editing, and then another tab is selected): the tap that closes the keys
// must not outlast the editing, or it takes every later tap on the card.
void LRVWelcomeViewController::textFieldDidEndEditing(ui::TextField&) {
    removeEditingTapRecognizer();
}

bool LRVWelcomeViewController::textFieldShouldReturn(ui::TextField& textField) {
    // Return only closes the keys; it does not start a sign-up. With an empty field it does
    // nothing and the keys stay up.
    if (textField.hasText())
        tapHandler();
    return true;
}

bool LRVWelcomeViewController::linkLabelShouldFollowLink(ui::LinkLabel&, const std::string&) {
    ports_.log->stamp(UsageEvent::WelcomeAgreeTapped, Json());
    performSegueWithIdentifier("TermOfUseTransition", {});
    // False keeps the label from following "termOfUse" as an address; the segue has already opened
    // the page.
    return false;
}
