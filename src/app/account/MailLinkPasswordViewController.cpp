/*
 * Builds the password form in code, checks what was typed and sends it with the mail's token.
 * `receive` has to come before the view loads, because the texts chosen then depend on the kind of
 * mail. `loadView` makes the views at provisional positions, and `viewDidLoad` fills in the texts,
 * measures them and stacks the column. A tap on the button or Return in the second field runs
 * `tapComplete`, whose final outcomes go through `finishWithMessage` to `close`.
 */
#include "app/account/MailLinkPasswordViewController.h"

#include "app/service/LRVAccountManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/View.h"

namespace {

using foundation::localizedString;

constexpr double kMargin = 20;
constexpr double kWidth = 280;
constexpr double kFieldHeight = 40;

// The y of 0 is provisional: `stack` moves the field to its place once the labels above it have
// been measured.
std::shared_ptr<ui::TextField> secretField(const char* accessibilityLabel) {
    auto field = std::make_shared<ui::TextField>(ui::Rect{kMargin, 0, kWidth, kFieldHeight});
    field->setAccessibilityLabel(std::string(accessibilityLabel));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setSecureTextEntry(true);
    return field;
}

// Places `view` at `y` in its column, as tall as it is; the y under it.
double stack(ui::View& view, double y) {
    const ui::Rect frame = view.frame();
    view.setFrame({frame.x(), y, frame.width(), frame.height()});
    return y + frame.height();
}

// A label fitted to its text at the column's width.
void fit(ui::Label& label) {
    // `sizeToFit` may narrow the label as well as set its height. Only the height is kept, and the
    // column's width is put back so that the labels stay aligned.
    label.setFrame({kMargin, 0, kWidth, 0});
    label.sizeToFit();
    const ui::Rect frame = label.frame();
    label.setFrame({kMargin, 0, kWidth, frame.height()});
}

}  // namespace

MailLinkPasswordViewController::MailLinkPasswordViewController(AccountPorts ports)
    : SettingMailBaseViewController(std::move(ports)) {}

MailLinkPasswordViewController::~MailLinkPasswordViewController() = default;

void MailLinkPasswordViewController::receive(const MailLinkHandOver& handOver) {
    // The comment text is chosen once, in `viewDidLoad`, while the title is chosen at each
    // appearance. A hand-over received after loading would change only the title.
    handOver_ = handOver;
}

void MailLinkPasswordViewController::loadView() {
    auto root = makeMailRootView();
    // The height of 300 is a starting value, replaced in `viewDidLoad` by the height of the
    // stacked column.
    formView_ = std::make_shared<ui::View>(ui::Rect{0, 64, 320, 300});
    commentLabel_ = makeCommentLabel({kMargin, 0, kWidth, 0}, 12);
    passwordTitleLabel_ = makeCommentLabel({kMargin, 0, kWidth, 0}, 15);
    passwordTextField_ = secretField("New password");
    repeatTextField_ = secretField("New password again");
    rulesLabel_ = makeCommentLabel({kMargin, 0, kWidth, 0}, 12);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             commentLabel_, passwordTitleLabel_, passwordTextField_, repeatTextField_, rulesLabel_})
        formView_->addSubview(view);
    completeButton_ = makeActionButton({kMargin, 0, kWidth, 44});
    completeButton_->addTarget(this, &MailLinkPasswordViewController::tapComplete,
                               ui::ControlEventTouchUpInside);
    root->addSubview(formView_);
    root->addSubview(completeButton_);
}

void MailLinkPasswordViewController::viewDidLoad() {
    SettingMailBaseViewController::viewDidLoad();
    // The texts must be set before `fit` runs below, since the labels' heights come from them.
    localized();
    for (const auto& field : {passwordTextField_, repeatTextField_}) {
        field->setExclusiveTouch(true);
        field->setDelegate(self<MailLinkPasswordViewController>());
        styleTextField(*field);
    }
    passwordTextField_->setReturnKeyType(ui::ReturnKeyType::Next);
    repeatTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    formView_->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    for (const auto& label : {commentLabel_, passwordTitleLabel_, rulesLabel_})
        fit(*label);
    // Each step places a view and adds the gap below it. With labels 30, 18 and 30 high and fields
    // of 40, the views land at 14, 58, 82, 130 and 178. The form then ends at 178 + 30 + 14 = 222,
    // and the button goes to 64 + 222 + 20 = 306.
    double y = stack(*commentLabel_, 14) + 14;
    y = stack(*passwordTitleLabel_, y) + 6;
    y = stack(*passwordTextField_, y) + 8;
    y = stack(*repeatTextField_, y) + 8;
    y = stack(*rulesLabel_, y) + 14;
    const ui::Rect form = formView_->frame();
    formView_->setFrame({form.x(), form.y(), form.width(), y});
    stack(*completeButton_, form.y() + y + 20);
}

