#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/Config.h"
#include "platform/kits/OAuth1.h"
#include "platform/kits/TwitterClient.h"
#include "platform/net/FormURLEncoding.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

using kits::OAuth1;
using kits::TwitterClient;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;
using testsupport::StandInService;

namespace {

// Differs from the consumer built into the application, so a signature that holds with this pair
// proves that the settings were read.
constexpr const char* kConsumerKey = "test-consumer-key";
constexpr const char* kConsumerSecret = "test-consumer-secret";

// The oauth_* parameters of an Authorization header, decoded.
OAuth1::Parameters authorizationParameters(const std::string& header) {
    // A header of another scheme gives an empty list rather than a failure, so callers see it as
    // missing parameters.
    OAuth1::Parameters parameters;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (header.rfind("OAuth ", 0) != 0)
        return parameters;
    // Six is the length of "OAuth " with its space.
    std::string rest = header.substr(6);
    std::size_t position = 0;
    while (position < rest.size()) {
        // Splitting on a comma and a space cannot cut a value in two, since OAuth percent-encodes
        // both characters inside values.
        std::size_t comma = rest.find(", ", position);
        if (comma == std::string::npos)
            comma = rest.size();
        const std::string item = rest.substr(position, comma - position);
        const auto equals = item.find('=');
        // The item needs at least the equals sign and two quotes after the name. Without this
        // check the unsigned length below would wrap around for a short item such as a=1.
        if (equals != std::string::npos && item.size() >= equals + 3) {
            // For oauth_token="abc" the equals sign is at 11 and the size is 17, so the value
            // starts at 13 and is 17 - 11 - 3 = 3 characters long: abc.
            const std::string value =
                item.substr(equals + 2, item.size() - equals - 3);  // drop the quotes
            parameters.emplace_back(net::FormURLEncoding::percentUnescape(item.substr(0, equals)),
                                    net::FormURLEncoding::percentUnescape(value));
        }
        // After the last item comma equals rest.size(), so this steps past the end and stops the
        // loop.
        position = comma + 2;
    }
    return parameters;
}

// Gives the first value under the name, or nullopt when there is none. That keeps an absent
// parameter apart from one that is present but empty, which the tests for a missing oauth_token
// rely on.
std::optional<std::string> valueOf(const OAuth1::Parameters& parameters, const std::string& name) {
    for (const auto& [key, value] : parameters) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

class TwitterClientTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        // The base fixture is set up first, and the settings below are laid over whatever it
        // prepares.
        Fixture::SetUp();
        service_.useForAllEndpoints();
        foundation::Config::shared().set("twitter.consumerKey", kConsumerKey);
        foundation::Config::shared().set("twitter.consumerSecret", kConsumerSecret);
    }

    // Checks the request's signature as Twitter would, with the secrets Twitter knows.
    ::testing::AssertionResult signatureHolds(const RecordedRequest& request,
                                              const std::string& tokenSecret,
                                              const std::string& consumerKey = kConsumerKey,
                                              const std::string& consumerSecret = kConsumerSecret) {
        // Returns an AssertionResult rather than a bool so that a failed EXPECT_TRUE prints which
        // step went wrong and both signatures.
        const auto header = request.header("Authorization");
        if (!header)
            return ::testing::AssertionFailure() << "no Authorization header";
        OAuth1::Parameters oauth = authorizationParameters(*header);
        const auto signature = valueOf(oauth, "oauth_signature");
        if (!signature)
            return ::testing::AssertionFailure() << "no signature in " << *header;
        // A signature cannot cover itself, so it is taken out before the base string is rebuilt.
        // The other oauth_* parameters stay in.
        std::erase_if(oauth, [](const auto& item) { return item.first == "oauth_signature"; });
        // The recorded path and query are joined to the service's base URL because the base string
        // covers the scheme, the host and the query parameters too.
        std::string url = service_.baseURL() + request.path;
        if (!request.query.empty())
            url += "?" + request.query;
        OAuth1::Parameters body;
        const auto contentType = request.header("Content-Type").value_or("");
        // OAuth 1.0 signs body parameters only for form-encoded bodies. For a multipart post the
        // list stays empty, so the check fails if the client signed those fields. The prefix test
        // also accepts a charset after the type.
        if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0)
            body = OAuth1::parseFormEncoded(request.body);
        const std::string expected =
            OAuth1::hmacSha1Signature(OAuth1::signatureBaseString(request.method, url, body, oauth),
                                      consumerSecret, tokenSecret);
        if (expected != *signature) {
            return ::testing::AssertionFailure()
                   << "signature " << *signature << " expected " << expected;
        }
        // The consumer key is compared on its own, so that a mismatch is reported under its own
        // name. An absent key also fails, since an empty optional never equals a string.
        if (valueOf(oauth, "oauth_consumer_key") != consumerKey)
            return ::testing::AssertionFailure() << "consumer key";
        return ::testing::AssertionSuccess();
    }

    // Constructed anew with the fixture for each test, so request counts start from nothing and
    // routes do not carry over.
    StandInService service_;
};

