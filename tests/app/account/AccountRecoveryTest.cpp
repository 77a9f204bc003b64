// The account-recovery scene: the entry screen, the message to the support team and giving
// up the account on this device, over the application's own root scenes.

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "app/account/LRVAccountRecoveryDeleteAccountViewController.h"
#include "app/account/LRVAccountRecoveryMailViewController.h"
#include "app/account/LRVAccountRecoveryViewController.h"
#include "app/account/LRVInquiryDetailsViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/ShellApplicationFixture.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/Screenshots.h"

namespace {

using Scene = LRVRootScenesManager::SceneType;
using foundation::localizedString;
using Text = std::optional<std::string>;

// Runs the recovery scene inside the launched application. SetUp makes account 1001 a member and
// switches the root scene; the tests then tap through the entry screen by label and judge the
// outcome by the top of the navigation stack, the presented controller, the current alert and the
// scene shown. The helpers read the window's root controller on every call, so they belong to the
// time the recovery scene is up.
class AccountRecoveryTest : public shelltest::ApplicationFixture {
  protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        launch();
        accounttest::becomeMember(1001);
        // What the launch and the new member ask the service (the incentive repair among
        // them, whose failure here is a crash-log line) is answered now, not in the middle
        // of a test; the overlay a failed answer shows goes with it.
        ASSERT_TRUE(runUntilQuiet());
        ui::ProgressOverlay::dismiss();
        advance(1);
        LRVRootScenesManager::switchSceneWithSceneType(Scene::LRVRootSceneTypeAccountRecovery, 0,
                                                       false, nullptr);
        advance(1);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use
        // recovery() while another scene is the root.
        ASSERT_EQ(shownScene(), Scene::LRVRootSceneTypeAccountRecovery);
    }
    void TearDown() override {
        ui::ProgressOverlay::dismiss();
        // The tests write these two keys into the shared configuration; null takes the place of
        // their values before the next test starts.
        foundation::Config::shared().set("mail.canSend", nullptr);
        foundation::Config::shared().set("messages.canSend", nullptr);
        advance(5);
        ApplicationFixture::TearDown();
    }
    // Null when the root is not a navigation controller. top() and presented() dereference the
    // result unchecked, so call them only while the recovery scene is shown, not after the change
    // to the camera.
    std::shared_ptr<ui::NavigationController> recovery() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(window()->rootViewController());
    }
    std::shared_ptr<ui::ViewController> top() const { return recovery()->topViewController(); }
    std::shared_ptr<ui::ViewController> presented() const {
        return recovery()->presentedViewController();
    }
    // Gives an empty string both without an alert and for an alert without a message, so a match
    // with a non-empty text also shows that an alert is up.
    static std::string alertMessage() {
        auto alert = KVTCustomAlertView::currentAlertView();
        return alert && alert->message() ? *alert->message() : std::string();
    }
    // The clock moves on only after a successful press, which gives the alert time to close and
    // its action time to run.
    bool press(const std::string& title) {
        if (!uikittest::pressAlertButton(title))
            return false;
        advance(1);
        return true;
    }
    // Has to start from the entry screen, where the button with this label is. The result is null
    // when the tap led to some other screen, so callers assert it before use.
    std::shared_ptr<LRVAccountRecoveryMailViewController> openMailStep() {
        EXPECT_TRUE(tapOn(localizedString("ACCOUNT_RECOVERY_INDEX_MAIL_BUTTON")));
        advance(1);
        return std::dynamic_pointer_cast<LRVAccountRecoveryMailViewController>(top());
    }
    // The same contract as openMailStep(): start at the entry screen and check the result for
    // null.
    std::shared_ptr<LRVAccountRecoveryDeleteAccountViewController> openDeleteStep() {
        EXPECT_TRUE(tapOn(localizedString("ACCOUNT_RECOVERY_INDEX_DELETE_BUTTON")));
        advance(1);
        return std::dynamic_pointer_cast<LRVAccountRecoveryDeleteAccountViewController>(top());
    }
};

