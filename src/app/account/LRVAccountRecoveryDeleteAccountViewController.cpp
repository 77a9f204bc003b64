/*
 * Lets the user give up the account on this device, in three steps: a tap on the button asks for
 * confirmation, the confirmed alert runs deleteAccount, and a successful reset leads to the camera
 * scene after a short delay. A failed reset is logged and reported, and the screen stays usable
 * for another try. The label and button come from the helpers of LRVAccountRecoveryViewController.
 */
#include "app/account/LRVAccountRecoveryDeleteAccountViewController.h"

#include "app/account/LRVAccountRecoveryViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/RootSceneNavigation.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/kits/CrashReporter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/View.h"

void LRVAccountRecoveryDeleteAccountViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    setTitle(foundation::localizedString("ACCOUNT_RECOVERY_DELETE_ACCOUNT_TITLE"));
    auto label = LRVAccountRecoveryViewController::addInformationLabel(
        *this, foundation::localizedString("ACCOUNT_RECOVERY_DELETE_ACCOUNT_INFORMATION"));
    informationLabel_ = label;
    // The button keeps this handler and the screen's view keeps the button, so a strong reference
    // would form a cycle that holds the screen in memory.
    std::weak_ptr<LRVAccountRecoveryDeleteAccountViewController> weak =
        self<LRVAccountRecoveryDeleteAccountViewController>();
    // The button starts 30 points below the label, whose height already fits its text: a label at
    // y 88 with height 54 puts it at 172.
    deleteAccountButton_ = LRVAccountRecoveryViewController::addButton(
        *this, foundation::localizedString("ACCOUNT_RECOVERY_DELETE_ACCOUNT_BUTTON"),
        label->frame().y() + label->frame().height() + 30, [weak] {
            if (auto screen = weak.lock())
                screen->tapDeleteAccountButton(screen->deleteAccountButton());
        });
}

void LRVAccountRecoveryDeleteAccountViewController::tapDeleteAccountButton(
    const std::shared_ptr<ui::Button>&) {
    // The tap changes nothing yet. Only the OK handler goes on to deleteAccount; the cancel button
    // has no handler.
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("ACCOUNT_RECOVERY_ALERT_INFO1"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACCOUNT_RECOVERY_ALERT_CANCEL"),
                                    nullptr);
    std::weak_ptr<LRVAccountRecoveryDeleteAccountViewController> weak =
        self<LRVAccountRecoveryDeleteAccountViewController>();
    alert->addButtonWithTitle(foundation::localizedString("ACCOUNT_RECOVERY_ALERT_OK"),
                              [weak](KVTCustomAlertView&) {
                                  if (auto screen = weak.lock())
                                      screen->deleteAccount();
                              });
    alert->showWithMaskType(1);
}

void LRVAccountRecoveryDeleteAccountViewController::deleteAccount() {
    // Touches are off during the reset so that a second tap can't start another one. The failure
    // path turns them on again; the success path leaves them off until the scene is switched.
    view()->setUserInteractionEnabled(false);
    if (!LRVAccountManager::setLevelToROMForced()) {
        kits::CrashReporter::shared().log(foundation::format(
            "%s line %d $ UserAccountDeletedFailedException : The User Account is not deleted.",
            __func__, __LINE__));
        // The scene stays; the user may try again.
        view()->setUserInteractionEnabled(true);
        ui::ProgressOverlay::showErrorWithStatus(
            foundation::localizedString("ACCOUNT_RECOVERY_ALERT_DELETE_FAILED"));
        return;
    }
    ui::ProgressOverlay::showSuccessWithStatus(
        foundation::localizedString("ACCOUNT_RECOVERY_ALERT_FINISH_DELETE"));
    // The delay leaves the success message on view for half a second. The closure captures
    // nothing, so the switch takes place even if this screen is gone by then.
    foundation::dispatch::after(kSceneSwitchDelay, [] {
        RootSceneNavigation::switchSceneWithSceneType(RootSceneNavigation::LRVRootSceneTypeCamera,
                                                      0, true, nullptr);
    });
}
