/*
 * Drives the account manager's sign-up and social login calls against canned service answers, then
 * checks the requests that went out, the callback that ran and the values left in the account. A
 * test stores a device-only user or a member, routes the answers, makes the call with outcome
 * callbacks, and usually waits before reading the recorded requests. A sign-up takes two requests,
 * signup and then activate; a social login whose identity is unknown goes through idCheck before
 * those two. The account and the request log outlive a single call, so tests that loop must reset
 * them between rounds.
 */
#include <set>

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVTWManager.h"
#include "app/social/LRVTwitterDefaults.h"
#include "app/support/LRVInternalError.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/TwitterClient.h"

using namespace accounttest;
using testsupport::CannedResponse;

namespace {

using Text = std::optional<std::string>;

// Adds sign-up helpers to the request fixture. Routes have to be in place before signUp is called,
// because the call starts the traffic and the tests read the log afterwards.
class LRVAccountManagerSignUpTest : public AccountRequestFixture {
  protected:
    // Routes both steps of a sign-up. The member's values follow the identifier, so 77 leads to
    // token-77 and user-77, and withUserID false gives an answer without a userId. The activation
    // answers with a bare status, so the member values checked later cannot come from it.
    void answerSignUp(std::int64_t identifier, bool withUserID = true) {
        answer("POST", "/accounts/signup/v1", memberAnswer(identifier, withUserID));
        answer("POST", "/accounts/activate/v1", Json{{"status", 1}});
    }
    // A picture of `width` × `height` pixels: left half red, right half blue.
    void servePicture(const std::string& path, int width, int height) {
        graphics::Image image(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto* pixel = image.pixel(x, y);
                // Integer division sets the border: with a width of 200, columns 0 to 99 are red
                // and 100 to 199 are blue. A crop can therefore be located by its colours.
                pixel[0] = x < width / 2 ? 255 : 0;
                pixel[2] = x < width / 2 ? 0 : 255;
                pixel[3] = 255;
            }
        }
        auto png = graphics::encodePNG(image);
        // The body is built from iterators rather than from a C string, so zero bytes inside the
        // PNG do not cut it short.
        service.route("GET", path,
                      CannedResponse::text(std::string(png.begin(), png.end()), "image/png"));
    }
    // Reduces a request to the names of its form fields. Comparing whole sets makes an unexpected
    // extra field fail a test just as a missing one does, and the order of the fields does not
    // matter.
    static std::set<std::string> keys(const testsupport::RecordedRequest& request) {
        std::set<std::string> names;
        for (const auto& [name, value] : request.formFields)
            names.insert(name);
        return names;
    }
    // Starts a sign-up and returns at once; the caller must wait on the outcome before reading it.
    // The outcome is shared with the callbacks, which may run after this method has returned. The
    // Twitter identity is passed without its secret in each call, so tests that use this helper
    // expect no Twitter values in the request or the account.
    std::shared_ptr<Outcome> signUp(const Text& displayName, const Text& facebookID = {},
                                    const Text& facebookToken = {}, const Text& facebookURL = {},
                                    const Text& twitterURL = {}) {
        auto result = outcome();
        LRVAccountManager::signUpROMToSNSWithDisplayName(
            displayName, facebookID, facebookToken, "FB Name", facebookURL, "tw-1", "tw-token",
            std::nullopt /* no secret: Twitter is dropped */, "TW Name", "tw_screen", twitterURL,
            completes(result), fails(result));
        return result;
    }
};

