#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/MixiClient.h"
#include "platform/net/FormURLEncoding.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

using kits::MixiClient;
using testsupport::CannedResponse;
using testsupport::StandInService;
using Event = MixiClient::AuthorizerEvent;

namespace {

constexpr const char* kRedirect = "https://site.test/mixi/redirect";

// One call of the authorizer handler, kept so that a test can check its contents and that no
// further call came.
struct Reported {
    Event event;
    std::string endpoint;
    std::optional<foundation::Error> error;
};

class MixiClientTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service_.useForAllEndpoints();
        // The identity goes into the shared configuration and not into client_, which already
        // exists at this point. The client therefore has to read these settings when it uses them,
        // not when it is constructed.
        auto& config = foundation::Config::shared();
        config.set("mixi.clientID", "client-id-1");
        config.set("mixi.clientSecret", "client-secret-1");
        config.set("mixi.authorizeURL", "https://auth.test/connect_authorize");
        // Calls with open false are answered with true but not recorded, so handedURLs_ holds only
        // addresses that were really to be opened.
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            if (open)
                handedURLs_.push_back(url);
            return true;
        });
        // The redirect address belongs to one client object, so a MixiClient made inside a test
        // has none and cannot authorise.
        client_.setRedirectURL(kRedirect);
        client_.setAuthorizerHandler([this](Event event, const std::string& endpoint,
                                            const std::optional<foundation::Error>& error) {
            reported_.push_back({event, endpoint, error});
        });
    }

    // Gives one decoded query parameter of the address opened last, or nullopt when nothing was
    // opened or the name is absent. With a repeated name the first value wins. In an address
    // without '?', npos + 1 wraps to 0 and the whole text is parsed as a query.
    std::optional<std::string> handed(const std::string& name) const {
        if (handedURLs_.empty())
            return std::nullopt;
        const auto& url = handedURLs_.back();
        for (const auto& [key, value] :
             net::FormURLEncoding::parseQueryString(url.substr(url.find('?') + 1))) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }

    // Goes through the whole code flow with the service granting the tokens. The state has to come
    // from the address just handed out, because the client refuses a return with another one.
    // reported_ must be empty beforehand, or the wait ends before the exchange is done. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void authorizeWithCode() {
        service_.route("POST", "/mixi/token",
                       CannedResponse::json({{"access_token", "access-1"},
                                             {"refresh_token", "refresh-1"},
                                             {"expires_in", 900},
                                             {"scope", "r_profile w_photo"}}));
        ASSERT_TRUE(client_.authorize({"r_profile", "w_photo"}));
        ASSERT_TRUE(client_.handleOpenURL(std::string(kRedirect) +
                                          "?code=code-1&state=" + handed("state").value_or("")));
        ASSERT_TRUE(runUntil([&] { return !reported_.empty(); }));
    }

    // Members are destroyed in reverse order, so the client goes before the service it talks to.
    StandInService service_;
    MixiClient client_;
    std::vector<std::string> handedURLs_;
    std::vector<Reported> reported_;
};

TEST_F(MixiClientTest, AuthorisationExchangesTheCodeAndKeepsTheTokens) {
    // With nothing to restore at the start, the authorisation checked below can only come from the
    // exchange.
    EXPECT_FALSE(client_.restore());
    authorizeWithCode();
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(handedURLs_.back().rfind("https://auth.test/connect_authorize?", 0), 0u);
    EXPECT_EQ(handed("client_id"), "client-id-1");
    EXPECT_EQ(handed("response_type"), "code");
    EXPECT_EQ(handed("scope"), "r_profile w_photo");

    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0].event, Event::Success);
    EXPECT_EQ(reported_[0].endpoint, "/token");
    EXPECT_TRUE(client_.isAuthorized());
    EXPECT_EQ(client_.permissions(), (std::vector<std::string>{"r_profile", "w_photo"}));

    const auto request = service_.lastRequest();
    EXPECT_EQ(request->formValue("grant_type"), "authorization_code");
    EXPECT_EQ(request->formValue("code"), "code-1");
    EXPECT_EQ(request->formValue("client_id"), "client-id-1");
    EXPECT_EQ(request->formValue("client_secret"), "client-secret-1");
    EXPECT_EQ(request->formValue("redirect_uri"), kRedirect);

    // A second client object picks up the authorisation, which shows that the tokens are stored
    // outside client_.
    MixiClient restored;
    EXPECT_TRUE(restored.restore());
    EXPECT_TRUE(restored.isAuthorized());
}