// Without settings the application's own consumer signs: a sign-in needs no configuration.
TEST_F(TwitterClientTest, TheBuiltInConsumerSignsWhenNoSettingNamesAnother) {
    // SetUp has already put the test consumer in place, so both settings must be cleared here for
    // the built-in pair to be used.
    foundation::Config::shared().set("twitter.consumerKey", nullptr);
    foundation::Config::shared().set("twitter.consumerSecret", nullptr);
    service_.route(
        "POST", "/twitter/oauth/request_token",
        CannedResponse::text("oauth_token=req-token&oauth_token_secret=req-secret", "text/html"));
    bool answered = false;
    // The callbacks run later, from within runUntil. They capture locals by reference, which is
    // sound only because the test waits for them before it goes on.
    TwitterClient::appClient().requestToken(
        false, true, std::nullopt, "https://example.test/twitteroauth",
        [&](const TwitterClient::RequestToken&) { answered = true; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    auto request = service_.lastRequest();
    ASSERT_TRUE(request);
    // No token exists at this stage, so the token secret is empty and the signing key rests on the
    // consumer secret alone. The last two arguments replace the test consumer with the built-in
    // one.
    EXPECT_TRUE(signatureHolds(*request, "", "Qw7TzKp3RvYb9HcJm2XaLd6Fe",
                               "Vb4NqX8sLkT2wYh6PzRc9JdM3fGa7UeK5tWo1ZyB8nQs4HxC6j"));
}

TEST_F(TwitterClientTest, WebSignInExchangesTheVerifierForTheUsersToken) {
    service_.route(
        "POST", "/twitter/oauth/request_token",
        CannedResponse::text(
            "oauth_token=req-token&oauth_token_secret=req-secret&oauth_callback_confirmed=true",
            "text/html"));
    service_.route(
        "POST", "/twitter/oauth/access_token",
        CannedResponse::text(
            "oauth_token=user-token&oauth_token_secret=user-secret&user_id=42&screen_name=alice",
            "text/html"));
    // One client serves both steps, because it keeps the request token and its secret between
    // them. accessTokenWithVerifier is given nothing but the verifier.
    TwitterClient client = TwitterClient::appClient();

    std::optional<TwitterClient::RequestToken> requestToken;
    // The flags false and true lead to the authorize page with force_login=true. The opposite
    // pair, used in later tests, leads to the authenticate page without it.
    client.requestToken(
        false, true, std::string("alice"), "https://example.test/twitteroauth",
        [&](const TwitterClient::RequestToken& token) { requestToken = token; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    ASSERT_TRUE(runUntil([&] { return requestToken.has_value(); }));
    EXPECT_EQ(requestToken->token, "req-token");
    // The whole URL is compared as text, so the order of the query parameters counts as well as
    // their values.
    EXPECT_EQ(
        requestToken->authorizeURL,
        service_.baseURL() +
            "/twitter/oauth/authorize?force_login=true&oauth_token=req-token&screen_name=alice");
    // Taken now because lastRequest moves on once the second call is made.
    auto first = service_.lastRequest();
    ASSERT_TRUE(first);
    EXPECT_TRUE(signatureHolds(*first, ""));
    const auto firstOAuth = authorizationParameters(*first->header("Authorization"));
    // The callback address travels as a signed oauth_* parameter of the header.
    EXPECT_EQ(valueOf(firstOAuth, "oauth_callback"), "https://example.test/twitteroauth");
    EXPECT_EQ(valueOf(firstOAuth, "oauth_token"), std::nullopt);

    std::optional<TwitterClient::AccessToken> accessToken;
    client.accessTokenWithVerifier(
        std::string("pin-1234"),
        [&](const TwitterClient::AccessToken& token) { accessToken = token; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    ASSERT_TRUE(runUntil([&] { return accessToken.has_value(); }));
    EXPECT_EQ(accessToken->token, "user-token");
    EXPECT_EQ(accessToken->tokenSecret, "user-secret");
    EXPECT_EQ(accessToken->userID, "42");
    EXPECT_EQ(accessToken->screenName, "alice");
    // The exchange also changes the client itself: from here on it holds the user's token in place
    // of the request token.
    EXPECT_EQ(client.accessToken(), "user-token");
    EXPECT_EQ(client.accessTokenSecret(), "user-secret");
    auto second = service_.lastRequest();
    ASSERT_TRUE(second);
    // The exchange is signed with the request token's secret, which the client took from the first
    // answer. Signing it with an empty secret would fail here.
    EXPECT_TRUE(signatureHolds(*second, "req-secret"));
    const auto secondOAuth = authorizationParameters(*second->header("Authorization"));
    EXPECT_EQ(valueOf(secondOAuth, "oauth_token"), "req-token");
    EXPECT_EQ(valueOf(secondOAuth, "oauth_verifier"), "pin-1234");
}

TEST_F(TwitterClientTest, AuthenticatePageWithoutHintsOnASeparateTokenHost) {
    // Points only the OAuth steps at another base path. The request must arrive under /auth, and
    // the page URL must be built from the same base.
    foundation::Config::shared().set("twitter.oauthBaseURL", service_.url("/auth"));
    service_.route("POST", "/auth/oauth/request_token",
                   CannedResponse::text("oauth_token=t&oauth_token_secret=s", "text/html"));
    std::optional<TwitterClient::RequestToken> requestToken;
    // With no failure callback an error goes unreported here, and shows only as runUntil giving
    // up.
    TwitterClient::appClient().requestToken(
        true, false, std::nullopt, "https://example.test/twitteroauth",
        [&](const TwitterClient::RequestToken& token) { requestToken = token; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return requestToken.has_value(); }));
    EXPECT_EQ(requestToken->authorizeURL,
              service_.baseURL() + "/auth/oauth/authenticate?oauth_token=t");
    // The signature is checked against the /auth path actually requested, so signing the URL of
    // the default base would fail.
    EXPECT_TRUE(signatureHolds(*service_.lastRequest(), ""));
}

// The page is told the screen name the application last signed in as, kept past a log-out as a
// browser stays signed in at the network, unless the caller names one; it carries nothing of a
// local world's key.
TEST_F(TwitterClientTest, ThePageNamesTheScreenNameLastSignedInAs) {
    service_.route("POST", "/twitter/oauth/request_token",
                   CannedResponse::text("oauth_token=req-token&oauth_token_secret=s", "text/html"));
    service_.route("POST", "/twitter/oauth/access_token",
                   CannedResponse::text("oauth_token=u&oauth_token_secret=us&user_id=42&"
                                        "screen_name=alice_example",
                                        "text/html"));
    // Set only to show that it stays out of the page: the exact URL comparisons below would fail
    // if any part of it were added.
    foundation::Config::shared().set("standIn.ownerKey", "owner-key-0123");
    // Starts each request on a fresh client, so a screen name that appears without being passed in
    // must have been kept outside the client object.
    auto pageOf = [&](const std::optional<std::string>& screenName) {
        std::optional<TwitterClient::RequestToken> requestToken;
        TwitterClient::appClient().requestToken(
            true, false, screenName, "https://example.test/twitteroauth",
            [&](const TwitterClient::RequestToken& token) { requestToken = token; }, nullptr);
        // An EXPECT rather than an ASSERT, because ASSERT macros return without a value and this
        // lambda returns a string. An unanswered request gives an empty URL, which fails the
        // comparison in the caller.
        EXPECT_TRUE(runUntil([&] { return requestToken.has_value(); }));
        return requestToken ? requestToken->authorizeURL : "";
    };
    const std::string page = service_.baseURL() + "/twitter/oauth/authenticate?";
    // Must run before the sign-in below, while no name has been remembered yet.
    EXPECT_EQ(pageOf(std::nullopt), page + "oauth_token=req-token");
    TwitterClient client = TwitterClient::appClient();
    client.requestToken(true, false, std::nullopt, "https://example.test/twitteroauth", nullptr,
                        nullptr);
    // This call has no callbacks, so the service's counter is what can be waited on. The first
    // pageOf made request 1 and this is request 2. Another request added above would change the
    // number.
    ASSERT_TRUE(runUntil([&] { return service_.requestCount() == 2; }));
    bool signedIn = false;
    client.accessTokenWithVerifier(
        std::string("v"), [&](const TwitterClient::AccessToken&) { signedIn = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return signedIn; }));
    EXPECT_EQ(pageOf(std::nullopt), page + "oauth_token=req-token&screen_name=alice_example");
    // The name given by the caller wins over the remembered alice_example.
    EXPECT_EQ(pageOf(std::string("bob")), page + "oauth_token=req-token&screen_name=bob");
}

TEST_F(TwitterClientTest, VerifyCredentialsAndUserLookupAreSignedWithTheUserToken) {
    service_.route("GET", "/twitter/account/verify_credentials.json",
                   CannedResponse::json({{"screen_name", "alice"}, {"id_str", "42"}}));
    service_.route("GET", "/twitter/users/show.json",
                   CannedResponse::json({{"id_str", "42"},
                                         {"name", "Alice"},
                                         {"screen_name", "alice"},
                                         {"profile_image_url", "http://img.test/a_normal.png"}}));
    TwitterClient client = TwitterClient::userClient("user-token", "user-secret");

    std::optional<std::string> userName;
    // The callback receives the screen name out of the answer, not the numeric id.
    client.verifyCredentials([&](const std::string& name) { userName = name; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return userName.has_value(); }));
    EXPECT_EQ(*userName, "alice");
    EXPECT_TRUE(signatureHolds(*service_.lastRequest(), "user-secret"));

    std::optional<Json> user;
    // A space and a plus sign are the characters query encoding most easily confuses: a plus sent
    // unescaped would be read back as a space.
    client.userInformation(
        "al ice+bob", [&](const Json& value) { user = value; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return user.has_value(); }));
    EXPECT_EQ(foundation::json::string(*user, "name"), "Alice");
    const auto lookup = service_.lastRequest();
    // Compares the decoded value, so it holds however the space was escaped on the way.
    EXPECT_EQ(lookup->queryValue("screen_name"), "al ice+bob");
    // Here the signature covers a query parameter, so escaping it one way for the URL and another
    // way for the base string would break the check.
    EXPECT_TRUE(signatureHolds(*lookup, "user-secret"));
}

TEST_F(TwitterClientTest, StatusWithMediaIsAMultipartPostSignedWithoutItsFields) {
    service_.route("POST", "/twitter/statuses/update_with_media.json",
                   CannedResponse::json({{"id_str", "1"}}));
    // The explicit length keeps the zero byte near the end: 4 + 13 + 2 = 19 bytes. Built from the
    // literal alone, the string would stop at that zero byte, and the test would no longer show
    // that binary content survives.
    const std::string jpeg("\xFF\xD8\xFF\xE0 photo bytes \x00\x01", 19);
    bool posted = false;
    TwitterClient::userClient("user-token", "user-secret")
        .postStatusWithMedia(
            "Hello & welcome\nhttp://share.test/p/1", jpeg, [&](const Json&) { posted = true; },
            [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    ASSERT_TRUE(runUntil([&] { return posted; }));
    const auto request = service_.lastRequest();
    // The ampersand and the line break would be altered if the status were form-encoded inside a
    // multipart part, so the text must come back exactly.
    EXPECT_EQ(request->formValue("status"), "Hello & welcome\nhttp://share.test/p/1");
    const auto* media = request->part("media[]");
    // An ASSERT, because the pointer is dereferenced next.
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->content, jpeg);
    EXPECT_EQ(media->contentType, "image/jpeg");
    // The content type is not form-encoded, so signatureHolds leaves the body out and expects the
    // client to have done the same.
    EXPECT_TRUE(signatureHolds(*request, "user-secret"));
}

TEST_F(TwitterClientTest, StatusWithTrimUserSignsTheFormBody) {
    service_.route("POST", "/twitter/statuses/update.json",
                   CannedResponse::json({{"id_str", "2"}}));
    bool posted = false;
    TwitterClient::userClient("user-token", "user-secret")
        .postStatus(
            "@bob join me!", true, [&](const Json&) { posted = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return posted; }));
    const auto request = service_.lastRequest();
    EXPECT_EQ(request->formValue("status"), "@bob join me!");
    EXPECT_EQ(request->formValue("trim_user"), "true");
    // Both fields are part of the base string here, unlike in the multipart post above.
    EXPECT_TRUE(signatureHolds(*request, "user-secret"));
}

// One failed answer and the error expected from it.
struct TwitterErrorCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    CannedResponse answer;
    const char* domain;
    // Holds a code from Twitter's error list, an HTTP status or one of the client's own codes. The
    // domain tells which.
    long code;
};

// Adds the parameter to the ordinary fixture, so these cases run with the same service, consumer
// and settings.
class TwitterClientErrorTest : public TwitterClientTest,
                               public ::testing::WithParamInterface<TwitterErrorCase> {};

TEST_P(TwitterClientErrorTest, FailedAnswersGiveAClearError) {
    service_.route("POST", "/twitter/statuses/update.json", GetParam().answer);
    std::optional<foundation::Error> error;
    bool succeeded = false;
    TwitterClient::userClient("t", "s").postStatus(
        "hi", false, [&](const Json&) { succeeded = true; },
        [&](const foundation::Error& e) { error = e; });
    // Waits for either outcome, so an unexpected success fails at the next line instead of running
    // out the wait.
    ASSERT_TRUE(runUntil([&] { return error.has_value() || succeeded; }));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, GetParam().domain);
    EXPECT_EQ(error->code, GetParam().code);
    // Only presence is checked, since the wording may come from the answer or from the client.
    EXPECT_FALSE(error->localizedDescription().empty());
}