// Checks which fields a sign-up sends for a given mix of stored values and Facebook arguments, and
// which answers it accepts. A Facebook ID without a token counts as no Facebook identity, so that
// row expects the bare device set. An answer without userId fails for a device-only user, but
// succeeds when the account already holds token-server values to fall back on.
TEST_F(LRVAccountManagerSignUpTest, ParameterSets) {
    const std::set<std::string> device = {"uuid", "locale", "os", "displayName"};
    struct Case {
        const char* name;
        bool member;  // the account holds token-server values
        Text facebookID, facebookToken;
        bool answerHasUserID;
        std::set<std::string> sent;
        bool succeeds;
    };
    const Case cases[] = {
        {"display name only", false, {}, {}, true, device, true},
        {"Facebook without token", false, "fb-1", {}, true, device, true},
        {"complete Facebook",
         false,
         "fb-1",
         "fb-token",
         true,
         {"uuid", "locale", "os", "displayName", "facebookId", "facebookToken", "facebookName"},
         true},
        {"no token-server values, no userId", false, {}, {}, false, device, false},
        {"token-server values held",
         true,
         {},
         {},
         false,
         {"uuid", "locale", "os", "displayName", "idsToken", "userId"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one account and one request log. Without the reset, a member stored by one
        // row would change the next row's parameters, and the count of exactly one sign-up request
        // would no longer hold.
        startOver();
        if (c.member)
            storeMember(5);
        else
            storeDeviceOnly();
        answerSignUp(77, c.answerHasUserID);

        auto result = signUp("Hanako", c.facebookID, c.facebookToken);
        ASSERT_TRUE(wait(result));
        auto sent = requestsTo("/accounts/signup/v1");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(keys(sent[0]), c.sent);
        // No picture URL is given here, so the request must be an ordinary form: no parts and no
        // multipart content type.
        EXPECT_TRUE(sent[0].parts.empty());
        EXPECT_EQ(sent[0].header("Content-Type")->find("multipart"), std::string::npos);
        EXPECT_EQ(sent[0].formValue("displayName"), Text("Hanako"));
        if (c.member) {
            EXPECT_EQ(sent[0].formValue("userId"), Text("ids-user"));
            // The token-server token travels enciphered under the emergency token the account
            // holds, joined by a comma to the current second. Deciphering with that same key gives
            // back both fields.
            EXPECT_EQ(decipher(*sent[0].formValue("idsToken"), kEmergencyToken),
                      "ids-token,1767225600");
        }

        // A rejected sign-up answer must stop the sequence: the error carries code 400, the user
        // stays device-only and no activation goes out. The remaining checks describe a success,
        // hence the continue.
        if (!c.succeeds) {
            ASSERT_TRUE(result->error);
            EXPECT_EQ(result->error->domain, "Lirvane");
            EXPECT_EQ(result->error->code, 400);
            EXPECT_TRUE(account().isROMUser());
            EXPECT_TRUE(requestsTo("/accounts/activate/v1").empty());
            continue;
        }
        ASSERT_FALSE(result->error) << result->error->description();
        EXPECT_EQ(result->completions, 1);
        EXPECT_EQ(account().SNSIdentifier(), std::optional<std::int64_t>(77));
        EXPECT_EQ(account().SNSToken(), Text("token-77"));
        EXPECT_EQ(account().SNSDisplayName(), Text("Hanako"));
        // Mirrors the rule for sending: the Facebook ID is stored when a token came with it. In
        // the row with "fb-1" and no token the expected value is therefore empty.
        EXPECT_EQ(account().facebookID(), c.facebookToken ? c.facebookID : Text());
        EXPECT_FALSE(account().twitterID());
        if (c.member) {
            // The values the device held are kept.
            EXPECT_EQ(account().IDSUserID(), Text("ids-user"));
        } else {
            // A device-only user takes these values from the sign-up answer. They are compared
            // with the plain constants, so the enciphered tokens must have been deciphered before
            // they were stored.
            EXPECT_EQ(account().IDSUserID(), Text("user-77"));
            EXPECT_EQ(account().IDSEmergencyToken(), Text(kPlainEmergencyToken));
            EXPECT_EQ(account().IDSToken(), Text(kPlainIDSToken));
        }
        auto activation = requestsTo("/accounts/activate/v1");
        ASSERT_EQ(activation.size(), 1u);
        EXPECT_EQ(activation[0].formValue("token"), Text("token-77"));
        EXPECT_EQ(activation[0].formValue("uuid"), Text(kDeviceUUID));
        // Activation identifies the new member by the token just received and by the device; the
        // display name belongs to the first request and is not repeated.
        EXPECT_FALSE(activation[0].formValue("displayName"));
    }
}

// The device-only user has no token-server values of its own, so the activation must use the ones
// from the sign-up answer. Deciphering with the emergency token of that answer proves both that
// the new token was sent and that the new key enciphered it.
TEST_F(LRVAccountManagerSignUpTest, ActivationCarriesTheNewTokensEnciphered) {
    storeDeviceOnly();
    answerSignUp(77);
    auto result = signUp("Hanako");
    ASSERT_TRUE(wait(result));
    auto activation = requestsTo("/accounts/activate/v1");
    ASSERT_EQ(activation.size(), 1u);
    EXPECT_EQ(decipher(*activation[0].formValue("idsToken"), kPlainEmergencyToken),
              std::string(kPlainIDSToken) + ",1767225600");
}

// A wide picture is cut to its middle before upload. From 200 by 100 pixels the centred square
// covers columns 50 to 149, so the colour border at column 100 lands at column 50 of the icon.
TEST_F(LRVAccountManagerSignUpTest, ProfilePictureIsSentAsItsCentredSquare) {
    storeDeviceOnly();
    answerSignUp(77);
    servePicture("/pictures/fb.png", 200, 100);
    auto result = signUp("Hanako", "fb-1", "fb-token", service.url("/pictures/fb.png"));
    ASSERT_TRUE(wait(result));
    ASSERT_FALSE(result->error) << result->error->description();

    auto sent = requestsTo("/accounts/signup/v1");
    ASSERT_EQ(sent.size(), 1u);
    const auto* part = sent[0].part("iconFile");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->fileName, "icon.jpg");
    EXPECT_EQ(part->contentType, "image/jpeg");
    EXPECT_EQ(sent[0].formValue("displayName"), Text("Hanako"));
    // The part's content is kept as characters while the decoder takes unsigned bytes; the span
    // views the same memory without copying, so the request must outlive the decoding.
    auto icon = graphics::decodeImage(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(part->content.data()), part->content.size()));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width(), 100);
    EXPECT_EQ(icon->height(), 100);
    // The middle of the picture: red on the left, blue on the right.
    EXPECT_GT(icon->pixel(10, 50)[0], 200);
    // Column 90 of the icon is column 140 of the source, which is blue. A square cut from the left
    // edge would be red here, and one cut from the right edge would be blue at column 10. The
    // limit of 200 instead of 255 leaves room for JPEG loss.
    EXPECT_GT(icon->pixel(90, 50)[2], 200);
    // The transaction wrote it as the member's icon.
    EXPECT_TRUE(std::filesystem::exists(
        LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(77)));
}

