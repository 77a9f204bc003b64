// A new user joins with Twitter or with Facebook from the first screen, against the local
// world's stand-in networks: through their sign-in pages, as a person does (Twitter's in the
// application's web page, Facebook's in the browser, which hands the program its callback),
// and arrives on Home as a member.

#include <gtest/gtest.h>

#include "NetworkSignInJourneyFixture.h"
#include "support/ChildProcess.h"

namespace {

using foundation::localizedString;

class SocialSignUpJourneyTest : public localservicetest::NetworkSignInJourneyFixture {};

TEST_F(SocialSignUpJourneyTest, ANewUserJoinsWithTwitterThroughItsSignInPage) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER")));

    // Twitter's page opens in the application; its link agrees.
    ASSERT_NO_FATAL_FAILURE(authorizeOnTwitterAs("Authorize app as a new Twitter member"));
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("twitter");
    EXPECT_TRUE(browserAsked.empty()) << browserAsked.front();
}

TEST_F(SocialSignUpJourneyTest, ANewUserJoinsWithFacebookThroughTheBrowser) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    // The browser shows the dialog, posts its choice and is sent back to the program.
    ASSERT_NO_FATAL_FAILURE(continueOnFacebookAs("Continue as a new Facebook member"));
    EXPECT_EQ(browserAsked.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("facebook");
}

}  // namespace

// A network that cannot be reached, or is not configured, tells the person so.
TEST_F(SocialSignUpJourneyTest, ASignUpThatCannotReachItsNetworkSaysSo) {
    struct Case {
        const char* button;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"ROM_HOME_BUTTON_TITLE_TWITTER", "twitter.baseURL", testsupport::refusedURL() + "/"},
        {"ROM_HOME_BUTTON_TITLE_FACEBOOK", "facebook.appID", ""},
    };
    ASSERT_NO_FATAL_FAILURE(launch());
    for (const auto& [button, key, value] : cases) {
        foundation::Config::shared().set(key, value);
        ASSERT_TRUE(tapOn(localizedString(button))) << button;
        std::optional<std::string> said;
        ASSERT_TRUE(waitFor([&said] {
            if (ui::ProgressOverlay::isVisible() &&
                ui::ProgressOverlay::sharedView()->kind() == ui::ProgressOverlayKind::Error)
                said = ui::ProgressOverlay::sharedView()->status();
            return said.has_value();
        })) << button;
        EXPECT_FALSE(said->empty()) << button;
        advance(5);
    }
    EXPECT_TRUE(browserAsked.empty());
    EXPECT_FALSE(LRVAccountManager::currentAccount().isSNSUser());
}
