// What the browser's tab of Facebook's dialog says and does after its choice was made, or after
// the program's sign-in ended: a second press of the choice (a double click) says the sign-in is
// done and signs nobody in again; a choice made in the tab of a sign-in the program gave up is
// said to have come after its end, and signs nobody in.

#include <string>

#include <gtest/gtest.h>

#include "NetworkSignInJourneyFixture.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"

namespace {

using foundation::localizedString;

class FacebookDialogTabJourneyTest : public localservicetest::NetworkSignInJourneyFixture {
  protected:
    // The browser's tab of the dialog the program opened last: its page, and a press of the
    // button `choice` on it (what the dialog answers).
    struct Tab {
        localservicetest::Answer page;
        localservicetest::PageForm form;
    };
    Tab openTab(const std::string& choice) {
        EXPECT_TRUE(waitFor([&] { return !browserAsked.empty(); }));
        const std::string base = world->service->baseURL();
        localservicetest::Client browser(world->service->port());
        Tab tab;
        tab.page = browser.get(browserAsked.back().substr(base.size()));
        EXPECT_EQ(tab.page.status, 200) << tab.page.body;
        tab.form = localservicetest::formWithButton(tab.page.body, choice);
        EXPECT_FALSE(tab.form.action.empty()) << tab.page.body;
        return tab;
    }
    localservicetest::Answer press(const Tab& tab) {
        localservicetest::Client browser(world->service->port());
        return browser.post(tab.form.action, tab.form.fields,
                            {{"Origin", world->service->baseURL()}});
    }
    std::int64_t facebookSessions() {
        return db()
            .integer("SELECT COUNT(*) FROM network_sessions WHERE network = 'facebook'")
            .value_or(-1);
    }
};

TEST_F(FacebookDialogTabJourneyTest, ADoubleClickSignsInOnceAndTheSecondPressSaysItIsDone) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    const Tab tab = openTab("Continue as a new Facebook member");
    const auto first = press(tab);
    const auto second = press(tab);
    ASSERT_EQ(first.status, 303) << first.body;
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.location, "") << "no second answer for the program";
    EXPECT_NE(second.body.find("Signed in"), std::string::npos) << second.body;
    EXPECT_NE(second.body.find("Go back to Lirvane"), std::string::npos) << second.body;

    EXPECT_TRUE(
        ui::Application::sharedApplication().openURLFromOutside(first.location, std::nullopt));
    ASSERT_NO_FATAL_FAILURE(confirmFacebookAccount());
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("facebook");
    EXPECT_EQ(facebookSessions(), 1);
    // Pressed again once she is signed in, the tab still says so, and gives nothing.
    const auto later = press(tab);
    EXPECT_EQ(later.status, 200);
    EXPECT_EQ(later.location, "");
    EXPECT_EQ(facebookSessions(), 1);
}

TEST_F(FacebookDialogTabJourneyTest, AChoiceInTheTabOfASignInGivenUpIsSaidToComeTooLate) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    const Tab tab = openTab("Continue as a new Facebook member");

    // She comes back to the program without answering and takes it up again (more than a look
    // at its window): the sign-in is given up.
    auto& application = ui::Application::sharedApplication();
    application.enterBackground();
    application.enterForeground();
    application.becomeActive();
    advance(5);
    ASSERT_EQ(KVTCustomAlertView::currentAlertView(), nullptr) << shown();

    // Later she presses the choice in the tab the browser kept: the program says that sign-in had
    // ended, and signs nobody in.
    const auto answer = press(tab);
    ASSERT_EQ(answer.status, 303) << answer.body;
    EXPECT_TRUE(
        ui::Application::sharedApplication().openURLFromOutside(answer.location, std::nullopt));
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              localizedString("FACEBOOK_SIGN_IN_ENDED"));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("ALERT_BUTTON_OK")));
    advance(5);
    EXPECT_FALSE(LRVAccountManager::currentAccount().isSNSUser());
    EXPECT_EQ(facebookSessions(), 0) << "its code was never exchanged";

    // Starting again signs her in.
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    ASSERT_TRUE(waitFor([&] { return browserAsked.size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(continueOnFacebookAs("Continue as a new Facebook member"));
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("facebook");
}

}  // namespace
