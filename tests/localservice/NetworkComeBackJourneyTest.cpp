// A member who joined with Facebook or Twitter alone logs out, and logs in again with the
// same network from the first screen: the network's page shows the identity signed in there,
// and choosing it brings the person back to the same member, not to a new one.

#include <gtest/gtest.h>

#include "NetworkSignInJourneyFixture.h"
#include "app/account/SettingSNSAccountViewController.h"
#include "app/share/LRVShareViewController.h"
#include "app/uikit/LRVToggleButton.h"
#include "platform/foundation/Shared.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Storyboard.h"

namespace {

using foundation::localizedString;
using localservicetest::Answer;

class NetworkComeBackJourneyTest : public localservicetest::NetworkSignInJourneyFixture {
  protected:
    std::int64_t members() { return db().integer("SELECT COUNT(*) FROM members").value_or(-1); }
    // Identities signed in on both networks, and the program started without the world's
    // owner key, as another user of the machine would start it.
    void launchAsStranger() {
        for (const char* network : {"facebook", "twitter"}) {
            ASSERT_TRUE(world
                            ->postAsNetwork("/dev/networkSession/v1",
                                            {{"network", network},
                                             {"identity", "3003"},
                                             {"token", std::string(network) + "-token"},
                                             {"tokenSecret", std::string(network) + "-secret"},
                                             {"name", "alice_example"}})
                            .ok());
        }
        foundation::Config::shared().set("standIn.ownerKey", "");
        ASSERT_NO_FATAL_FAILURE(launch());
    }
    // A new member joins with Twitter from the first screen, logs out, and logs in with the
    // same Twitter identity: back as who she was, `member`.
    void joinLeaveAndComeBackWithTwitter(std::int64_t& member) {
        world->signUp("Bob");
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER")));
        ASSERT_NO_FATAL_FAILURE(authorizeOnTwitterAs("Authorize app as a new Twitter member"));
        ASSERT_NO_FATAL_FAILURE(finishOnHome());
        member = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
        const auto name =
            db().text("SELECT twitter_screen_name FROM members WHERE id = ?", {member})
                .value_or("");
        ASSERT_FALSE(name.empty());

        ASSERT_NO_FATAL_FAILURE(logOut());
        ASSERT_NO_FATAL_FAILURE(tapNetworkButton("ROM_HOME_BUTTON_TITLE_TWITTER"));
        ASSERT_NO_FATAL_FAILURE(authorizeOnTwitterAs("Authorize app as " + name));
        ASSERT_NO_FATAL_FAILURE(expectBackAs(member, 2));
    }
    // The program ends and starts again on the same phone: what it kept only in memory is
    // gone, its sandbox, keychain and defaults stay.
    void restartOnThisPhone() {
        ui::ProgressOverlay::dismiss();
        advance(5);
        ui::Application::sharedApplication().setDelegate(nullptr);
        delegate_.reset();
        window.reset();
        foundation::resetSharedInstances();
        ui::Storyboard::resetRegistry();
        uikittest::launchAppearance();
        ASSERT_NO_FATAL_FAILURE(launch());
    }
    std::int64_t tweets() {
        return db().integer("SELECT COUNT(*) FROM records WHERE kind = 'tweets'").value_or(-1);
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
    std::int64_t member = 0;
    ASSERT_NO_FATAL_FAILURE(joinLeaveAndComeBackWithTwitter(member));
}

TEST_F(NetworkComeBackJourneyTest, AMemberWhoJoinedWithFacebookComesBackWithIt) {
    std::int64_t member = 0;
    std::string name;
    ASSERT_NO_FATAL_FAILURE(joinWithFacebook(member, name));

    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(tapNetworkButton("ROM_HOME_BUTTON_TITLE_FACEBOOK"));
    ASSERT_NO_FATAL_FAILURE(continueOnFacebookAs("Continue as " + name));
    ASSERT_NO_FATAL_FAILURE(expectBackAs(member, 2));
}

// A program pointed at the world without its owner key (another user of the machine, with
// nothing of the person's) gets nothing from it: Twitter's sign-in says whose the world is,
// without a page, and so does a sign-up with a nickname; Facebook's dialog, opened in the browser
// without the owner's ticket, is refused.
TEST_F(NetworkComeBackJourneyTest, WithoutTheOwnersKeyNeitherNetworkSignsAnyoneIn) {
    ASSERT_NO_FATAL_FAILURE(launchAsStranger());
    const std::string notYours = localizedString("ERROR_MESSAGE_403");
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER")));
    EXPECT_EQ(errorShown(), notYours) << "the sign-in says whose the world is";
    EXPECT_EQ(webViewIn(window), nullptr);
    advance(5);

    ASSERT_TRUE(tapOn("Nickname"));
    ASSERT_TRUE(ui::Keyboard::shared().insertText("Mallory"));
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
    EXPECT_EQ(errorShown(), notYours) << "the sign-up says whose the world is";
    advance(5);

    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    ASSERT_TRUE(waitFor([&] { return !browserAsked.empty(); }));
    const std::string asked = browserAsked.back();
    EXPECT_EQ(asked.find("owner_ticket"), std::string::npos) << asked;
    localservicetest::Client browser(world->service->port());
    Answer dialog = browser.get(asked.substr(world->service->baseURL().size()));
    EXPECT_EQ(dialog.status, 403);
    EXPECT_EQ(dialog.body.find("alice_example"), std::string::npos);
    EXPECT_EQ(dialog.body.find("<form"), std::string::npos);
    EXPECT_EQ(members(), 0);
}

}  // namespace

namespace {

// After a log-in with Twitter the share screen's Twitter toggle links at once, without a
// second sign-in; the session it keeps lives on after the program starts again, and each
// share tweets through it once.
TEST_F(NetworkComeBackJourneyTest, TheTwitterShareNeedsNoSecondSignInAfterALogInOrARestart) {
    std::int64_t member = 0;
    ASSERT_NO_FATAL_FAILURE(joinLeaveAndComeBackWithTwitter(member));
    advance(5);

    auto share = openShare();
    ASSERT_TRUE(share);
    ASSERT_FALSE(share->twitterToggleButton()->on());
    ASSERT_TRUE(tapOn("Twitter"));
    ASSERT_TRUE(waitFor([&] { return !ui::ProgressOverlay::isVisible(); }));
    EXPECT_EQ(webViewIn(window), nullptr) << "no second sign-in page";
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr) << "no question";
    ASSERT_TRUE(share->twitterToggleButton()->on());
    ASSERT_NO_FATAL_FAILURE(tapShareButton(*share));
    ASSERT_TRUE(waitFor([&] { return tweets() == 1; })) << shown();
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM posts WHERE member_id = ?", {member}), 1);
    share.reset();

    ASSERT_NO_FATAL_FAILURE(restartOnThisPhone());
    ASSERT_TRUE(LRVAccountManager::currentAccount().isSNSUser());
    share = openShare();
    ASSERT_TRUE(share);
    EXPECT_TRUE(share->twitterToggleButton()->on()) << "allowed before the restart";
    EXPECT_EQ(webViewIn(window), nullptr);
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    ASSERT_NO_FATAL_FAILURE(tapShareButton(*share));
    ASSERT_TRUE(waitFor([&] { return tweets() == 2; })) << shown();
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM posts WHERE member_id = ?", {member}), 2);
    EXPECT_EQ(webViewIn(window), nullptr);
}

}  // namespace