// A code in Twitter's own error list wins over the HTTP status: 187 is expected although the
// status is 403. Without such a list the status itself becomes the code, as with 401. Broken JSON
// under status 200 has no failing status to report, so it gets kTwitterBadAnswer.
INSTANTIATE_TEST_SUITE_P(
    Answers, TwitterClientErrorTest,
    ::testing::Values(
        TwitterErrorCase{
            "Duplicate",
            CannedResponse::json(
                {{"errors", {{{"code", 187}, {"message", "Status is a duplicate."}}}}}, 403),
            kits::kTwitterAPIErrorDomain, 187},
        TwitterErrorCase{
            "ExpiredToken",
            CannedResponse::json(
                {{"errors", {{{"code", 89}, {"message", "Invalid or expired token."}}}}}, 401),
            kits::kTwitterAPIErrorDomain, 89},
        TwitterErrorCase{"UnauthorizedWithoutErrorList",
                         CannedResponse::text("<html>no</html>", "text/html", 401),
                         kits::kTwitterHTTPErrorDomain, 401},
        TwitterErrorCase{"BadJSON", CannedResponse::text("{\"id_str\":", "application/json", 200),
                         kits::kTwitterHTTPErrorDomain, kits::kTwitterBadAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

// Reverse auth: the application signs for a header, the device's own credential signs the
// exchange of it for a token of this application.
TEST_F(TwitterClientTest, ReverseAuthHeaderThenTheDeviceSignedExchange) {
    // The service's answer is itself a header, to be handed on character for character. Parsing
    // and rebuilding it could change what was signed.
    const std::string header = "OAuth oauth_consumer_key=\"test-consumer-key\", oauth_nonce=\"n\"";
    service_.route("POST", "/twitter/oauth/request_token",
                   CannedResponse::text(header, "text/plain"));
    service_.route("POST", "/twitter/oauth/access_token",
                   CannedResponse::text("user_id=7&screen_name=bob", "text/html"));
    std::optional<std::string> given;
    TwitterClient::appClient().reverseAuthToken(
        [&](const std::string& answer) { given = answer; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    ASSERT_TRUE(runUntil([&] { return given.has_value(); }));
    EXPECT_EQ(*given, header);
    auto first = service_.lastRequest();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->formValue("x_auth_mode"), "reverse_auth");
    EXPECT_TRUE(signatureHolds(*first, ""));
    // The application has no user token here, so the header must leave the parameter out rather
    // than send it empty.
    EXPECT_EQ(valueOf(authorizationParameters(*first->header("Authorization")), "oauth_token"),
              std::nullopt);

    // A credential that no longer holds gives no token: the caller decides what follows.
    const kits::DeviceTwitterAccount account{"id-1", "bob", "device-token", "device-secret"};
    std::optional<TwitterClient::AccessToken> exchanged;
    TwitterClient::deviceClient(account).reverseAuthAccessToken(
        header, [&](const TwitterClient::AccessToken& token) { exchanged = token; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    ASSERT_TRUE(runUntil([&] { return exchanged.has_value(); }));
    // An answer without a token still reaches the success callback, with the token empty. The
    // verifier exchange is stricter and reports a token without its secret as an error.
    EXPECT_TRUE(exchanged->token.empty());
    EXPECT_EQ(exchanged->screenName, "bob");
    auto second = service_.lastRequest();
    ASSERT_TRUE(second);
    // Names the consumer the new token is meant for: this application, as given in the settings.
    EXPECT_EQ(second->formValue("x_reverse_auth_target"), kConsumerKey);
    EXPECT_EQ(second->formValue("x_reverse_auth_parameters"), header);
    // Signed with the device account's secret and still under the test consumer, which is
    // signatureHolds' default.
    EXPECT_TRUE(signatureHolds(*second, "device-secret"));
    EXPECT_EQ(valueOf(authorizationParameters(*second->header("Authorization")), "oauth_token"),
              "device-token");

    // A body that is no header is refused.
    service_.route("POST", "/twitter/oauth/request_token",
                   CannedResponse::text("<html>error</html>", "text/html"));
    std::optional<foundation::Error> refused;
    // The success callback fails the test, so an error page cannot pass for a header.
    TwitterClient::appClient().reverseAuthToken([](const std::string&) { ADD_FAILURE(); },
                                                [&](const foundation::Error& e) { refused = e; });
    ASSERT_TRUE(runUntil([&] { return refused.has_value(); }));
    EXPECT_EQ(refused->domain, kits::kTwitterOAuthErrorDomain);
}

TEST_F(TwitterClientTest, RefusedTokenExchangesAreOAuthErrors) {
    service_.route(
        "POST", "/twitter/oauth/request_token",
        CannedResponse::text("Failed to validate oauth signature and token", "text/plain", 401));
    // A token without its secret is not a usable pair.
    service_.route("POST", "/twitter/oauth/access_token",
                   CannedResponse::text("oauth_token=only", "text/html"));
    std::optional<foundation::Error> first;
    TwitterClient client = TwitterClient::appClient();
    // The plain-text 401 is reported in the OAuth domain, not the HTTP domain that a failed status
    // post uses.
    client.requestToken(
        false, true, std::nullopt, "https://example.test/twitteroauth",
        [](const TwitterClient::RequestToken&) { ADD_FAILURE(); },
        [&](const foundation::Error& e) { first = e; });
    ASSERT_TRUE(runUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first->domain, kits::kTwitterOAuthErrorDomain);
    EXPECT_EQ(first->code, kits::kTwitterOAuthExchangeFailed);

    std::optional<foundation::Error> second;
    client.accessTokenWithVerifier(
        std::nullopt, [](const TwitterClient::AccessToken&) { ADD_FAILURE(); },
        [&](const foundation::Error& e) { second = e; });
    ASSERT_TRUE(runUntil([&] { return second.has_value(); }));
    EXPECT_EQ(second->domain, kits::kTwitterOAuthErrorDomain);
    EXPECT_EQ(second->code, kits::kTwitterOAuthExchangeFailed);
    // The failed exchange must leave no half-finished sign-in behind: the client still has no
    // access token.
    EXPECT_TRUE(client.accessToken().empty());
}

// A local world standing in for Twitter refuses, at its gate, a program that is not its owner's,
// in its own envelope: the refusal goes with the error, for the application to read its code;
// Twitter's own refusals and other error bodies do not.
TEST_F(TwitterClientTest, ALocalWorldsRefusalGoesWithTheError) {
    // The code is a string here, while Twitter's error list uses numbers.
    const Json refusal{{"code", "err.403"}, {"message", "not yours"}};
    struct Case {
        const char* name;
        CannedResponse answer;
        // The refusal expected inside the error, or nullopt when the error must carry none.
        std::optional<Json> carried;
    };
    // The rows after the first each depart from the envelope in one respect or more: another
    // shape, no status field, a success status or no body. All of them must still end in the
    // failure callback, the 200 included, since its body holds no token.
    const Case cases[] = {
        {"the world's envelope", CannedResponse::json({{"status", 0}, {"error", refusal}}, 403),
         refusal},
        {"Twitter's own error list",
         CannedResponse::json({{"errors", {{{"code", 89}, {"message", "Invalid token"}}}}}, 403),
         std::nullopt},
        {"an error that is not the world's",
         CannedResponse::json({{"error", {{"code", 100}, {"message", "x"}}}}, 403), std::nullopt},
        {"an envelope with a success status",
         CannedResponse::json({{"status", 0}, {"error", refusal}}, 200), std::nullopt},
        {"no body", CannedResponse::text("", "text/plain", 403), std::nullopt},
    };
    for (const auto& c : cases) {
        // Routing the same path again replaces the answer of the previous round.
        service_.route("POST", "/twitter/oauth/request_token", c.answer);
        std::optional<foundation::Error> error;
        TwitterClient::appClient().requestToken(
            false, true, std::nullopt, "https://example.test/twitteroauth",
            [](const TwitterClient::RequestToken&) { ADD_FAILURE(); },
            [&](const foundation::Error& e) { error = e; });
        ASSERT_TRUE(runUntil([&] { return error.has_value(); })) << c.name;
        // A null pointer means the error has no such entry, which is what the rows without a
        // refusal expect.
        const Json* carried = foundation::json::get(error->userInfo(), "error");
        if (c.carried) {
            ASSERT_NE(carried, nullptr) << c.name;
            EXPECT_EQ(*carried, *c.carried) << c.name;
            // The refusal's own message becomes the text shown to the user.
            EXPECT_EQ(error->localizedDescription(), "not yours") << c.name;
            EXPECT_EQ(foundation::json::string(error->userInfo(), "HTTPStatusCode"), "403")
                << c.name;
        } else {
            EXPECT_EQ(carried, nullptr) << c.name;
            EXPECT_EQ(error->domain, kits::kTwitterOAuthErrorDomain) << c.name;
        }
    }
}

TEST_F(TwitterClientTest, NoConnectionGivesTheTransportError) {
    // Changed before the client is made, so that its request goes to an address that gives no
    // answer.
    foundation::Config::shared().set("twitter.baseURL", service_.silentURL());
    std::optional<foundation::Error> error;
    TwitterClient::userClient("t", "s").verifyCredentials(
        [](const std::string&) { ADD_FAILURE(); }, [&](const foundation::Error& e) { error = e; });
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
    // The transport's own domain comes through unchanged, so a caller can tell a lost connection
    // from a refusal by Twitter.
    EXPECT_EQ(error->domain, foundation::kURLErrorDomain);
}

}  // namespace
