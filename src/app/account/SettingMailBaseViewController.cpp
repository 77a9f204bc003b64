/*
 * Supplies what the mail and password screens share: the registration of their storyboard, the
 * input rules, common widgets, alerts and the way back on the navigation stack. registerStoryboard
 * ties identifiers to factories and segues, so it has to run before a screen is opened by its
 * identifier. The address helpers report to the member themselves through alertAndDismissOverlay,
 * whereas the password rules return a code and leave the message to the caller. The address stored
 * here is both what screens hand on and one of the texts a password may not equal.
 */
#include "app/account/SettingMailBaseViewController.h"

#include "app/account/MailLinkPasswordViewController.h"
#include "app/account/SendConfirmMailViewController.h"
#include "app/account/SettingMailAddressChangerViewController.h"
#include "app/account/SettingMailChangerViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/account/SettingMailPWChangeCompleteViewController.h"
#include "app/account/SettingMailPasswordForgetViewController.h"
#include "app/account/SettingMailRegisterViewController.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSString+validation.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace {

// Compared with std::string::size(), so the limit counts bytes.
constexpr std::size_t kMaximumAddressLength = 254;

// The whole text has to fit the pattern, not just a part of it. If make gives no regex the answer
// is false, and the null is not dereferenced.
bool matches(const char* pattern, const std::string& text) {
    auto regex = foundation::Regex::make(pattern);
    return regex && regex->matchesWhole(text);
}

// A page of the storyboard under its own identifier, made with `ports`.
template <class Page>
void registerMailPage(const AccountPorts& ports) {
    // The factory takes its own copy of the ports, because it runs later, when the caller's
    // reference may no longer be valid.
    BaseScreenSupport::registerSceneOnce(SettingMailBaseViewController::kStoryboardName,
                                         Page::kStoryboardIdentifier,
                                         [ports] { return std::make_shared<Page>(ports); });
}

}  // namespace

// Has two parts: the receivers are announced on each call, while the scenes and segues below the
// check are set up once. Later calls therefore do not replace the ports that the first one put
// into the factories.
void SettingMailBaseViewController::registerStoryboard(const AccountPorts& ports) {
    using Changer = SettingMailAddressChangerViewController;
    ScreenHandOver::accept(&SettingMailChangerViewController::receive);
    ScreenHandOver::accept(&SettingMailCheckViewController::receive);
    ScreenHandOver::accept(&Changer::receive);
    ScreenHandOver::accept(&MailLinkPasswordViewController::receive);
    // The identification scene stands for the whole set: once it is found, everything below is
    // skipped. Registering that scene by itself beforehand would leave the other pages and the
    // segues unregistered.
    if (ui::Storyboard::hasScene(kStoryboardName,
                                 SettingMailCheckViewController::kStoryboardIdentifier))
        return;
    SettingMailCheckViewController::registerScene(ports);
    registerMailPage<Changer>(ports);
    registerMailPage<SettingMailRegisterViewController>(ports);
    registerMailPage<SettingMailChangerViewController>(ports);
    registerMailPage<SettingMailPasswordForgetViewController>(ports);
    // The forgotten-password page gets a second entry, a navigation scene that refers to the
    // page's own identifier, so it can also be opened with a navigation stack of its own.
    BaseScreenSupport::registerNavigationScene(
        kStoryboardName, SettingMailPasswordForgetViewController::kNavigationIdentifier,
        SettingMailPasswordForgetViewController::kStoryboardIdentifier);
    registerMailPage<SettingMailPWChangeCompleteViewController>(ports);
    registerMailPage<SendConfirmMailViewController>(ports);
    registerMailPage<MailLinkPasswordViewController>(ports);

    const char* sent = SendConfirmMailViewController::kStoryboardIdentifier;
    // Segue names are plain strings that must match the ones the screens perform: whenSuccessAuth
    // asks for EmailChangeSegue, and a tapped menu row asks for SettingMailChecker. A change on
    // one side needs the same change on the other.
    BaseScreenSupport::registerPushSegues(kStoryboardName,
                                          SettingMailCheckViewController::kStoryboardIdentifier,
                                          {{"EmailChangeSegue", Changer::kStoryboardIdentifier}});
    BaseScreenSupport::registerPushSegues(kStoryboardName,
                                          SettingMailRegisterViewController::kStoryboardIdentifier,
                                          {{"SendConfirmMailSegue", sent}});
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, SettingMailChangerViewController::kStoryboardIdentifier,
        {{"SettingMailChecker", SettingMailCheckViewController::kStoryboardIdentifier}});
    // The changer has two ways out, one to the page about the sent confirmation mail and one to
    // the page that ends a password change.
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, Changer::kStoryboardIdentifier,
        {{"SendConfirmMailSegue", sent},
         {"CompleteMailPWSegue",
          SettingMailPWChangeCompleteViewController::kStoryboardIdentifier}});
}

