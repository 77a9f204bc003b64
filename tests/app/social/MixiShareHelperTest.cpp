/*
 * Checks photo sharing to mixi: how titles are cut, how a photo is posted, how an old stored login
 * is taken over and how the authorisation round trip ends. The set-up fills the configuration and
 * hooks the desktop hand-off, so the authorise address lands in a string instead of a browser; a
 * test then takes the state from it and hands a redirect back to the client. Tests that need a
 * stored authorisation put it in place before they ask for the helper.
 */
#include "app/social/MixiShareHelper.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/PropertyListTags.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/MixiClient.h"
#include "platform/net/FormURLEncoding.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using Text = std::optional<std::string>;

// One value serves as the configured site, as the start of the redirects handed back and as the
// expected redirect_uri, so the three stay in step.
constexpr const char* kRedirect = "https://site.test";

class MixiShareHelperTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        auto& config = foundation::Config::shared();
        config.set("mixi.clientID", "client-id-1");
        config.set("mixi.clientSecret", "client-secret-1");
        config.set("site.baseURL", kRedirect);
        config.set("mixi.authorizeURL", "https://auth.test/connect_authorize");
        // A call with `open` false gets the same answer but leaves `handedURL` alone, so a filled
        // `handedURL` means that an address was to be opened.
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            if (open)
                handedURL = url;
            return true;
        });
    }
    // Reads the "state" value from the query of the handed address, so that a redirect can carry
    // the state of the request it answers. Without such a key the result is empty.
    std::string state() const {
        for (const auto& [key, value] :
             net::FormURLEncoding::parseQueryString(handedURL.substr(handedURL.find('?') + 1))) {
            if (key == "state")
                return value;
        }
        return {};
    }
    // Puts tokens straight into the shared client, so a test can post without going through the
    // browser round trip.
    void authorize() {
        kits::MixiClient::shared().storeAuthorization("access-1", "refresh-1", 4102444800.0,
                                                      {"r_profile", "w_photo"});
    }
    static graphics::Image photo() { return graphics::Image(8, 8, 1.0); }

    testsupport::StandInService service;
    std::string handedURL;
};

