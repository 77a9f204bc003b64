/*
 * Runs the screen that asks for a password mail. loadView builds the controls and viewDidLoad then
 * gives them text, touch rules and fonts, so the setup methods count on controls that already
 * exist. Send takes the address through two local checks, covers the screen with the progress
 * overlay and hands the request to MailLinkDataManager. An answer ends in an alert whose button
 * pops the screen, while a failed request shows its error in the overlay and leaves the screen up.
 */
#include "app/account/LRVForgetPasswordViewController.h"

#include "app/account/MailLinkDataManager.h"
#include "app/account/SettingMailBaseViewController.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using foundation::localizedString;

// An alert without title whose one button runs `then`, on the black mask.
void alert(const std::string& message, KVTCustomAlertView::Handler then) {
    auto view = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    view->addCancelButtonWithTitle(localizedString("ALERT_BUTTON_OK"), std::move(then));
    view->showWithMaskType(1);
}

}  // namespace

LRVForgetPasswordViewController::LRVForgetPasswordViewController() = default;

LRVForgetPasswordViewController::~LRVForgetPasswordViewController() = default;

// The frames are in content_ coordinates and fit its height of 340: the field spans 104 to 144,
// send 160 to 204, cancel 212 to 248 and the last label 264 to 304.
void LRVForgetPasswordViewController::loadView() {
    auto root = makeRootView(graphics::Color::rgb255(240, 240, 240));
    // Placed below the bars once laid out.
    content_ = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 340});
    root->addSubview(content_);

    descriptionLabel1_ = std::make_shared<ui::Label>(ui::Rect{20, 12, 280, 84});
    descriptionLabel1_->setNumberOfLines(4);
    descriptionLabel1_->setTextAlignment(graphics::TextAlignment::Center);
    mailTextField_ = std::make_shared<ui::TextField>(ui::Rect{20, 104, 280, 40});
    mailTextField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    mailTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    mailTextField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    mailTextField_->setAutocorrectionType(ui::TextAutocorrectionType::No);
    mailTextField_->setAccessibilityLabel(std::string("E-mail address"));

    sendBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    sendBtn_->setFrame({20, 160, 280, 44});
    // The left 40 and right 36 points keep their shape and the part between them stretches; on
    // this button of 280 points that middle is 280 - 40 - 36 = 204 points wide.
    sendBtn_->setBackgroundImage(
        graphics::Image::named("c_welcome_btn_lirvane_ON.png")
            .resizableImage({0, 40, 0, 36}, graphics::ResizingMode::Stretch),
        ui::ControlStateNormal);
    sendBtn_->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    sendBtn_->addTarget(this, &LRVForgetPasswordViewController::tapSendButton,
                        ui::ControlEventTouchUpInside);
    cancelBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cancelBtn_->setFrame({20, 212, 280, 36});
    cancelBtn_->addTarget(this, &LRVForgetPasswordViewController::tapCancelButton,
                          ui::ControlEventTouchUpInside);
    descriptionLabel2_ = std::make_shared<ui::Label>(ui::Rect{20, 264, 280, 40});
    descriptionLabel2_->setNumberOfLines(0);
    descriptionLabel2_->setTextAlignment(graphics::TextAlignment::Center);

    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             descriptionLabel1_, mailTextField_, sendBtn_, cancelBtn_, descriptionLabel2_})
        content_->addSubview(view);
}

void LRVForgetPasswordViewController::viewDidLoad() {
    LRVSNSViewController::viewDidLoad();
    // The text must be in place before setFontAndTextColor, whose sizeToFit measures the second
    // description with its final text and font.
    localize();
    initializeButtons();
    setFontAndTextColor();
}

void LRVForgetPasswordViewController::viewDidLayoutSubviews() {
    LRVSNSViewController::viewDidLayoutSubviews();
    content_->setFrame({0, topBarsHeight(), view()->bounds().width(), 340});
}

