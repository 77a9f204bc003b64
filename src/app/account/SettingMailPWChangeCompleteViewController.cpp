/*
 * Builds the closing page of a password change: one text, one button and a close button in the
 * bar. loadView creates the views, viewDidLoad fills them and sets the button under the fitted
 * label, and viewWillAppear prepares the bar at each appearance. Both buttons end in tapBackBtn,
 * which goes back to the account screen.
 */
#include "app/account/SettingMailPWChangeCompleteViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"

SettingMailPWChangeCompleteViewController::SettingMailPWChangeCompleteViewController(
    AccountPorts ports)
    : SettingMailBaseViewController(std::move(ports)) {}

SettingMailPWChangeCompleteViewController::~SettingMailPWChangeCompleteViewController() = default;

void SettingMailPWChangeCompleteViewController::loadView() {
    auto root = makeMailRootView();
    descriptionLabel1_ = makeCommentLabel({20, 84, 280, 60}, 15);
    doneButton_ = makeActionButton({20, 168, 280, 44});
    doneButton_->addTarget(this, &SettingMailPWChangeCompleteViewController::tapBackBtn,
                           ui::ControlEventTouchUpInside);
    root->addSubview(descriptionLabel1_);
    root->addSubview(doneButton_);
}

void SettingMailPWChangeCompleteViewController::viewDidLoad() {
    SettingMailBaseViewController::viewDidLoad();
    setTitle(foundation::localizedString("MAIL_PASSWORD_COMPLETE_TITLE"));
    descriptionLabel1_->setText(foundation::localizedString("MAIL_PASSWORD_COMPLETE_DESCRIPTION1"));
    descriptionLabel1_->sizeToFit();
    doneButton_->setTitle(foundation::localizedString("ALERT_BUTTON_OK"), ui::ControlStateNormal);
    doneButton_->setExclusiveTouch(true);
    // The button can be placed only after sizeToFit, since its position depends on the label's
    // fitted height: fitted to 36, the label ends at 84 + 36 = 120 and the button starts at 144.
    ui::Rect frame = doneButton_->frame();
    doneButton_->setFrame(
        {frame.x(), descriptionLabel1_->frame().maxY() + 24, frame.width(), frame.height()});
}

void SettingMailPWChangeCompleteViewController::viewWillAppear(bool animated) {
    SettingMailBaseViewController::viewWillAppear(animated);
    std::weak_ptr<SettingMailPWChangeCompleteViewController> weak =
        self<SettingMailPWChangeCompleteViewController>();
    // The callback holds the screen weakly, so the close button does not keep it alive and a tap
    // after its end does nothing.
    setCloseButton([weak] {
        if (auto screen = weak.lock())
            screen->tapBackBtn();
    });
    // An overlay still up from an earlier step would cover the page, so it is taken down here.
    ui::ProgressOverlay::dismiss();
    ports().log->stamp(UsageEvent::PasswordEditCompleted, Json());
    hideBackControl();
}

void SettingMailPWChangeCompleteViewController::tapBackBtn() {
    popBackToAccountScreen(kAccountIndex);
}
