// A member who joined with Facebook or Twitter alone logs out, and logs in again with the
// same network from the first screen: the network's page shows the identity signed in there,
// and choosing it brings the person back to the same member, not to a new one.

#include <gtest/gtest.h>

#include "NetworkSignInJourneyFixture.h"
#include "app/account/SettingSNSAccountViewController.h"

namespace {

using foundation::localizedString;

class NetworkComeBackJourneyTest : public localservicetest::NetworkSignInJourneyFixture {
  protected:
    std::int64_t members() { return db().integer("SELECT COUNT(*) FROM members").value_or(-1); }
    // Settings, Account, "Log out / change user", and the alert's "Log out", as the person
    // taps them from the More tab.
    void logOut() {
        ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_OTHER")));
        ASSERT_TRUE(
            waitFor([&] { return find(localizedString("SETTINGSNS_SETTING_TITLE")) != nullptr; }));
        ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_SETTING_TITLE")));
        ASSERT_TRUE(
            waitFor([&] { return find(localizedString("SETTINGSNS_ACCOUNT_TITLE")) != nullptr; }));
        ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_ACCOUNT_TITLE")));
        ASSERT_TRUE(
            waitFor([&] { return find(localizedString("LOGOUT_CHANGE_USER")) != nullptr; }));
        // The screen has slid in and loaded the account, as a person sees before tapping.
        advance(1);
        ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
        ASSERT_TRUE(tapOn(localizedString("LOGOUT_CHANGE_USER")));
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        advance(1);
        ASSERT_TRUE(tapOn(localizedString("LOGOUT_ALERT_BUTTON_LOGOUT")));
        ASSERT_TRUE(waitFor([] { return LRVAccountManager::currentAccount().isROMUser(); }));
        advance(5);
    }
    // Back on Home, the first screen's button of the network.
    void tapNetworkButton(const std::string& key) {
        ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_HOME")));
        ASSERT_TRUE(waitFor([&] { return find(localizedString(key)) != nullptr; }))
            << "the first screen's " << key;
        advance(1);
        ASSERT_TRUE(tapOn(localizedString(key)));
    }
    // The member is back on this phone as who she was.
    void expectBackAs(std::int64_t member, std::int64_t count) {
        ASSERT_TRUE(waitFor([] { return LRVAccountManager::currentAccount().isSNSUser(); }));
        EXPECT_EQ(LRVAccountManager::currentAccount().SNSIdentifier(),
                  std::optional<std::int64_t>(member));
        EXPECT_EQ(members(), count) << "no new member was made";
    }
};

TEST_F(NetworkComeBackJourneyTest, AMemberWhoJoinedWithTwitterComesBackWithIt) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER")));
    ASSERT_NO_FATAL_FAILURE(authorizeOnTwitterAs("Authorize app as a new Twitter member"));
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    const std::int64_t member = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    const auto name =
        db().text("SELECT twitter_screen_name FROM members WHERE id = ?", {member}).value_or("");
    ASSERT_FALSE(name.empty());

    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(tapNetworkButton("ROM_HOME_BUTTON_TITLE_TWITTER"));
    ASSERT_NO_FATAL_FAILURE(authorizeOnTwitterAs("Authorize app as " + name));
    ASSERT_NO_FATAL_FAILURE(expectBackAs(member, 2));
}

TEST_F(NetworkComeBackJourneyTest, AMemberWhoJoinedWithFacebookComesBackWithIt) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    ASSERT_NO_FATAL_FAILURE(continueOnFacebookAs("Continue as a new Facebook member"));
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    const std::int64_t member = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    const auto name =
        db().text("SELECT facebook_name FROM members WHERE id = ?", {member}).value_or("");
    ASSERT_FALSE(name.empty());

    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(tapNetworkButton("ROM_HOME_BUTTON_TITLE_FACEBOOK"));
    ASSERT_NO_FATAL_FAILURE(continueOnFacebookAs("Continue as " + name));
    ASSERT_NO_FATAL_FAILURE(expectBackAs(member, 2));
}

}  // namespace