TEST_F(AccountRecoveryTest, TheEntryScreenExplainsAndOffersTwoWays) {
    auto entry = std::dynamic_pointer_cast<LRVAccountRecoveryViewController>(top());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title(), Text(localizedString("ACCOUNT_RECOVERY_INDEX_TITLE")));
    EXPECT_EQ(entry->informationLabel()->text(),
              Text(localizedString("ACCOUNT_RECOVERY_INDEX_INFORMATION")));
    // Pending layout is settled first, so the captured picture shows final frames.
    window()->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window(), 2),
                                               "account/account_recovery.png"));
    auto mail = openMailStep();
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->title(), Text(localizedString("ACCOUNT_RECOVERY_SENDMAIL_TITLE")));
    // openDeleteStep() looks for a button of the entry screen, so the mail step has to leave the
    // stack first.
    recovery()->popViewControllerAnimated(false);
    advance(1);
    auto remove = openDeleteStep();
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->title(), Text(localizedString("ACCOUNT_RECOVERY_DELETE_ACCOUNT_TITLE")));
}

// Every row makes a full round: open the mail step, open the composer, hand the step a result,
// check where the user ends up, return to the entry. Cancelled or saved closes the composer and
// stays on the step, sent goes back to the entry with an alert, and failed keeps the composer up
// under an alert.
TEST_F(AccountRecoveryTest, TheComposersResultsLeadBackOrStay) {
    struct Case {
        const char* name;
        bool mail;
        // Held as an int because the two composers have separate result enums; `mail` decides
        // which one it is cast back to.
        int result;
        bool backAtEntry;
        bool composerStays;
    } cases[] = {
        {"mail cancelled", true, int(ui::MailComposeResult::Cancelled), false, false},
        {"mail saved", true, int(ui::MailComposeResult::Saved), false, false},
        {"mail sent", true, int(ui::MailComposeResult::Sent), true, false},
        {"mail failed", true, int(ui::MailComposeResult::Failed), false, true},
        {"message cancelled", false, int(ui::MessageComposeResult::Cancelled), false, false},
        {"message sent", false, int(ui::MessageComposeResult::Sent), true, false},
        {"message failed", false, int(ui::MessageComposeResult::Failed), false, true},
    };
    const std::string body = LRVAccountRecoveryMailViewController::recoveryMailBody();
    ASSERT_EQ(body, localizedString("ACCOUNT_RECOVERY_MAIL_BODY") + "\n\n\n" +
                        LRVAccountManager::currentAccount().recoveryMailBodyInfo().value_or(""));
    const std::vector<std::string> support{LRVInquiryDetailsViewController::supportMailAddress()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This key picks the composer: true leads to the mail composer, false makes the step fall
        // back to the message composer with the same recipients and body.
        foundation::Config::shared().set("mail.canSend", c.mail);
        auto step = openMailStep();
        ASSERT_TRUE(step);
        ASSERT_TRUE(tapOn(localizedString("ACCOUNT_RECOVERY_SENDMAIL_BUTTON")));
        advance(1);
        // Kept beyond the result, so that a failed row can check that the very same composer is
        // still presented.
        auto composer = presented();
        if (c.mail) {
            auto mail = std::dynamic_pointer_cast<ui::MailComposeViewController>(composer);
            ASSERT_TRUE(mail);
            EXPECT_EQ(mail->message().toRecipients, support);
            EXPECT_EQ(mail->message().subject,
                      Text(localizedString("ACCOUNT_RECOVERY_MAIL_SUBJECT")));
            EXPECT_EQ(mail->message().body, body);
            // The step is the composer's delegate, so calling it directly stands for the user
            // finishing the composer.
            step->mailComposeController(*mail, ui::MailComposeResult(c.result), std::nullopt);
        } else {
            auto message = std::dynamic_pointer_cast<ui::MessageComposeViewController>(composer);
            ASSERT_TRUE(message);
            EXPECT_EQ(message->recipients(), support);
            EXPECT_EQ(message->body(), body);
            step->messageComposeViewController(*message, ui::MessageComposeResult(c.result));
        }
        advance(2);
        if (c.composerStays) {
            EXPECT_EQ(presented(), composer);
            EXPECT_EQ(alertMessage(), localizedString("ALERT_BODY_MAIL_FAILED"));
            // After a failure both the alert and the composer are still up. They are cleared here
            // because the next row has to reach the entry screen's button.
            KVTCustomAlertView::currentAlertView()->dismiss();
            recovery()->dismissViewControllerAnimated(false);
            advance(1);
        } else {
            EXPECT_EQ(presented(), nullptr);
        }
        if (c.backAtEntry) {
            EXPECT_TRUE(std::dynamic_pointer_cast<LRVAccountRecoveryViewController>(top()));
            // Compared with a literal instead of a looked-up string, so a change of this wording
            // has to be made here as well.
            EXPECT_EQ(alertMessage(), "Your message was sent.");
            if (auto alert = KVTCustomAlertView::currentAlertView())
                alert->dismiss();
        } else
            EXPECT_EQ(top(), step);
        // Brings the rows that stayed on the mail step back to the entry; after a sent row the
        // entry is already on top.
        recovery()->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

// With both ways of sending switched off, the button leads to an alert alone: nothing is presented
// and the mail step stays on top.
TEST_F(AccountRecoveryTest, WithoutAnyComposerAnAlert) {
    foundation::Config::shared().set("mail.canSend", false);
    foundation::Config::shared().set("messages.canSend", false);
    auto step = openMailStep();
    ASSERT_TRUE(tapOn(localizedString("ACCOUNT_RECOVERY_SENDMAIL_BUTTON")));
    advance(1);
    EXPECT_EQ(alertMessage(), localizedString("ALERT_BODY_CAN_NOT_MAIL"));
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(top(), step);
}

// Goes through the confirmation twice on the same step, first cancelled and then accepted, which
// also shows that cancelling leaves the button usable.
TEST_F(AccountRecoveryTest, DeletingEndsInTheCameraWithADeviceOnlyAccount) {
    auto step = openDeleteStep();
    ASSERT_TRUE(step);
    // Cancelled: nothing changes.
    ASSERT_TRUE(tapOn(localizedString("ACCOUNT_RECOVERY_DELETE_ACCOUNT_BUTTON")));
    EXPECT_EQ(alertMessage(), localizedString("ACCOUNT_RECOVERY_ALERT_INFO1"));
    ASSERT_TRUE(press(localizedString("ACCOUNT_RECOVERY_ALERT_CANCEL")));
    EXPECT_FALSE(LRVAccountManager::currentAccount().isROMUser());
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeAccountRecovery);

    ASSERT_TRUE(tapOn(localizedString("ACCOUNT_RECOVERY_DELETE_ACCOUNT_BUTTON")));
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    // The accepting button is the last one in the alert, so a change in the order of the buttons
    // breaks this test.
    alert->pressButton(alert->buttons().back());
    advance(1);
    EXPECT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    // The step's view no longer takes touches once the account has been given up, so the button
    // cannot be tapped again while the camera scene is awaited.
    EXPECT_FALSE(step->view()->isUserInteractionEnabled());
    ASSERT_TRUE(runUntil([] { return shownScene() == Scene::LRVRootSceneTypeCamera; }));
}

// Makes the switch to a device-only account fail in storage and checks that the step recovers: one
// log line, an error overlay, and a screen that takes touches again.
TEST_F(AccountRecoveryTest, AFailedLocalSwitchIsLoggedAndMayBeTriedAgain) {
    auto step = openDeleteStep();
    ASSERT_TRUE(step);
    // A plain file in place of the keychain folder makes the writes below it fail. The folder has
    // to go first, since a file cannot be created over a directory; the temporary stream closes at
    // the end of its statement.
    std::filesystem::remove_all(keychainDir());
    std::ofstream(keychainDir()) << "not a folder";
    // The launch may already have logged lines, so only those from this index on are counted.
    const std::size_t before = crashLines().size();
    ASSERT_TRUE(tapOn(localizedString("ACCOUNT_RECOVERY_DELETE_ACCOUNT_BUTTON")));
    ASSERT_TRUE(press(localizedString("ACCOUNT_RECOVERY_ALERT_OK")));
    // The failure is logged once, after the lines of the keychain writes that failed.
    const auto lines = crashLines();
    ASSERT_GT(lines.size(), before);
    long failures = 0;
    for (std::size_t i = before; i < lines.size(); ++i) {
        // Adds 1 for a line that holds the text and 0 otherwise, so the keychain's own failure
        // lines do not count.
        failures += lines[i].find(
                        "$ UserAccountDeletedFailedException : The User Account is not "
                        "deleted.") != std::string::npos;
    }
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(step->view()->isUserInteractionEnabled());
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    EXPECT_EQ(*ui::ProgressOverlay::sharedView()->status(),
              localizedString("ACCOUNT_RECOVERY_ALERT_DELETE_FAILED"));
    advance(5);
    // Time passes before this check, so a late change of scene after the failure would show up
    // here.
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeAccountRecovery);
    EXPECT_EQ(top(), step);
}

}  // namespace