// A picture is optional: when it is missing or cannot be decoded, the sign-up goes out as a plain
// form without an icon. The Twitter picture is served properly, so a fallback to it would show up
// among the fetched paths.
TEST_F(LRVAccountManagerSignUpTest, PictureThatDoesNotLoadLeavesThePlainSignUp) {
    storeDeviceOnly();
    answerSignUp(77);
    service.route("GET", "/pictures/text", CannedResponse::text("not a picture"));
    servePicture("/pictures/tw.png", 20, 20);
    for (const char* facebookPicture : {"/pictures/missing", "/pictures/text"}) {
        SCOPED_TRACE(facebookPicture);
        // Clears the first round's traffic, since the checks below expect one sign-up and one
        // picture fetch per round.
        service.clearRequests();
        auto result = signUp("Hanako", "fb-1", "fb-token", service.url(facebookPicture),
                             service.url("/pictures/tw.png"));
        ASSERT_TRUE(wait(result));
        auto sent = requestsTo("/accounts/signup/v1");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].parts.empty());
        // Only the Facebook picture is tried.
        std::vector<std::string> fetched;
        for (const auto& request : service.requests()) {
            if (request.path.rfind("/pictures/", 0) == 0)
                fetched.push_back(request.path);
        }
        EXPECT_EQ(fetched, std::vector<std::string>{facebookPicture});
        // The round has turned the user into a member. Going back to device-only, token-server
        // values included, gives the second round the same starting point as the first.
        account().updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& copy) { copy.setLevelToROMDeleteIDSInfo(true); });
    }
}

// The sign-up answer alone must not make a member. When activation is refused, the caller gets the
// activation's error and the account shows nothing of member 77.
TEST_F(LRVAccountManagerSignUpTest, ActivationFailureLeavesTheDeviceOnlyUser) {
    storeDeviceOnly();
    answer("POST", "/accounts/signup/v1", memberAnswer(77));
    answerError("POST", "/accounts/activate/v1", "err.003");
    auto result = signUp("Hanako");
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->domain, "Lirvane");
    EXPECT_EQ(result->error->userInfo()["error"]["code"], "err.003");
    EXPECT_EQ(result->completions, 0);
    EXPECT_TRUE(account().isROMUser());
    EXPECT_FALSE(account().SNSIdentifier());
}

