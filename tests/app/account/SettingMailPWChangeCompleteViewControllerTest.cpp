// The confirmed password change and the screen telling that it was done.

#include "app/account/SettingMailPWChangeCompleteViewController.h"

#include <gtest/gtest.h>

#include "MailScreensTestSupport.h"
#include "app/account/SettingMailAddressChangerViewController.h"
#include "app/account/SettingMailChangerViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace {

using foundation::localizedString;
using Changer = SettingMailAddressChangerViewController;
using Complete = SettingMailPWChangeCompleteViewController;

// The canned answer and the look-up of recorded requests both go by this path, so a test sees the
// very request it has answered.
constexpr const char* kEditPassword = "/verifyEmails/editYourPassword/v1";

// Works through the visible controls as far as it can: openChanger() builds the screens,
// changeTo() types and confirms. The service's answer has to be set with answer() before the
// confirming tap, because that tap sends the request.
class SettingMailPWChangeCompleteViewControllerTest : public mailscreens::MailFixture {
  protected:
    // The settings flow up to the password changer: the mail menu (3), the
    // identification (4) and the changer (5).
    std::shared_ptr<Changer> openChanger() {
        auto menu = make<SettingMailChangerViewController>("SettingMailChanger");
        auto check = make<SettingMailCheckViewController>("SettingMailCheck");
        auto changer = make<Changer>(Changer::kStoryboardIdentifier);
        // The screens are put on the stack directly, so none of them hands the address on to the
        // next. Each gets it here, and the first test finds it again as the username in the
        // request.
        for (const auto& screen :
             std::initializer_list<std::shared_ptr<SettingMailBaseViewController>>{menu, check,
                                                                                   changer})
            screen->setMailAddress("alice@example.com");
        // Set before the screen goes on the stack, so that it comes up with the two password
        // fields the tests fill in.
        changer->setAddressDispFlg(false);
        openSettingsStack({menu, check, changer});
        return changer;
    }
    // Types both passwords and confirms the change in the alert.
    void changeTo(const std::string& password) {
        // A failed ASSERT leaves only this helper, not the calling test. The test then goes on and
        // stops at its own wait for the completion screen.
        ASSERT_TRUE(typeInto("New password", password));
        ASSERT_TRUE(typeInto("New password again", password));
        // Done typing: the keyboard goes and the screen comes back down.
        ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
        advance(1);
        // The screen's button and the alert's button carry the same text. This tap is therefore
        // limited to the top screen, and the second one goes through tapAlertButton().
        ASSERT_TRUE(tapOn(*navigation->topViewController(),
                          localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_BUTTON")));
        advance(1);
        ASSERT_EQ(alertMessage(),
                  localizedString("MAIL_ADDRESS_CHANGE_PASSWORD_CHANGE_CONFIRM_MSG"));
        ASSERT_TRUE(tapAlertButton(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_BUTTON")));
    }
};

TEST_F(SettingMailPWChangeCompleteViewControllerTest, AConfirmedChangeSendsTheNewPasswordAndTells) {
    answer(kEditPassword, {{"status", 1}, {"result", true}});
    auto changer = openChanger();
    changeTo("abc12345");
    // The completion screen comes only after the service has answered, so the test waits for the
    // type of the top screen instead of a fixed time.
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<Complete>(navigation->topViewController()) != nullptr;
    }));
    auto sent = accounts->requestsTo(kEditPassword);
    ASSERT_EQ(sent.size(), 1u);
    // The form carries the credentials as one enciphered field, `verify`. Deciphering it with the
    // emergency token gives the JSON text whose username and password are compared.
    Json verify = Json::parse(
        accounttest::decipher(*sent[0].formValue("verify"), accounttest::kEmergencyToken));
    // The address, not the public ID, names the member.
    EXPECT_EQ(verify["username"], "alice@example.com");
    EXPECT_EQ(verify["password"], "abc12345");
    // The password reaches no stamp.
    for (const auto& stamp : uikittest::stamps())
        EXPECT_EQ(stamp.attributes.dump().find("abc12345"), std::string::npos) << stamp.name;

    auto complete = std::dynamic_pointer_cast<Complete>(navigation->topViewController());
    advance(1);
    EXPECT_EQ(stampsOf("5190").size(), 1u);
    EXPECT_EQ(complete->title(),
              std::optional<std::string>(localizedString("MAIL_PASSWORD_COMPLETE_TITLE")));
    EXPECT_EQ(complete->descriptionLabel1()->text(),
              std::optional<std::string>(localizedString("MAIL_PASSWORD_COMPLETE_DESCRIPTION1")));
    // The bar offers no way back.
    auto left = complete->navigationItem()->leftBarButtonItem();
    // The left item exists and holds a view that is hidden. Checking for a missing item would not
    // do, so both pointers are asserted before the view is asked.
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left->customView(), nullptr);
    EXPECT_TRUE(left->customView()->isHidden());
    EXPECT_FALSE(tapOn("Back"));
    // Done: back to the account settings.
    ASSERT_TRUE(tapOn(*complete, localizedString("ALERT_BUTTON_OK")));
    advance(1);
    EXPECT_EQ(topTitle(), "account");
}

// Runs three bad answers on one changer. A false result and a missing one count alike and raise an
// alert, while a failed status shows its message in the overlay: "err.004" becomes message 4. In
// each case the changer stays on top with the typed password still in its field.
TEST_F(SettingMailPWChangeCompleteViewControllerTest, ARefusedOrFailedChangeKeepsTheChanger) {
    struct Case {
        const char* name;
        Json answer;
        std::string alert;
        std::string overlay;
    };
    const Case cases[] = {
        {"refused", {{"status", 1}, {"result", false}}, ErrorManager::getErrorMessage(1), "hidden"},
        {"without result", {{"status", 1}}, ErrorManager::getErrorMessage(1), "hidden"},
        {"failed",
         {{"status", 0}, {"error", {{"code", "err.004"}}}},
         "",
         "error: " + ErrorManager::getErrorMessage(4)},
    };
    auto changer = openChanger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(kEditPassword, c.answer);
        // Filled and confirmed by direct calls, without the keyboard, since only the handling of
        // the answer matters here.
        changer->passwordTextField()->setText(std::string("abc12345"));
        changer->repeatTextField()->setText(std::string("abc12345"));
        changer->tapComplete(changer->completeButton());
        advance(1);
        ASSERT_TRUE(tapAlertButton(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_BUTTON")));
        ASSERT_TRUE(waitFor([&] {
            return ui::ProgressOverlay::isVisible() || KVTCustomAlertView::currentAlertView();
        }));
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(overlayState(), c.overlay);
        EXPECT_EQ(navigation->topViewController(), changer);
        EXPECT_EQ(changer->passwordTextField()->text(), "abc12345");
        // Alert and overlay must both be gone before the next round, or its wait would end at once
        // on what this round left behind.
        closeAlert();
        ui::ProgressOverlay::dismiss();
        advance(5);
    }
}

// The stack holds just the root (0) and this screen (1), so there are no account settings to
// return to. Leaving must then go back by one screen, to the root.
TEST_F(SettingMailPWChangeCompleteViewControllerTest, OnAShortStackDoneGoesBackOneScreen) {
    auto complete = make<Complete>(Complete::kStoryboardIdentifier);
    navigation = std::make_shared<ui::NavigationController>(mailscreens::titledScreen("root"));
    window->setRootViewController(navigation);
    navigation->pushViewController(complete, false);
    advance(1);
    complete->tapBackBtn();
    advance(1);
    EXPECT_EQ(topTitle(), "root");
}

}  // namespace