SettingMailBaseViewController::SettingMailBaseViewController(AccountPorts ports)
    : ports_(std::move(ports)) {}

void SettingMailBaseViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
}

// A missing text is refused, and the length is tested first, so an overlong text does not reach
// validationOfEmail.
bool SettingMailBaseViewController::validateEmail(const std::optional<std::string>& text) {
    return text && text->size() <= kMaximumAddressLength && validation::validationOfEmail(*text);
}

// The tests run in a fixed order and the first one that fails decides the code. "abc" gives
// kPasswordBadLength; "abc-def" has 7 units, passes the length test and gives
// kPasswordBadCharacters because of the hyphen.
int SettingMailBaseViewController::validatePassword(const std::string& text) const {
    std::size_t length = foundation::utf16::length(text);
    // Both ends belong to the range: 6 and 20 pass, 5 and 21 do not.
    if (length < 6 || length > 20)
        return kPasswordBadLength;
    if (!matches("^[a-zA-Z0-9]+$", text))
        return kPasswordBadCharacters;
    // An exact comparison, in which upper and lower case differ; without a stored address it is
    // skipped.
    if (mailAddress_ && text == *mailAddress_)
        return kPasswordSameAsName;
    auto publicID = ports_.profile->publicID();
    if (publicID && !publicID->empty() && text == *publicID)
        return kPasswordSameAsName;
    return kPasswordValid;
}

// Adds one rule on top of validatePassword and passes that method's codes through unchanged, so
// callers handle the same four results for both.
int SettingMailBaseViewController::validatePasswordWhenRegister(const std::string& text) const {
    int code = validatePassword(text);
    if (code != kPasswordValid)
        return code;
    // The text is known to hold just letters and digits here, so ruling out all digits and all
    // letters leaves a mix. "123456" and "abcdef" are refused with the code for bad characters,
    // "abc123" passes.
    if (matches("^[0-9]+$", text) || matches("^[a-zA-Z]+$", text))
        return kPasswordBadCharacters;
    return kPasswordValid;
}

void SettingMailBaseViewController::setTextFieldToLeftAlign(ui::TextField& textField) {
    // The margin is an empty view 10 points wide in the place of the field's left view; the mode
    // Always keeps it there during editing too.
    textField.setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 10, 20}));
    textField.setLeftViewMode(ui::TextFieldViewMode::Always);
}