// Without settings the application's own client identity is the one sent.
TEST_F(MixiClientTest, TheBuiltInClientIsUsedWhenNoSettingNamesAnother) {
    // Clearing the settings after client_ was constructed still takes effect, since the identity
    // is looked up during the flow. The same identity must appear in the opened address and in the
    // token request.
    foundation::Config::shared().set("mixi.clientID", nullptr);
    foundation::Config::shared().set("mixi.clientSecret", nullptr);
    authorizeWithCode();
    EXPECT_EQ(handed("client_id"), "7a3e1f09bd64c2a58e17");
    const auto request = service_.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->formValue("client_id"), "7a3e1f09bd64c2a58e17");
    EXPECT_EQ(request->formValue("client_secret"), "e434cabe8a9c3463d237593880b72212b325c45c");
}

// Each return has one thing wrong. The first carries the right state but comes to another address,
// the second comes to the right address with a wrong state, so both checks are needed to refuse
// them. A refused return neither calls the handler nor starts a token request.
TEST_F(MixiClientTest, ForeignOrForgedReturnsAreNotTaken) {
    ASSERT_TRUE(client_.authorize({"r_profile"}));
    EXPECT_FALSE(client_.handleOpenURL("https://other.test/redirect?code=x&state=" +
                                       handed("state").value_or("")));
    EXPECT_FALSE(client_.handleOpenURL(std::string(kRedirect) + "?code=x&state=forged"));
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(service_.requestCount(), 0u);
}

TEST_F(MixiClientTest, WithoutARedirectAddressNothingIsAuthorised) {
    MixiClient unconfigured;
    EXPECT_FALSE(unconfigured.authorize({"r_profile"}));
    EXPECT_TRUE(handedURLs_.empty());
    // An empty state must not be accepted as a match by a client whose authorize was refused.
    EXPECT_FALSE(unconfigured.handleOpenURL(std::string(kRedirect) + "?code=x&state="));
}

TEST_F(MixiClientTest, DeniedAuthorisationIsACancel) {
    ASSERT_TRUE(client_.authorize({"r_profile"}));
    EXPECT_TRUE(client_.handleOpenURL(
        std::string(kRedirect) + "?error=access_denied&state=" + handed("state").value_or("")));
    // The cancel is reported inside handleOpenURL, so there is no wait here. The endpoint is still
    // given as "/token" although no code was exchanged.
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0].event, Event::Cancel);
    EXPECT_EQ(reported_[0].endpoint, "/token");
    EXPECT_FALSE(client_.isAuthorized());
}

TEST_F(MixiClientTest, RefusedCodeIsAFailure) {
    service_.route("POST", "/mixi/token", CannedResponse::json({{"error", "invalid_grant"}}, 400));
    ASSERT_TRUE(client_.authorize({"r_profile"}));
    // True means only that the return belonged to this client. That the code was refused is known
    // later, when the 400 answer reaches the handler as a failure.
    ASSERT_TRUE(client_.handleOpenURL(std::string(kRedirect) +
                                      "?code=bad&state=" + handed("state").value_or("")));
    ASSERT_TRUE(runUntil([&] { return !reported_.empty(); }));
    EXPECT_EQ(reported_[0].event, Event::Failure);
    ASSERT_TRUE(reported_[0].error.has_value());
    EXPECT_EQ(reported_[0].error->code, kits::kMixiHTTPError);
    EXPECT_FALSE(client_.isAuthorized());
}

