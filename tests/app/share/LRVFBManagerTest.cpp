/*
 * Checks that the stored Facebook identity is given out while a login session is open and withheld
 * otherwise. The fixture stores an identity and catches the URL meant for the browser.
 * openSession() then plays the browser's part: it takes the state from that URL, returns it with a
 * token, and makes the session the active one.
 */
#include "app/share/LRVFBManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/FacebookSession.h"
#include "platform/net/FormURLEncoding.h"
#include "support/TestFixture.h"

namespace {

using Text = std::optional<std::string>;

class LRVFBManagerTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        foundation::Config::shared().set("facebook.appID", "1234567890");
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            // Calls made with open false are answered but leave the caught URL as it was.
            if (open)
                handedURL_ = url;
            return true;
        });
        // The identity is stored before a session exists, so the first half of the test shows that
        // stored values alone are not enough.
        auto& defaults = LRVFBManager::sharedManager().defaults();
        defaults.setFacebookID("fb-1");
        defaults.setFacebookName("FB Name");
        defaults.setFacebookToken("fb-token");
        defaults.setFacebookProfileImageURLString("https://graph.test/fb-1/picture");
    }

    // Logs a session in through the browser and makes it the active one.
    void openSession() {
        auto session = kits::FacebookSession::make({"public_profile"});
        session->open(kits::FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
        std::string state;
        // Without a '?' find gives npos, and npos + 1 wraps to 0, so the whole string would be
        // parsed.
        auto query = handedURL_.substr(handedURL_.find('?') + 1);
        for (const auto& [key, value] : net::FormURLEncoding::parseQueryString(query)) {
            if (key == "state")
                state = value;
        }
        // The state sent out is echoed in the return, tying the answer to this login. A failed
        // assertion leaves just this helper, and the session then doesn't become active.
        ASSERT_TRUE(session->handleOpenURL(
            "fb1234567890://authorize/#access_token=token&expires_in=3600&state=" + state));
        kits::FacebookSession::setActiveSession(session);
    }

    std::string handedURL_;
};

TEST_F(LRVFBManagerTest, IdentityOnlyWhileTheSessionIsOpen) {
    const auto& manager = LRVFBManager::sharedManager();
    EXPECT_FALSE(manager.isSessionOpen());
    EXPECT_FALSE(manager.facebookID());
    EXPECT_FALSE(manager.facebookToken());
    EXPECT_FALSE(manager.facebookName());
    EXPECT_FALSE(manager.facebookProfileImageURLString());

    openSession();
    EXPECT_TRUE(manager.isSessionOpen());
    EXPECT_EQ(manager.facebookID(), Text("fb-1"));
    EXPECT_EQ(manager.facebookToken(), Text("fb-token"));
    EXPECT_EQ(manager.facebookName(), Text("FB Name"));
    EXPECT_EQ(manager.facebookProfileImageURLString(), Text("https://graph.test/fb-1/picture"));

    // An identifier of white space counts as none.
    LRVFBManager::sharedManager().defaults().setFacebookID("  ");
    EXPECT_FALSE(manager.isSessionOpen());
    EXPECT_FALSE(manager.facebookName());
}

}  // namespace
