/*
 * Checks that the manager exposes stored Twitter account values only once an API client has been
 * set, and how it picks the profile name to display. Each test writes account data into the shared
 * manager's defaults and opens a session by installing a client, then reads back through the
 * manager's getters. Stored data alone does not count as an open session.
 */
#include "app/share/LRVTWManager.h"

#include <gtest/gtest.h>

#include "platform/kits/TwitterClient.h"
#include "support/TestFixture.h"

namespace {

using Text = std::optional<std::string>;

class LRVTWManagerTest : public testsupport::Fixture {
  protected:
    static LRVTWManager& manager() { return LRVTWManager::sharedManager(); }
    // The two names are optional so a case can store a missing name as distinct from an empty one.
    static void store(const Text& name, const Text& screenName) {
        auto& defaults = manager().defaults();
        defaults.setTwitterID("tw-1");
        defaults.setTwitterToken("tw-token");
        defaults.setTwitterTokenSecret("tw-secret");
        defaults.setTwitterName(name);
        defaults.setTwitterScreenName(screenName);
        defaults.setTwitterProfileImageURLString("https://pbs.test/tw.png");
    }
    static void openSession() {
        manager().setTwitterAPI(std::make_unique<kits::TwitterClient>(
            kits::TwitterClient::userClient("tw-token", "tw-secret")));
    }
};

TEST_F(LRVTWManagerTest, SessionValuesOnlyWhileTheSessionIsOpen) {
    store("TW Name", "tw_screen");
    EXPECT_FALSE(manager().isSessionOpen());
    // The defaults are already filled here, so an empty result can only come from the closed
    // session.
    for (const auto& value :
         {manager().twitterID(), manager().twitterName(), manager().twitterToken(),
          manager().twitterTokenSecret(), manager().twitterScreenName(),
          manager().twitterProfileImageURLString(), manager().displayProfileName()}) {
        EXPECT_FALSE(value);
    }

    openSession();
    EXPECT_EQ(manager().twitterID(), Text("tw-1"));
    EXPECT_EQ(manager().twitterName(), Text("TW Name"));
    EXPECT_EQ(manager().twitterToken(), Text("tw-token"));
    EXPECT_EQ(manager().twitterTokenSecret(), Text("tw-secret"));
    EXPECT_EQ(manager().twitterScreenName(), Text("tw_screen"));
    EXPECT_EQ(manager().twitterProfileImageURLString(), Text("https://pbs.test/tw.png"));
}

TEST_F(LRVTWManagerTest, DisplayProfileName) {
    struct Case {
        Text name;
        Text screenName;
        std::string shown;
    };
    const Case cases[] = {
        {"TW Name", "tw_screen", "TW Name"},
        {"", "tw_screen", "tw_screen"},
        {std::nullopt, "tw_screen", "tw_screen"},
        {std::nullopt, std::nullopt, ""},
    };
    // Without an open session displayProfileName() yields no value, so every case below would
    // fail.
    openSession();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("no name"));
        store(c.name, c.screenName);
        // With both names missing, the expected result is a present but empty string, which does
        // not compare equal to nullopt.
        EXPECT_EQ(manager().displayProfileName(), Text(c.shown));
    }
}

}  // namespace