// Varies one value of a complete login answer at a time to find the border between accepted and
// rejected. The identifier must be positive but may arrive as text, so "77" is stored as the
// number 77. Tokens and userId may not be blank, whereas displayName has to be present but may be
// empty.
TEST_F(LRVAccountManagerSignUpTest, LoginAnswerTests) {
    struct Case {
        const char* name;
        Json changes;  // merged into a complete answer; null removes a key
        bool accepted;
    };
    const Case cases[] = {
        {"complete", Json::object(), true},
        {"identifier 0", {{"identifier", 0}}, false},
        {"identifier -1", {{"identifier", -1}}, false},
        {"identifier as text", {{"identifier", "77"}}, true},
        {"userId of spaces", {{"userId", "   "}}, false},
        {"token missing", {{"token", nullptr}}, false},
        {"idsToken empty", {{"idsToken", ""}}, false},
        {"empty displayName", {{"displayName", ""}}, true},
        {"no displayName", {{"displayName", nullptr}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        storeDeviceOnly();
        Json body = memberAnswer(77);
        // Merge patch semantics: a given value replaces the one in the answer, a null removes its
        // key, and an empty object changes nothing. A row therefore names just what differs from a
        // valid answer.
        body.merge_patch(c.changes);
        answer("POST", "/verifyEmails/emailLogin/v1", body);

        auto result = outcome();
        LRVAccountManager::loginROMToSNSWithSNSUserNameOrSNSEmailAddress(
            "hanako@example.com", "secret", completes(result), fails(result));
        ASSERT_TRUE(wait(result));
        if (c.accepted) {
            ASSERT_FALSE(result->error) << result->error->description();
            EXPECT_EQ(account().SNSIdentifier(), std::optional<std::int64_t>(77));
            EXPECT_EQ(account().IDSToken(), Text(kPlainIDSToken));
        } else {
            ASSERT_TRUE(result->error);
            EXPECT_EQ(result->error->domain, "Lirvane");
            EXPECT_EQ(result->error->code, 400);
            EXPECT_EQ(result->completions, 0);
            EXPECT_TRUE(account().isROMUser());
        }
    }
    auto sent = requestsTo("/verifyEmails/emailLogin/v1");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().formValue("email"), Text("hanako@example.com"));
    EXPECT_EQ(sent.back().formValue("password"), Text("secret"));
}

// An answer with status 1 is not enough for a login: it must also identify a member. The Facebook
// answer carries no identifier at all and the Twitter answer carries 0; both end as error 400.
TEST_F(LRVAccountManagerSignUpTest, IncompleteIdentityAnswersOfSocialLoginsAreAnswerErrors) {
    storeDeviceOnly();
    answer("POST", "/snsLogins/auth/facebook/v1", Json{{"status", 1}});
    answer("POST", "/snsLogins/auth/twitter/v1", Json{{"status", 1}, {"identifier", 0}});
    auto facebook = outcome();
    // The same outcome takes the login completion and the sign-up completion, so a count of zero
    // rules out both.
    LRVAccountManager::loginROMToSNSWithFacebookID("fb-1", "fb-token", "FB Name", std::nullopt,
                                                   std::nullopt, completes(facebook),
                                                   completes(facebook), fails(facebook));
    auto twitter = outcome();
    LRVAccountManager::loginROMToSNSWithTwitterID("tw-1", "tw-token", "tw-secret", "TW", "tw",
                                                  std::nullopt, std::nullopt, completes(twitter),
                                                  completes(twitter), fails(twitter));
    ASSERT_TRUE(wait(facebook));
    ASSERT_TRUE(wait(twitter));
    for (const auto& result : {facebook, twitter}) {
        EXPECT_EQ(result->completions, 0);
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->code, 400);
    }
    EXPECT_TRUE(account().isROMUser());
    auto sent = requestsTo("/snsLogins/auth/twitter/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("twitterTokenSecret"), Text("tw-secret"));
}

// A known Facebook identity is logged in directly. The two completions get separate outcomes to
// show that the login one runs while the sign-up one stays silent.
TEST_F(LRVAccountManagerSignUpTest, FacebookLoginStoresTheMemberAndItsAnswer) {
    storeDeviceOnly();
    Json body = memberAnswer(77);
    body["description"] = "hello";
    body["facebookId"] = "fb-1";
    body["facebookToken"] = "fb-token";
    answer("POST", "/snsLogins/auth/facebook/v1", body);
    auto login = outcome();
    auto signUpCompleted = outcome();
    LRVAccountManager::loginROMToSNSWithFacebookID("fb-1", "fb-token", "FB Name", std::nullopt,
                                                   std::nullopt, completes(login),
                                                   completes(signUpCompleted), fails(login));
    ASSERT_TRUE(wait(login));
    ASSERT_FALSE(login->error) << login->error->description();
    EXPECT_EQ(signUpCompleted->completions, 0);
    EXPECT_EQ(account().SNSIdentifier(), std::optional<std::int64_t>(77));
    EXPECT_EQ(account().SNSDisplayDescription(), Text("hello"));
    EXPECT_EQ(account().facebookID(), Text("fb-1"));
    auto sent = requestsTo("/snsLogins/auth/facebook/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("facebookToken"), Text("fb-token"));
}

// The answer err.097 turns the login into a sign-up: idCheck asks about the identity first, then
// signup and activate follow. No display name is given, so the Facebook name takes its place.
TEST_F(LRVAccountManagerSignUpTest, UnknownFacebookIdentitySignsUpWithTheFacebookName) {
    storeDeviceOnly();
    answerError("POST", "/snsLogins/auth/facebook/v1", "err.097");
    answer("POST", "/accounts/idCheck/v1", Json{{"status", 1}});
    answerSignUp(77);
    auto login = outcome();
    auto signUpCompleted = outcome();
    LRVAccountManager::loginROMToSNSWithFacebookID("fb-1", "fb-token", "FB Name", std::nullopt,
                                                   std::nullopt, completes(login),
                                                   completes(signUpCompleted), fails(login));
    ASSERT_TRUE(wait(signUpCompleted));
    // The login outcome also receives the failure callback, so this covers a reported error as
    // well as a login completion.
    EXPECT_FALSE(login->done());
    EXPECT_EQ(paths(),
              (std::vector<std::string>{"/snsLogins/auth/facebook/v1", "/accounts/idCheck/v1",
                                        "/accounts/signup/v1", "/accounts/activate/v1"}));
    EXPECT_EQ(requestsTo("/accounts/idCheck/v1")[0].formValue("facebookId"), Text("fb-1"));
    auto sent = requestsTo("/accounts/signup/v1")[0];
    EXPECT_EQ(sent.formValue("displayName"), Text("FB Name"));
    EXPECT_EQ(sent.formValue("facebookToken"), Text("fb-token"));
    EXPECT_FALSE(sent.formValue("twitterId"));
    EXPECT_EQ(account().SNSDisplayName(), Text("FB Name"));
    EXPECT_EQ(account().facebookName(), Text("FB Name"));
}

// If the check refuses the identity, its own error reaches the caller, not the err.097 that led to
// it, and no sign-up is sent.
TEST_F(LRVAccountManagerSignUpTest, UnknownFacebookIdentityTakenAfterAllFailsWithTheCheck) {
    storeDeviceOnly();
    answerError("POST", "/snsLogins/auth/facebook/v1", "err.097");
    answerError("POST", "/accounts/idCheck/v1", "err.003");
    auto login = outcome();
    LRVAccountManager::loginROMToSNSWithFacebookID("fb-1", "fb-token", "FB Name", std::nullopt,
                                                   "Given", completes(login), completes(login),
                                                   fails(login));
    ASSERT_TRUE(wait(login));
    ASSERT_TRUE(login->error);
    EXPECT_EQ(login->error->userInfo()["error"]["code"], "err.003");
    EXPECT_TRUE(requestsTo("/accounts/signup/v1").empty());
    EXPECT_TRUE(account().isROMUser());
}

// A Facebook token of spaces and a missing Twitter secret are refused locally, under the internal
// domain and with distinct codes. The errors are read without waiting, so the failure callbacks
// must run before the login calls return.
TEST_F(LRVAccountManagerSignUpTest, IncompleteIdentitiesSendNothing) {
    storeDeviceOnly();
    auto facebook = outcome();
    LRVAccountManager::loginROMToSNSWithFacebookID("fb-1", "  ", "FB Name", std::nullopt,
                                                   std::nullopt, completes(facebook),
                                                   completes(facebook), fails(facebook));
    auto twitter = outcome();
    LRVAccountManager::loginROMToSNSWithTwitterID("tw-1", "tw-token", std::nullopt, "TW", "tw",
                                                  std::nullopt, std::nullopt, completes(twitter),
                                                  completes(twitter), fails(twitter));
    ASSERT_TRUE(facebook->error);
    EXPECT_EQ(facebook->error->domain, kLRVInternalErrorDomain);
    EXPECT_EQ(facebook->error->code, 2);
    ASSERT_TRUE(twitter->error);
    EXPECT_EQ(twitter->error->domain, kLRVInternalErrorDomain);
    EXPECT_EQ(twitter->error->code, 1);
    // Both failed before anything was sent.
    EXPECT_EQ(service.requestCount(), 0u);
}

// The Twitter identity comes from the manager's defaults instead of arguments. An empty name does
// not count as a name, so "tw_screen" becomes the display name. The secret is present here, and
// the Twitter values therefore reach both the request and the account.
TEST_F(LRVAccountManagerSignUpTest, TwitterManagerSignsUpWithTheScreenNameWhenTheNameIsEmpty) {
    storeDeviceOnly();
    auto& twitter = LRVTWManager::sharedManager();
    twitter.setTwitterAPI(std::make_unique<kits::TwitterClient>(
        kits::TwitterClient::userClient("tw-token", "tw-secret")));
    auto& defaults = twitter.defaults();
    defaults.setTwitterID("tw-1");
    defaults.setTwitterToken("tw-token");
    defaults.setTwitterTokenSecret("tw-secret");
    defaults.setTwitterName("");
    defaults.setTwitterScreenName("tw_screen");
    answerError("POST", "/snsLogins/auth/twitter/v1", "err.096");
    answer("POST", "/accounts/idCheck/v1", Json{{"status", 1}});
    answerSignUp(77);

    auto signUpCompleted = outcome();
    LRVAccountManager::loginROMToSNSWithTwitterManager(
        twitter, std::nullopt, nullptr, completes(signUpCompleted), fails(signUpCompleted));
    ASSERT_TRUE(wait(signUpCompleted));
    ASSERT_FALSE(signUpCompleted->error) << signUpCompleted->error->description();
    EXPECT_EQ(requestsTo("/accounts/idCheck/v1")[0].formValue("twitterId"), Text("tw-1"));
    auto sent = requestsTo("/accounts/signup/v1")[0];
    EXPECT_EQ(sent.formValue("displayName"), Text("tw_screen"));
    EXPECT_EQ(sent.formValue("twitterTokenSecret"), Text("tw-secret"));
    EXPECT_EQ(sent.formValue("twitterScreenName"), Text("tw_screen"));
    EXPECT_EQ(account().twitterID(), Text("tw-1"));
    EXPECT_EQ(account().twitterScreenName(), Text("tw_screen"));
}

// For a member the check adds account parameters such as idsToken to those of the caller. Where
// both have a value the caller's wins: the request carries "overwritten" and not the member's own
// token.
TEST_F(LRVAccountManagerSignUpTest, ExistenceCheckUsesTheAccountsLevel) {
    storeMember(5);
    answer("POST", "/accounts/uniqueCheck/v1", Json{{"status", 1}});
    auto result = outcome();
    LRVAccountManager::sharedInstance().requestCheckAccountExistsWithInitialParameters(
        Json{{"lirvaneId", "hanako"}, {"token", "overwritten"}}, completes(result), fails(result));
    ASSERT_TRUE(wait(result));
    EXPECT_EQ(result->completions, 1);
    auto sent = requestsTo("/accounts/uniqueCheck/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("lirvaneId"), Text("hanako"));
    EXPECT_EQ(sent[0].formValue("token"), Text("overwritten"));
    EXPECT_TRUE(sent[0].formValue("idsToken"));
}

}  // namespace