// Both checks run before the overlay appears, so a rejected address costs no request and leaves
// the form usable. The empty case comes first to get its own message instead of the one for a
// malformed address.
void LRVForgetPasswordViewController::tapSendButton(const std::shared_ptr<ui::Button>&) {
    // Sent as typed: an address with spaces around it fails the check and is never sent.
    std::string address = mailTextField_->text();
    if (address.empty()) {
        showAlertWithMessage(localizedString("MAIL_ADDRESS_INPUT_ALERT"));
        return;
    }
    if (!SettingMailBaseViewController::validateEmail(address)) {
        showAlertWithMessage(localizedString("MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"));
        return;
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    // A late answer, after the user left, still shows its alert; OK then pops nothing.
    std::weak_ptr<LRVForgetPasswordViewController> weak = self<LRVForgetPasswordViewController>();
    MailLinkDataManager::setupPasswordWithEmailAddress(
        address,
        [weak](const Json& answer) {
            ui::ProgressOverlay::dismiss();
            // The flag decides only the text of the alert; OK leaves the screen in both cases, so
            // after a refusal the user opens it again to retry.
            bool sent = foundation::json::boolFromValue(foundation::json::get(answer, "result"));
            alert(localizedString(sent ? "MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_SUCCESS"
                                       : "MAIL_SEND_CONFIRM_MAIL_ERROR"),
                  [weak](KVTCustomAlertView&) {
                      // The pointer is locked when OK is tapped, not when the answer arrives,
                      // because the screen can go away while the alert is still up.
                      auto screen = weak.lock();
                      if (!screen)
                          return;
                      if (auto navigation = screen->navigationController())
                          navigation->popViewControllerAnimated(true);
                  });
        },
        [](const foundation::Error& error) {
            // The error text takes the place of the progress display and no pop follows, so the
            // typed address stays for another attempt.
            ui::ProgressOverlay::showErrorWithStatus(
                ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
        });
}

void LRVForgetPasswordViewController::tapCancelButton(const std::shared_ptr<ui::Button>&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void LRVForgetPasswordViewController::tapHandler() {
    mailTextField_->resignFirstResponder();
}

// Exclusive touch keeps one of these controls from receiving a touch while another is held, so two
// fingers cannot fire send and cancel at once.
void LRVForgetPasswordViewController::initializeButtons() {
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{mailTextField_, sendBtn_, cancelBtn_})
        view->setExclusiveTouch(true);
}

void LRVForgetPasswordViewController::localize() {
    setTitle(localizedString("MAIL_FORGET_PASSWORD_TITLE"));
    setTextFieldToLeftAlign(*mailTextField_);
    SettingMailBaseViewController::localizeForgottenPasswordPage(
        *mailTextField_, *descriptionLabel1_, *descriptionLabel2_, *sendBtn_, *cancelBtn_);
    mailTextField_->setDelegate(self<LRVForgetPasswordViewController>());
}

void LRVForgetPasswordViewController::setTextFieldToLeftAlign(ui::TextField& textField) {
    SettingMailBaseViewController::setTextFieldToLeftAlign(textField);
}

void LRVForgetPasswordViewController::setFontAndTextColor() {
    mailTextField_->setFont(graphics::Font::systemFont(14));
    for (const auto& label : {descriptionLabel1_, descriptionLabel2_}) {
        label->setFont(graphics::Font::boldSystemFont(15));
        label->setTextColor(SettingMailBaseViewController::commentColor());
    }
    for (const auto& button : {sendBtn_, cancelBtn_})
        button->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    cancelBtn_->setTitleColor(SettingMailBaseViewController::commentColor(),
                              ui::ControlStateNormal);
    // The second description keeps its vertical centre and is centred across the view.
    double centreY = descriptionLabel2_->center().y;
    // The centre is read before sizeToFit changes the height. The frame starts at 264 and is 40
    // high, so the centre is 284, and a text that fits into 18 points then runs from 275 to 293.
    // content_ starts at x 0 and takes the view's width, so half that width is its own middle too.
    descriptionLabel2_->sizeToFit();
    descriptionLabel2_->setCenter({view()->bounds().width() / 2, centreY});
}

// Return only ends editing; it does not send the address.
bool LRVForgetPasswordViewController::textFieldShouldReturn(ui::TextField&) {
    tapHandler();
    return true;
}

// Paired with textFieldDidEndEditing, so the tap recognizer is there only while the field is being
// edited.
void LRVForgetPasswordViewController::textFieldDidBeginEditing(ui::TextField&) {
    addEditingTapRecognizer();
}

void LRVForgetPasswordViewController::textFieldDidEndEditing(ui::TextField&) {
    removeEditingTapRecognizer();
}
