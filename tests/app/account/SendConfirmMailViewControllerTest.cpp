/*
 * Drives the screen shown after a confirmation mail was sent, on a navigation stack, with stored
 * settings telling it who opened it. A test sets the model-change flag or the tracker first, opens
 * the screen, then sends the application to the background and back to act out the member's trip
 * to the mail application. What is checked is the recorded stamps, the waiting state and the
 * screen the return ends on.
 */
#include "app/account/SendConfirmMailViewController.h"

#include <gtest/gtest.h>

#include "MailScreensTestSupport.h"
#include "app/account/SettingMailRegisterViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace {

using foundation::localizedString;
using Sent = SendConfirmMailViewController;

class SendConfirmMailViewControllerTest : public mailscreens::MailFixture {
  protected:
    // The registration's flow: the registration (3), then this screen (4).
    std::shared_ptr<Sent> open() {
        auto screen = make<Sent>(Sent::kStoryboardIdentifier);
        openSettingsStack({make<SettingMailRegisterViewController>(
                               SettingMailRegisterViewController::kStoryboardIdentifier),
                           screen});
        return screen;
    }
    // Background followed by foreground is the signal the waiting screen reacts to. The advance
    // lets the resulting navigation settle before the caller looks at the top screen.
    void backFromTheMailApplication() {
        auto& application = ui::Application::sharedApplication();
        application.enterBackground();
        application.enterForeground();
        advance(1);
    }
};

TEST_F(SendConfirmMailViewControllerTest, TheOpenerDecidesTheStampAndTheWayBack) {
    struct Case {
        bool modelChange;
        const char* tracker;
        const char* stamp;
        const char* after;
    };
    // The model-change flag outranks the tracker: with it, both trackers give 230040 and end on
    // help, while without it the tracker picks 5220 or 5140. A null stamp, as for fromAuth, means
    // that none of the three codes may appear.
    const Case cases[] = {
        {false, "fromRegisterMail", "5220", "account"},
        {false, "fromChangeMail", "5140", "account"},
        {false, "fromAuth", nullptr, "account"},
        {true, "fromRegisterMail", "230040", "help"},
        {true, "fromChangeMail", "230040", "help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tracker) + (c.modelChange ? " after a model change" : ""));
        // Stamps pile up in a shared recorder, so it is emptied to make the counts below belong to
        // this case alone. The flag and the tracker are stored before open(), because the stamp is
        // already expected once the screen is up.
        kits::KitRecorder::shared().clear();
        setFromModelChange(c.modelChange);
        setTracker(c.tracker);
        auto screen = open();
        ASSERT_NE(screen, nullptr);
        // The null test has to come before the std::string is built, since building one from a
        // null pointer is undefined. For fromChangeMail the expected counts are 0, 1 and 0.
        for (const char* code : {"5220", "5140", "230040"})
            EXPECT_EQ(stampsOf(code).size(), c.stamp && std::string(c.stamp) == code ? 1u : 0u)
                << code;
        EXPECT_TRUE(screen->isWaiting());
        backFromTheMailApplication();
        EXPECT_FALSE(screen->isWaiting());
        EXPECT_EQ(topTitle(), c.after);
        EXPECT_EQ(stampsOf("230050").size(), c.modelChange ? 1u : 0u);
    }
}

TEST_F(SendConfirmMailViewControllerTest, ShowsTheStepsWithoutABackControl) {
    auto screen = open();
    EXPECT_EQ(screen->title(),
              std::optional(localizedString("MAIL_SEND_CONFIRM_MAIL_COMPLETE_TITLE")));
    EXPECT_EQ(screen->descriptionLabel1()->text(),
              std::optional(localizedString("MAIL_CONFIRM_MAIL_DESCRIPTION1") + "\n\n" +
                            localizedString("MAIL_CONFIRM_MAIL_DESCRIPTION2") + "\n\n" +
                            localizedString("MAIL_CONFIRM_MAIL_DESCRIPTION3") + "\n\n" +
                            localizedString("MAIL_CONFIRM_MAIL_DESCRIPTION4")));
    // The left item exists but its custom view is hidden, which is why the tap on Back below finds
    // nothing.
    auto left = screen->navigationItem()->leftBarButtonItem();
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->customView()->isHidden());
    EXPECT_FALSE(tapOn("Back"));
}

TEST_F(SendConfirmMailViewControllerTest, OnlyTheFirstReturnCountsAndNotAfterLeaving) {
    setFromModelChange(true);
    auto screen = open();
    backFromTheMailApplication();
    // The second return finds the screen no longer waiting, so the stamp count stays at 1 and the
    // stack keeps its depth.
    backFromTheMailApplication();
    EXPECT_EQ(stampsOf("230050").size(), 1u);
    EXPECT_EQ(topTitle(), "help");
    EXPECT_EQ(navigation->viewControllers().size(), 6u);

    // Left before the member comes back: the return is not its concern any more.
    screen = open();
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_FALSE(screen->isWaiting());
    backFromTheMailApplication();
    // The recorder was not cleared, so this single stamp is the one from the first half of the
    // test.
    EXPECT_EQ(stampsOf("230050").size(), 1u);
    EXPECT_EQ(topTitle(), localizedString("MAIL_REGISTER_TITLE"));
}

TEST_F(SendConfirmMailViewControllerTest, OnAShortStackTheReturnGoesBackOneScreen) {
    setFromModelChange(false);
    // Right after the model change's screen, where the account settings are not below.
    auto screen = make<Sent>(Sent::kStoryboardIdentifier);
    // With root, the model change and this screen there are just three controllers, so the return
    // falls back to going down one level.
    navigation = std::make_shared<ui::NavigationController>(mailscreens::titledScreen("root"));
    window->setRootViewController(navigation);
    navigation->pushViewController(mailscreens::titledScreen("model change"), false);
    navigation->pushViewController(screen, false);
    advance(1);
    backFromTheMailApplication();
    EXPECT_EQ(topTitle(), "model change");
}

}  // namespace