TEST_F(MixiClientTest, UserInformationAndPhotoPostCarryTheToken) {
    authorizeWithCode();
    service_.route("GET", "/mixi/people/@me/@self",
                   CannedResponse::json({{"entry", {{"id", "m1"}, {"displayName", "Mika"}}}}));
    service_.route("POST", "/mixi/photo/mediaItems/@me/@self/@default",
                   CannedResponse::json({{"id", "photo-9"}}, 201));

    // The optional doubles as the sign that the callback has run, so the wait below needs no
    // separate flag.
    std::optional<Json> user;
    client_.get("/people/@me/@self", Json::object(),
                [&](const Json& result, const std::optional<foundation::Error>& error) {
                    EXPECT_FALSE(error.has_value());
                    user = result;
                });
    ASSERT_TRUE(runUntil([&] { return user.has_value(); }));
    EXPECT_EQ(foundation::json::string(*foundation::json::get(*user, "entry"), "displayName"),
              "Mika");
    // The scheme word in front of the token is OAuth, not Bearer.
    EXPECT_EQ(service_.lastRequest()->header("Authorization"), "OAuth access-1");

    // Four escaped bytes and the six characters of " image" make the length 10. The bytes are not
    // valid UTF-8, so the comparison of the body below fails if it is treated as text on the way.
    const std::string jpeg("\xFF\xD8\xFF\xE0 image", 10);
    std::optional<Json> posted;
    client_.postData("/photo/mediaItems/@me/@self/@default", jpeg, "image/jpeg",
                     Json{{"title", "Sunset & sea"}},
                     [&](const Json& result, const std::optional<foundation::Error>& error) {
                         EXPECT_FALSE(error.has_value());
                         posted = result;
                     });
    ASSERT_TRUE(runUntil([&] { return posted.has_value(); }));
    const auto request = service_.lastRequest();
    EXPECT_EQ(request->method, "POST");
    // The body is the bare picture, so the title has to travel in the query. Its '&' must be
    // escaped there, or the value would end after "Sunset ".
    EXPECT_EQ(request->body, jpeg);
    EXPECT_EQ(request->header("Content-Type"), "image/jpeg");
    EXPECT_EQ(request->queryValue("title"), "Sunset & sea");
    EXPECT_EQ(request->header("Authorization"), "OAuth access-1");
}

// The token expires at now + 300 and the clock is moved by exactly 300, so a token counts as
// expired at the very second of its expiry, not one later. The renewal must finish first, because
// the waiting request is sent with the token it brings.
TEST_F(MixiClientTest, ExpiredTokenIsRenewedBeforeTheRequest) {
    client_.storeAuthorization("old-access", "refresh-1", clock().now() + 300,
                               {"r_profile", "w_photo"});
    advance(300);
    // This answer names no new refresh token, and the renewal has to succeed without one.
    service_.route("POST", "/mixi/token",
                   CannedResponse::json({{"access_token", "new-access"}, {"expires_in", 900}}));
    service_.route("GET", "/mixi/people/@me/@self",
                   CannedResponse::json({{"entry", Json::object()}}));
    bool done = false;
    client_.get("/people/@me/@self", Json::object(),
                [&](const Json&, const std::optional<foundation::Error>& error) {
                    EXPECT_FALSE(error.has_value());
                    done = true;
                });
    ASSERT_TRUE(runUntil([&] { return done; }));
    const auto requests = service_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].formValue("grant_type"), "refresh_token");
    EXPECT_EQ(requests[0].formValue("refresh_token"), "refresh-1");
    EXPECT_EQ(requests[1].header("Authorization"), "OAuth new-access");
}