TEST_F(MixiShareHelperTest, PostTitle) {
    const std::string hundred(100, 'a');
    struct Case {
        Text given;
        Text sent;
    };
    // Blanks at both ends go, and 101 characters are cut to 100. A title of blanks alone becomes
    // no title rather than an empty one. In the last case the flag begins at place 100 and needs
    // more than that one place, so it is dropped and 99 letters remain.
    const Case cases[] = {
        {"  caption https://s/p/1 ", "caption https://s/p/1"},
        {hundred + "b", hundred},
        {"     ", std::nullopt},
        {std::nullopt, std::nullopt},
        // A flag at the cut stays whole or goes whole.
        {std::string(99, 'a') + "\U0001F1EF\U0001F1F5", std::string(99, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixiShareHelper::postTitle(c.given), c.sent) << c.given.value_or("(none)");
}

TEST_F(MixiShareHelperTest, PostSendsThePhotoAndOnlyItsAnswerCounts) {
    authorize();
    service.route("GET", "/mixi/people/@me/@self",
                  CannedResponse::json({{"entry", {{"displayName", "Mixi Name"}}}}));
    service.route("POST", "/mixi/photo/mediaItems/@me/@self/@default",
                  CannedResponse::json({{"id", "photo-1"}}));
    auto& helper = MixiShareHelper::sharedInstance();
    // The name arrives by a request of its own. Waiting for it here makes sure that lastRequest()
    // below is the photo's and not that one.
    ASSERT_TRUE(runUntil(
        [] { return MixiShareHelper::sharedInstance().mixiGetAccountName() == "Mixi Name"; }));
    int succeeded = 0, failed = 0;
    helper.post(
        photo(), "   ", [&] { ++succeeded; }, [&] { ++failed; });
    ASSERT_TRUE(runUntil([&] { return succeeded + failed > 0; }));
    EXPECT_EQ(succeeded, 1);
    auto request = service.lastRequest();
    EXPECT_EQ(request->path, "/mixi/photo/mediaItems/@me/@self/@default");
    // A blank title is left out of the query altogether. The title travels there because the body
    // is the JPEG itself.
    EXPECT_FALSE(request->queryValue("title"));
    EXPECT_EQ(request->header("Content-Type"), Text("image/jpeg"));

    service.route("POST", "/mixi/photo/mediaItems/@me/@self/@default",
                  CannedResponse::json({{"error", "bad"}}, 500));
    helper.post(
        photo(), "a title", [&] { ++succeeded; }, [&] { ++failed; });
    // Waits on `failed` alone: `succeeded` is still 1 from the first post, so the sum used above
    // would end this wait at once.
    ASSERT_TRUE(runUntil([&] { return failed > 0; }));
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(service.lastRequest()->queryValue("title"), Text("a title"));
}

TEST_F(MixiShareHelperTest, LegacyAuthorisationIsMigratedOnceAndRemoved) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject({{"mx_access_token", "old-access"},
                        {"mx_refresh_token", "old-refresh"},
                        {"mx_expire_time", 900},
                        {"mx_token_get_date", foundation::plist::dateValue(4102444800.0)}},
                       "mx_auth_data");
    // The entry has no displayName, so this answer brings no new account name.
    service.route("GET", "/mixi/people/@me/@self",
                  CannedResponse::json({{"entry", {{"id", "x"}}}}));
    auto& helper = MixiShareHelper::sharedInstance();
    EXPECT_TRUE(helper.mixiIsLogined());
    // Removing the old entry is what keeps the migration from running a second time.
    EXPECT_FALSE(defaults.objectForKey("mx_auth_data"));
    // The restored session asks who the user is; no name keeps the stored one ("").
    ASSERT_TRUE(runUntil([&] { return service.requestCount() > 0; }));
    EXPECT_EQ(service.lastRequest()->header("Authorization"), Text("OAuth old-access"));
    EXPECT_EQ(helper.mixiGetAccountName(), "");
}

TEST_F(MixiShareHelperTest, WithoutLegacyEntryNothingIsWritten) {
    auto& helper = MixiShareHelper::sharedInstance();
    EXPECT_FALSE(helper.mixiIsLogined());
    // The question for the user's name belongs to a restored session; with nothing to restore, no
    // request goes out.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(MixiShareHelperTest, CancelledAuthorisationEndsInFailure) {
    auto& helper = MixiShareHelper::sharedInstance();
    int succeeded = 0, failed = 0;
    helper.auth(
        nullptr, [&] { ++succeeded; }, [&] { ++failed; });
    // The address is there as soon as auth() returns, so state() can be read without running the
    // loop.
    ASSERT_FALSE(handedURL.empty());
    EXPECT_TRUE(kits::MixiClient::shared().handleOpenURL(std::string(kRedirect) +
                                                         "?error=access_denied&state=" + state()));
    // The failure is reported before handleOpenURL() returns, so there is nothing to wait for
    // here.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(succeeded, 0);
    EXPECT_FALSE(helper.mixiIsLogined());
}

TEST_F(MixiShareHelperTest, AuthorisationSucceedsWithTheUserInformation) {
    // Success takes two answers: the token for the code, then the user information. Both routes
    // must stand before the redirect is handed in.
    service.route("POST", "/mixi/token",
                  CannedResponse::json({{"access_token", "a"},
                                        {"refresh_token", "r"},
                                        {"expires_in", 900},
                                        {"scope", "r_profile w_photo"}}));
    service.route("GET", "/mixi/people/@me/@self",
                  CannedResponse::json({{"entry", {{"displayName", "Taro"}}}}));
    auto& helper = MixiShareHelper::sharedInstance();
    int succeeded = 0, failed = 0;
    helper.auth(
        nullptr, [&] { ++succeeded; }, [&] { ++failed; });
    EXPECT_TRUE(kits::MixiClient::shared().handleOpenURL(std::string(kRedirect) +
                                                         "?code=c&state=" + state()));
    // By the time success is reported the name has been read too, so it can be checked without
    // another wait.
    ASSERT_TRUE(runUntil([&] { return succeeded + failed > 0; }));
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(helper.mixiGetAccountName(), "Taro");
    // The code was exchanged for the product's site, where mixi sent the browser back.
    for (const auto& request : service.requests()) {
        if (request.path == "/mixi/token") {
            EXPECT_EQ(request.formValue("redirect_uri"), Text(kRedirect));
        }
    }
    // Already authorised: at once, nothing shown.
    handedURL.clear();
    helper.auth(
        nullptr, [&] { ++succeeded; }, [&] { ++failed; });
    EXPECT_EQ(succeeded, 2);
    EXPECT_TRUE(handedURL.empty());
    // The name survives the logout.
    helper.mixiLogout();
    EXPECT_FALSE(helper.mixiIsLogined());
    EXPECT_EQ(helper.mixiGetAccountName(), "Taro");
    EXPECT_EQ(failed, 0);
}

}  // namespace
