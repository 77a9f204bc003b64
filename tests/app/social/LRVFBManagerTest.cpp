/*
 * Checks that LRVFBManager gives out the stored Facebook identity only while a session is open,
 * and that photos are posted and failures reported as expected. SetUp stores an identity and hooks
 * the desktop hand-off, so the login address lands in handedURL_ and not in a browser. A login
 * then takes three steps in order: open the session, answer the dialog at the caught address, make
 * the session the active one. The sharing tests build on the same fixture with a session that may
 * publish.
 */
#include "app/social/LRVFBManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/FacebookSession.h"
#include "platform/net/FormURLEncoding.h"
#include "support/FacebookBrowser.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using Text = std::optional<std::string>;

class LRVFBManagerTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        foundation::Config::shared().set("facebook.appID", "1234567890");
        // Calls with open false are answered with true as well but leave the kept address alone,
        // so handedURL_ holds the last one that was really to be opened.
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            if (open)
                handedURL_ = url;
            return true;
        });
        // The identity is stored before any session exists. The empty answers at the start of the
        // first test therefore come from the closed session and not from missing data.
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
        // Needs the address caught during open(), so it cannot come earlier. A failed ASSERT
        // leaves only this helper and not the calling test, which then fails at its own check of
        // the session.
        ASSERT_TRUE(testsupport::answerFacebookDialog(*session, handedURL_, service, "token"));
        kits::FacebookSession::setActiveSession(session);
    }

    std::string handedURL_;
    testsupport::StandInService service;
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
    // The session is still the active one; the blank identifier alone makes the manager report it
    // closed. The name is still stored, but is held back along with the rest.
    EXPECT_FALSE(manager.isSessionOpen());
    EXPECT_FALSE(manager.facebookName());
}

}  // namespace

namespace {

using testsupport::CannedResponse;

class LRVFBManagerShareTest : public LRVFBManagerTest {
  protected:
    // A session granted the publish set.
    void openPublishingSession() {
        // Asks for the publish set, and the last argument of the answer below lists what was
        // granted. It has to include publish_actions for the permission check in the photo test to
        // pass.
        auto session = kits::FacebookSession::make(LRVFBManager::publishPermissions());
        session->open(kits::FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
        ASSERT_TRUE(
            testsupport::answerFacebookDialog(*session, handedURL_, service, "token",
                                              "public_profile,user_friends,email,publish_actions"));
        kits::FacebookSession::setActiveSession(session);
    }
};

TEST_F(LRVFBManagerShareTest, PhotoGoesToMePhotosWithTheMessageWhenGiven) {
    openPublishingSession();
    ASSERT_TRUE(LRVFBManager::sharedManager().hasPublishPermission());
    service.route("POST", "/facebook/me/photos", CannedResponse::json({{"id", "p1"}}));
    // Runs once with a caption and once without. formValue gives an empty optional for a missing
    // field, so one comparison covers both passes: the second proves that no message field is sent
    // at all, not even an empty one.
    for (const Text& message : {Text("caption"), Text()}) {
        // Starts at zero in each pass, so the wait below ends with this pass's post and
        // lastRequest() is the one it sent.
        int completed = 0;
        LRVFBManager::sharedManager().shareImage(
            graphics::Image(4, 4), message, false, [&] { ++completed; }, nullptr,
            [](const foundation::Error&) { ADD_FAILURE(); });
        ASSERT_TRUE(runUntil([&] { return completed == 1; }));
        auto request = service.lastRequest();
        ASSERT_NE(request->part("source"), nullptr);
        EXPECT_EQ(request->formValue("message"), message);
    }
}

TEST_F(LRVFBManagerShareTest, RefusedPostFailsWithThePostMessage) {
    openPublishingSession();
    service.route("POST", "/facebook/me/photos",
                  CannedResponse::json({{"error", {{"message", "no"}}}}, 400));
    std::optional<foundation::Error> failed;
    // No completion is passed, so a share wrongly taken as successful shows up as failed staying
    // empty.
    LRVFBManager::sharedManager().shareImage(
        graphics::Image(4, 4), std::nullopt, false, nullptr, nullptr,
        [&](const foundation::Error& error) { failed = error; });
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
    // The service's own text, "no", must not reach the user; the localized message takes its
    // place.
    EXPECT_EQ(failed->localizedDescription(), foundation::localizedString("HUD_MESSAGE_ERROR_01"));
}

}  // namespace