// A renewal refused with 401 reaches the caller as kMixiNotAuthorized, not as an HTTP error,
// because the user has to sign in again. The authorisation is dropped both in the client and in
// the store, which the fresh client at the end checks.
TEST_F(MixiClientTest, RefusedRenewalDropsTheAuthorisation) {
    client_.storeAuthorization("old-access", "refresh-1", clock().now() + 10, {});
    advance(10);
    service_.route("POST", "/mixi/token", CannedResponse::json({{"error", "invalid_grant"}}, 401));
    std::optional<foundation::Error> error;
    client_.get("/people/@me/@self", Json::object(),
                [&](const Json&, const std::optional<foundation::Error>& e) { error = e; });
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->code, kits::kMixiNotAuthorized);
    EXPECT_FALSE(client_.isAuthorized());
    EXPECT_FALSE(MixiClient().restore());
}

// An answer of the service and the error code it must lead to. The name becomes part of the test
// name, so it may hold only letters, digits and underscores.
struct MixiErrorCase {
    const char* name;
    CannedResponse answer;
    long code;
};

class MixiClientErrorTest : public MixiClientTest,
                            public ::testing::WithParamInterface<MixiErrorCase> {};

TEST_P(MixiClientErrorTest, FailedAnswersGiveAClearError) {
    // An expiry of 0 does not count as expired: the request goes out with this token and no
    // renewal comes first.
    client_.storeAuthorization("access-1", "refresh-1", 0, {});
    service_.route("GET", "/mixi/people/@me/@self", GetParam().answer);
    std::optional<foundation::Error> error;
    // The separate flag ends the wait even when the callback brings no error, so that mistake
    // shows up at the check of error and not as a timeout.
    bool answered = false;
    client_.get("/people/@me/@self", Json::object(),
                [&](const Json&, const std::optional<foundation::Error>& e) {
                    error = e;
                    answered = true;
                });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, kits::kMixiErrorDomain);
    EXPECT_EQ(error->code, GetParam().code);
    EXPECT_FALSE(error->localizedDescription().empty());
}

// The status is judged before the body: the 503 page is not JSON, yet it gives the HTTP error.
// kMixiBadAnswer is left for an answer whose status is fine but whose JSON breaks off. A 401 to a
// token that has not expired is also an HTTP error, unlike a refused renewal.
INSTANTIATE_TEST_SUITE_P(
    Answers, MixiClientErrorTest,
    ::testing::Values(MixiErrorCase{"Unauthorized",
                                    CannedResponse::json({{"error", "invalid_token"}}, 401),
                                    kits::kMixiHTTPError},
                      MixiErrorCase{"ServerPage", CannedResponse::text("<html/>", "text/html", 503),
                                    kits::kMixiHTTPError},
                      MixiErrorCase{"BadJSON",
                                    CannedResponse::text("{\"entry\":", "application/json"),
                                    kits::kMixiBadAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

// The callback still runs when there is no token, so a caller waiting for it is not left hanging.
TEST_F(MixiClientTest, WithoutAuthorisationNothingIsSent) {
    std::optional<foundation::Error> error;
    client_.get("/people/@me/@self", Json::object(),
                [&](const Json&, const std::optional<foundation::Error>& e) { error = e; });
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->code, kits::kMixiNotAuthorized);
    EXPECT_EQ(service_.requestCount(), 0u);
}

// Logout works in two steps. The tokens are gone from the client and the store by the time logout
// returns, while the revocation is sent afterwards, so the refresh token must be kept aside for
// it. Revoking is not reported to the authorizer handler.
TEST_F(MixiClientTest, LogoutForgetsAtOnceAndRevokes) {
    client_.storeAuthorization("access-1", "refresh-1", 0, {"r_profile"});
    service_.route("POST", "/mixi/token/revoke", CannedResponse::json(Json::object()));
    client_.logout();
    EXPECT_FALSE(client_.isAuthorized());
    EXPECT_FALSE(MixiClient().restore());
    ASSERT_TRUE(runUntil([&] { return service_.requestCount() == 1; }));
    EXPECT_EQ(service_.lastRequest()->path, "/mixi/token/revoke");
    EXPECT_EQ(service_.lastRequest()->formValue("token"), "refresh-1");
    EXPECT_TRUE(reported_.empty());
}

}  // namespace