void SettingMailBaseViewController::localizeForgottenPasswordPage(ui::TextField& address,
                                                                  ui::Label& description1,
                                                                  ui::Label& description2,
                                                                  ui::Button& send,
                                                                  ui::Button& cancel) {
    using foundation::localizedString;
    address.setPlaceholder(localizedString("MAIL_ADDRESS_PLACEHOLDER"));
    address.setKeyboardType(ui::KeyboardType::EmailAddress);
    address.setReturnKeyType(ui::ReturnKeyType::Done);
    description1.setText(localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_DESCRIPTION1_TEXT"));
    description2.setText(localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_DESCRIPTION2_TEXT"));
    send.setTitle(localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_BTN_TEXT"),
                  ui::ControlStateNormal);
    cancel.setTitle(localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_CANCEL_BTN_TEXT"),
                    ui::ControlStateNormal);
}

void SettingMailBaseViewController::styleTextField(ui::TextField& textField) {
    setTextFieldToLeftAlign(textField);
    textField.setFont(graphics::Font::systemFont(14));
    textField.setBorderStyle(ui::TextBorderStyle::RoundedRect);
    // Names, addresses and passwords must stay as typed, so the keyboard may neither capitalize
    // nor correct them.
    textField.setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    textField.setAutocorrectionType(ui::TextAutocorrectionType::No);
}

// The move is relative to where the view stands, so calls have to come in pairs that cancel out:
// -40 and later 40 bring the view back, a second -40 would leave it 80 points up. Callers keep a
// flag for this.
void SettingMailBaseViewController::moveView(double by) {
    // A weak reference, so that a pending animation does not keep a closed screen alive. self
    // needs the screen to be owned by a shared_ptr already, which rules out a call from a
    // constructor.
    std::weak_ptr<SettingMailBaseViewController> weak = self<SettingMailBaseViewController>();
    ui::View::animateWithDuration(0.25, [weak, by] {
        if (auto screen = weak.lock()) {
            ui::Rect frame = screen->view()->frame();
            screen->view()->setFrame({frame.x(), frame.y() + by, frame.width(), frame.height()});
        }
    });
}

std::shared_ptr<ui::View> SettingMailBaseViewController::makeMailRootView() {
    // 320 by 568 is just the starting size, on which the subclasses base their fixed frames; the
    // mask lets the view stretch afterwards.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                              ui::ViewAutoresizingFlexibleHeight);
    // The root is installed before it is returned, so a loadView that calls this just has to add
    // its subviews.
    setView(root);
    return root;
}

std::shared_ptr<ui::Label> SettingMailBaseViewController::makeCommentLabel(const ui::Rect& frame,
                                                                           double size) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(graphics::Font::boldSystemFont(size));
    label->setTextColor(commentColor());
    label->setNumberOfLines(0);
    return label;
}

// The button comes without a title or a target; the calling screen sets both.
std::shared_ptr<ui::Button> SettingMailBaseViewController::makeActionButton(const ui::Rect& frame) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    // The insets keep 40 points at the left end and 36 at the right unstretched, so the image's
    // ends hold their shape at different button widths.
    button->setBackgroundImage(graphics::Image::named("c_welcome_btn_lirvane_ON.png")
                                   .resizableImage({0, 40, 0, 36}, graphics::ResizingMode::Stretch),
                               ui::ControlStateNormal);
    button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    return button;
}

// Lets an address typed with a Japanese keyboard pass as the ASCII one: "a＠b" becomes "a@b". The
// field is written back only when something was replaced, and the result is not validated here.
std::string SettingMailBaseViewController::correctAtSigns(ui::TextField& textField) {
    std::string text = textField.text();
    if (text.find("＠") != std::string::npos) {
        text = foundation::text::replacingAll(text, "＠", "@");
        textField.setText(text);
    }
    return text;
}

bool SettingMailBaseViewController::acceptsAddress(const std::string& address) {
    // Tested ahead of the general rule, so that an empty field gets a request for input and not
    // the message about an invalid address.
    if (address.empty()) {
        alertAndDismissOverlay(foundation::localizedString("MAIL_ADDRESS_INPUT_ALERT"));
        return false;
    }
    if (!validateEmail(address)) {
        alertAndDismissOverlay(foundation::localizedString("MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"));
        return false;
    }
    return true;
}

// Static and independent of a screen, so it can itself serve as the failure callback of a request
// and still works after the screen has closed.
void SettingMailBaseViewController::showFailureInOverlay(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

void SettingMailBaseViewController::alertAndDismissOverlay(const std::string& message) {
    BaseScreenSupport::showAlertWithMessage(message);
    ui::ProgressOverlay::dismiss();
}

void SettingMailBaseViewController::hideBackControl() {
    auto hidden = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // An item that is present but invisible takes the place of the default back button; with no
    // left item at all the navigation bar would show that button again.
    hidden->setHidden(true);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(hidden));
}

// With index 3 and five screens on the stack, the fourth one is the target, provided it is not a
// mail screen. With four screens the target would be the top itself, so the method goes back a
// single step. Outside a navigation controller nothing happens.
void SettingMailBaseViewController::popBackToAccountScreen(std::size_t index) {
    auto navigation = navigationController();
    if (!navigation)
        return;
    const auto& stack = navigation->viewControllers();
    // The size test comes first because it also guards the access to stack[index]; the cast below
    // relies on it in the same way.
    bool below = stack.size() > index + 1 && stack[index].get() != this;
    if (below && !std::dynamic_pointer_cast<SettingMailBaseViewController>(stack[index]))
        navigation->popToViewController(stack[index], true);
    else
        navigation->popViewControllerAnimated(true);
}

graphics::Color SettingMailBaseViewController::commentColor() {
    return graphics::Color::rgb255(143, 143, 148);
}