void MailLinkPasswordViewController::viewWillAppear(bool animated) {
    setTitle(
        localizedString(handOver_.reset ? "MAIL_LINK_RESET_TITLE" : "MAIL_LINK_CONFIRM_TITLE"));
    SettingMailBaseViewController::viewWillAppear(animated);
    // Set after the base class has run, so that this close button replaces any left item set
    // there.
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightCloseBarButtonItemWithTarget(
        self<MailLinkPasswordViewController>(), &MailLinkPasswordViewController::close));
}

void MailLinkPasswordViewController::localized() {
    commentLabel_->setText(
        localizedString(handOver_.reset ? "MAIL_LINK_RESET_COMMENT" : "MAIL_LINK_CONFIRM_COMMENT"));
    passwordTitleLabel_->setText(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_LABEL"));
    passwordTextField_->setPlaceholder(
        localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_PLACEHOLDER"));
    repeatTextField_->setPlaceholder(localizedString("MAIL_ADDRESS_CHANGER_REPEAT_PLACEHOLDER"));
    rulesLabel_->setText(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_DESCRIPTION1"));
    completeButton_->setTitle(localizedString("MAIL_LINK_PASSWORD_BUTTON"), ui::ControlStateNormal);
}

void MailLinkPasswordViewController::tapComplete() {
    for (const auto& field : {passwordTextField_, repeatTextField_})
        field->resignFirstResponder();
    const std::string password = passwordTextField_->text();
    // The checks run from the emptiest input to the finest fault, and the first to fail shows its
    // alert and returns. Nothing is sent until all have passed.
    if (password.empty()) {
        alertAndDismissOverlay(localizedString("MAIL_PASSWORD_INPUT_ALERT"));
        return;
    }
    // A bad length has a message of its own. Every other code than `kPasswordValid` shares the
    // general one, so a new code needs no branch here unless it needs its own text.
    const int code = validatePasswordWhenRegister(password);
    if (code == kPasswordBadLength) {
        alertAndDismissOverlay(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_PLACEHOLDER"));
        return;
    }
    if (code != kPasswordValid) {
        alertAndDismissOverlay(localizedString("MAIL_PASSWORD_ALERT"));
        return;
    }
    if (repeatTextField_->text() != password) {
        alertAndDismissOverlay(localizedString("MAIL_PASSWORD_CONFIRM_ALERT"));
        return;
    }
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<MailLinkPasswordViewController> weak = self<MailLinkPasswordViewController>();
    // Makes a callback for one message. The `auto&&...` lets it stand in for callbacks with
    // different arguments. `key` is kept as a bare pointer until the answer comes, so pass a
    // string literal.
    auto finish = [weak](const char* key) {
        return [weak, key](auto&&...) {
            // The overlay comes down before the screen is looked up, so it goes away even if the
            // screen has gone in the meantime.
            ui::ProgressOverlay::dismiss();
            if (auto screen = weak.lock())
                screen->finishWithMessage(localizedString(key));
        };
    };
    // Success and an expired link end in an alert whose OK closes the screen. An invalid password
    // or an error only shows a message, so the screen stays open and the member can try again with
    // the same token.
    LRVAccountManager::setSNSAccountPassword(
        password, handOver_.mailToken, finish("MAIL_LINK_PASSWORD_DONE"),
        [] {
            ui::ProgressOverlay::showErrorWithStatus(localizedString("MAIL_LINK_PASSWORD_INVALID"));
        },
        // A shop's mail has no place here: its link opens the shop's own screen.
        finish("MAIL_LINK_EXPIRED"), finish("MAIL_LINK_EXPIRED"),
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

void MailLinkPasswordViewController::finishWithMessage(const std::string& message) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    // The alert's button holds the screen weakly, so a waiting alert doesn't keep it alive and OK
    // does nothing once it has gone.
    std::weak_ptr<MailLinkPasswordViewController> weak = self<MailLinkPasswordViewController>();
    alert->addCancelButtonWithTitle(localizedString("ALERT_BUTTON_OK"),
                                    [weak](KVTCustomAlertView&) {
                                        if (auto screen = weak.lock())
                                            screen->close();
                                    });
    alert->showWithMaskType(1);
}

void MailLinkPasswordViewController::close() {
    for (const auto& field : {passwordTextField_, repeatTextField_})
        field->resignFirstResponder();
    // The screen normally sits in a navigation controller, and that controller is what was
    // presented, so its presenter is asked to dismiss it. Without one, the screen's own presenter
    // is used; with no presenter, nothing happens.
    auto navigation = navigationController();
    auto presenter =
        navigation ? navigation->presentingViewController() : presentingViewController();
    if (presenter)
        presenter->dismissViewControllerAnimated(true, nullptr);
}

bool MailLinkPasswordViewController::textFieldShouldReturn(ui::TextField& textField) {
    // Fields are told apart by address. Return in the first moves on to the second, and Return in
    // the second acts as the button does.
    if (&textField == passwordTextField_.get())
        repeatTextField_->becomeFirstResponder();
    else
        tapComplete();
    return true;
}
