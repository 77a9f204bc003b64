/*
 * Covers the account manager's calls that change a member's profile, phone number, user name, push
 * switches and Facebook or Twitter links. User names and links are first sent to a uniqueness
 * check, and only a successful check leads on to the request that stores them; an identity that is
 * taken is reported to a handler of its own. The tests compare the form values sent with what the
 * shared account holds afterwards. Several change the account between sending and answering, which
 * works because answers are handled only while the test runs the loop.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/LRVInternalError.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/NetworkActivityIndicator.h"

using namespace accounttest;

namespace {

using Text = std::optional<std::string>;

// Every test starts with member 123 signed in and a success waiting for the profile update; the
// other answers are registered by the tests that need them.
class LRVAccountManagerSettingsTest : public AccountRequestFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first, since the member and the answer are added to the state it
        // prepares.
        AccountRequestFixture::SetUp();
        storeMember(123);
        answer("POST", "/accounts/modify/v1", Json{{"status", 1}});
    }
    // A square image with the same two bytes written into every pixel. The test that uses it looks
    // at the object and its width, so the colour does not matter.
    static std::shared_ptr<graphics::Image> picture(int side) {
        auto image = std::make_shared<graphics::Image>(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                auto* pixel = image->pixel(x, y);
                pixel[1] = 200;
                pixel[3] = 255;
            }
        }
        return image;
    }
    // Takes the account to device level without asking the service, so that an answer still under
    // way finds the member gone.
    static void logOutLocally() {
        account().updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& copy) { copy.setLevelToROMDeleteIDSInfo(true); });
    }
};

// A missing description is sent and stored as an empty text, not left out, and without an icon the
// request is not a multipart form.
TEST_F(LRVAccountManagerSettingsTest, DisplayNameWithoutDescriptionOrIcon) {
    auto result = outcome();
    LRVAccountManager::setSNSAccountDisplayName("Hanako", std::nullopt, nullptr, completes(result),
                                                fails(result));
    ASSERT_TRUE(wait(result));
    ASSERT_FALSE(result->error) << result->error->description();
    auto sent = requestsTo("/accounts/modify/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("displayName"), Text("Hanako"));
    EXPECT_EQ(sent[0].formValue("description"), Text(""));
    EXPECT_EQ(sent[0].header("Content-Type")->find("multipart"), std::string::npos);
    EXPECT_EQ(account().SNSDisplayName(), Text("Hanako"));
    EXPECT_EQ(account().SNSDisplayDescription(), Text(""));
}

// The icon ends up in three places: the request's iconFile part, the account's cached image and
// the image file kept for member 123.
TEST_F(LRVAccountManagerSettingsTest, IconIsSentAndBecomesTheCachedIcon) {
    auto icon = picture(40);
    auto result = outcome();
    LRVAccountManager::setSNSAccountDisplayName(std::nullopt, "About me", icon, completes(result),
                                                fails(result));
    ASSERT_TRUE(wait(result));
    ASSERT_FALSE(result->error) << result->error->description();
    auto sent = requestsTo("/accounts/modify/v1");
    ASSERT_EQ(sent.size(), 1u);
    // A missing display name is left out of the form, unlike a missing description, which is sent
    // as an empty text.
    EXPECT_FALSE(sent[0].formValue("displayName"));
    EXPECT_EQ(sent[0].formValue("description"), Text("About me"));
    const auto* part = sent[0].part("iconFile");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->fileName, "icon.jpg");
    EXPECT_EQ(part->contentType, "image/jpeg");
    // This compares pointers, so the cached icon has to be the very image that was passed in, not
    // one decoded again from the file.
    EXPECT_EQ(account().cachedSNSDisplayIcon(), icon);
    auto file = LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(123);
    // Decoding the file shows that a readable image was written, and the width of 40 that it was
    // not scaled on the way.
    auto written = graphics::decodeImageFile(file);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), 40);
}

// The service has accepted the change, so the caller is told of success, but nothing of it may be
// stored once the member has gone.
TEST_F(LRVAccountManagerSettingsTest, AnswerAfterTheMemberChangedAppliesNothing) {
    auto result = outcome();
    LRVAccountManager::setSNSAccountDisplayName("Hanako", "text", nullptr, completes(result),
                                                fails(result));
    // The request is already on its way and its answer has not been handled yet; logging out after
    // wait() would miss the situation being tested.
    logOutLocally();
    ASSERT_TRUE(wait(result));
    EXPECT_EQ(result->completions, 1);
    EXPECT_FALSE(account().SNSDisplayName());
    EXPECT_TRUE(account().isROMUser());

    answer("POST", "/accounts/releaseTwitter/v1", Json{{"status", 1}});
    // The account is at device level from the first half, and the unlink has to complete once even
    // so.
    storeItem("twitterId", "tw-1");
    auto unlinked = outcome();
    LRVAccountManager::unlinkSNSAccountWithTwitterWithCompletion(completes(unlinked),
                                                                 fails(unlinked));
    ASSERT_TRUE(wait(unlinked));
    EXPECT_EQ(unlinked->completions, 1);
}

// What follows an answer is done for the member who sent the request: when another member has
// signed in meanwhile, the answer completes and nothing more is sent or stored for the later one.
TEST_F(LRVAccountManagerSettingsTest, AnAnswerAfterAnotherMemberSignedInGoesNoFurther) {
    const struct {
        const char* name;
        // Starts the call under test with all its handlers reporting to one outcome, so an error
        // from either failure handler would be noticed below.
        std::function<void(const std::shared_ptr<Outcome>&)> send;
        std::vector<std::string> sent;
        std::function<Text()> stored;  // what the later member's account holds of it
    } cases[] = {
        {"the user name, checked first",
         [](const std::shared_ptr<Outcome>& result) {
             LRVAccountManager::setSNSAccountSettingsWithSNSUserName("hanako", 1, completes(result),
                                                                     fails(result), fails(result));
         },
         {"/accounts/uniqueCheck/v1"},
         [] { return account().SNSUserName(); }},
        {"the Twitter link, checked first",
         [](const std::shared_ptr<Outcome>& result) {
             LRVAccountManager::linkSNSAccountWithTwitterID(
                 "tw-1", "t", "s", "TW", "tw", completes(result), fails(result), fails(result));
         },
         {"/accounts/uniqueCheck/v1"},
         [] { return account().twitterID(); }},
        {"the phone number",
         [](const std::shared_ptr<Outcome>& result) {
             LRVAccountManager::setSNSAccountPhoneNumber("+81 90-1234-5678", completes(result),
                                                         fails(result));
         },
         {"/accounts/modify/v1"},
         [] { return account().SNSPhoneNumberHash(); }},
    };
    // Registered once before the loop, so these answers have to outlast startOver(). The settings
    // update is answered too, although no case should reach it: a call that wrongly went on would
    // then store the name and be caught.
    answer("POST", "/accounts/uniqueCheck/v1", Json{{"status", 1}});
    answer("POST", "/settings/update/v2",
           Json{{"status", 1}, {"settings", {{"lirvaneId", "hanako"}}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        storeMember(123);
        auto result = outcome();
        c.send(result);
        // Only the identifier changes, from 123 to 124, after the request was sent and before its
        // answer is handled.
        account().updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& copy) { copy.setSNSIdentifier(124); });
        ASSERT_TRUE(wait(result));
        EXPECT_EQ(result->completions, 1);
        EXPECT_FALSE(result->error);
        // The caller may be told before a follow-up request goes out, so the loop runs until
        // nothing is left to do and only then are the paths compared.
        ASSERT_TRUE(runUntilQuiet());
        EXPECT_EQ(paths(), c.sent);
        // The later member's account must not take over the name, the Twitter identity or the
        // phone number hash that 123 asked for.
        EXPECT_EQ(c.stored(), std::nullopt);
    }
}

// Everything but the digits is dropped before hashing: "+81 90-1234-5678" becomes "819012345678",
// so both spellings give the same hash in the request and in the account.
TEST_F(LRVAccountManagerSettingsTest, PhoneNumbersAreSentAsTheHashOfTheirDigits) {
    const std::string hash = *LRVUtilities::SHA256Hash("819012345678");
    for (const char* number : {"+81 90-1234-5678", "819012345678"}) {
        SCOPED_TRACE(number);
        // Forgets the requests of the previous round, so that index 0 below is the one sent for
        // this number.
        service.clearRequests();
        auto result = outcome();
        LRVAccountManager::setSNSAccountPhoneNumber(number, completes(result), fails(result));
        ASSERT_TRUE(wait(result));
        ASSERT_FALSE(result->error) << result->error->description();
        EXPECT_EQ(requestsTo("/accounts/modify/v1")[0].formValue("phoneNumber"), Text(hash));
        EXPECT_EQ(account().SNSPhoneNumberHash(), Text(hash));
    }

    service.clearRequests();
    auto result = outcome();
    // Without digits there is nothing to hash, so the field is left out of the form. The loop left
    // a hash in the account, so its absence afterwards shows that the call removes the stored
    // number.
    LRVAccountManager::setSNSAccountPhoneNumber("no digits", completes(result), fails(result));
    ASSERT_TRUE(wait(result));
    EXPECT_FALSE(requestsTo("/accounts/modify/v1")[0].formValue("phoneNumber"));
    EXPECT_FALSE(account().SNSPhoneNumberHash());
}

// The name is checked first and then sent to the settings update together with its visibility,
// which travels as openLirvaneIdType.
TEST_F(LRVAccountManagerSettingsTest, UserNameGoesThroughTheCheckThenTheSettingsUpdate) {
    answer("POST", "/accounts/uniqueCheck/v1", Json{{"status", 1}});
    answer("POST", "/settings/update/v2",
           Json{{"status", 1}, {"settings", {{"lirvaneId", "hanako"}, {"openLirvaneIdType", 1}}}});
    auto result = outcome();
    LRVAccountManager::setSNSAccountSettingsWithSNSUserName("hanako", 1, completes(result),
                                                            fails(result), fails(result));
    ASSERT_TRUE(wait(result));
    ASSERT_FALSE(result->error) << result->error->description();
    // The exact list shows that the check comes first and that the profile update is not used for
    // a user name.
    EXPECT_EQ(paths(),
              (std::vector<std::string>{"/accounts/uniqueCheck/v1", "/settings/update/v2"}));
    auto update = requestsTo("/settings/update/v2")[0];
    EXPECT_EQ(update.formValue("lirvaneId"), Text("hanako"));
    EXPECT_EQ(update.formValue("openLirvaneIdType"), Text("1"));
    EXPECT_EQ(account().SNSUserName(), Text("hanako"));
    EXPECT_EQ(account().SNSUserNameVisibility(), std::optional<std::int64_t>(1));
}

TEST_F(LRVAccountManagerSettingsTest, TakenUserNameReachesOnlyTheExistsHandler) {
    answerError("POST", "/accounts/uniqueCheck/v1", "err.005");
    auto result = outcome();
    auto taken = outcome();
    // The middle handler is the one for a name that exists. Completion and general failure both
    // report to result, so result staying undone proves that neither of them ran.
    LRVAccountManager::setSNSAccountSettingsWithSNSUserName("hanako", 1, completes(result),
                                                            fails(taken), fails(result));
    ASSERT_TRUE(wait(taken));
    EXPECT_FALSE(result->done());
    EXPECT_EQ(taken->error->userInfo()["error"]["code"], "err.005");
    // The error also has to carry a text that can be shown to the user.
    EXPECT_FALSE(taken->error->localizedDescription().empty());

    // Without an exists handler nothing runs at all.
    auto silent = outcome();
    LRVAccountManager::setSNSAccountSettingsWithSNSUserName("hanako", 1, completes(silent), nullptr,
                                                            fails(silent));
    // The service client hides the activity indicator as it takes the answer.
    ASSERT_TRUE(runUntil([] {
        return !net::NetworkActivityIndicator::shared().isNetworkActivityIndicatorVisible();
    }));
    // One check from the first call and one from this call: the requests were not cleared in
    // between, and the second proves that the missing handler does not keep the check from being
    // sent.
    EXPECT_EQ(requestsTo("/accounts/uniqueCheck/v1").size(), 2u);
    EXPECT_FALSE(silent->done());
    // A taken name must not reach the settings update, whether or not there is a handler to tell.
    EXPECT_TRUE(requestsTo("/settings/update/v2").empty());
    EXPECT_FALSE(account().SNSUserName());
}

TEST_F(LRVAccountManagerSettingsTest, PushSwitchesOfTheMember) {
    answer(
        "POST", "/settings/update/v2",
        Json{{"status", 1},
             {"settings", {{"pushLikeType", 0}, {"pushCommentType", 1}, {"pushFollowType", 2}}}});
    auto result = outcome();
    // Three different values are passed, so a mix-up between likes, comments and follows would
    // show in the form fields below.
    LRVAccountManager::setSNSAccountSettingsWithPushNotificationFromLikes(
        0, 1, 2, completes(result), fails(result));
    ASSERT_TRUE(wait(result));
    auto sent = requestsTo("/settings/update/v2")[0];
    EXPECT_EQ(sent.formValue("pushLikeType"), Text("0"));
    EXPECT_EQ(sent.formValue("pushCommentType"), Text("1"));
    EXPECT_EQ(sent.formValue("pushFollowType"), Text("2"));
    // These switches belong to the member, so the request carries the member's token; the device
    // switch is sent with the device's tokens instead.
    EXPECT_TRUE(sent.formValue("idsToken"));
    EXPECT_EQ(account().SNSPushNotificationFromFollows(), std::optional<std::int64_t>(2));
}

// The return value tells whether a request was started. Without the device's tokens the call
// returns false, sends nothing and runs no handler, so a caller must not wait for one.
TEST_F(LRVAccountManagerSettingsTest, DevicePushSwitch) {
    auto result = outcome();
    EXPECT_FALSE(
        LRVAccountManager::setROMPushNotificationsEnabled(false, completes(result), fails(result)));
    EXPECT_FALSE(result->done());
    EXPECT_EQ(service.requestCount(), 0u);

    account().updateAccountWithTransactionIgnoreErrors([](LRVMutableUserAccount& copy) {
        // The two tokens go out under different names: this one as deviceToken, the legacy one as
        // token.
        copy.setDeviceToken("00ab10");
        copy.setDeviceLegacyToken("legacy-1");
        copy.setDevicePushNotificationsEnabled(true);
    });
    answer("POST", "/devices/settings/v1", Json{{"status", 1}});
    // The same outcome can be used again, because the first call ran none of its handlers.
    EXPECT_TRUE(
        LRVAccountManager::setROMPushNotificationsEnabled(false, completes(result), fails(result)));
    ASSERT_TRUE(wait(result));
    auto sent = requestsTo("/devices/settings/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("deviceToken"), Text("00ab10"));
    // The switch is sent as a number in text form, so false becomes "0".
    EXPECT_EQ(sent[0].formValue("pushSetting"), Text("0"));
    EXPECT_EQ(sent[0].formValue("token"), Text("legacy-1"));
    EXPECT_FALSE(sent[0].formValue("uuid"));
    EXPECT_EQ(account().devicePushNotificationsEnabled(), std::optional<bool>(false));
}

// A Facebook link with an empty name and a Twitter link without its last value are both refused
// before anything is sent.
TEST_F(LRVAccountManagerSettingsTest, LinksNeedACompleteIdentity) {
    auto facebook = outcome();
    LRVAccountManager::linkSNSAccountWithFacebookID("fb-1", "fb-token", "", completes(facebook),
                                                    fails(facebook), fails(facebook));
    auto twitter = outcome();
    LRVAccountManager::linkSNSAccountWithTwitterID(
        "tw-1", "t", "s", "TW", std::nullopt, completes(twitter), fails(twitter), fails(twitter));
    // Read without waiting, so the handler has to run before the call returns. Both failure
    // handlers share the outcome, so the test does not settle which of them is told.
    ASSERT_TRUE(facebook->error);
    EXPECT_EQ(facebook->error->domain, kLRVInternalErrorDomain);
    // The code tells the two apart: 2 for an incomplete Facebook identity, 1 for an incomplete
    // Twitter identity.
    EXPECT_EQ(facebook->error->code, 2);
    ASSERT_TRUE(twitter->error);
    EXPECT_EQ(twitter->error->code, 1);
    EXPECT_EQ(service.requestCount(), 0u);
}

// Follows a link through the uniqueness check and the profile update, whose success comes from the
// fixture, and then takes the same link away again.
TEST_F(LRVAccountManagerSettingsTest, FacebookLinkChecksThenUpdatesTheProfile) {
    answer("POST", "/accounts/uniqueCheck/v1", Json{{"status", 1}});
    auto result = outcome();
    LRVAccountManager::linkSNSAccountWithFacebookID(
        "fb-1", "fb-token", "FB Name", completes(result), fails(result), fails(result));
    ASSERT_TRUE(wait(result));
    ASSERT_FALSE(result->error) << result->error->description();
    EXPECT_EQ(requestsTo("/accounts/uniqueCheck/v1")[0].formValue("facebookId"), Text("fb-1"));
    auto update = requestsTo("/accounts/modify/v1")[0];
    EXPECT_EQ(update.formValue("facebookToken"), Text("fb-token"));
    EXPECT_EQ(update.formValue("facebookName"), Text("FB Name"));
    EXPECT_EQ(account().facebookID(), Text("fb-1"));
    EXPECT_EQ(account().facebookName(), Text("FB Name"));

    answer("POST", "/accounts/releaseFacebook/v1", Json{{"status", 1}});
    auto unlinked = outcome();
    LRVAccountManager::unlinkSNSAccountWithFacebookWithCompletion(completes(unlinked),
                                                                  fails(unlinked));
    ASSERT_TRUE(wait(unlinked));
    EXPECT_EQ(unlinked->completions, 1);
    // The link made in the first half was confirmed above, so its absence here is the work of the
    // unlink.
    EXPECT_FALSE(account().facebookID());
}

// A refused link must leave the member's present Twitter identity as it was and tell only the
// handler for taken identities.
TEST_F(LRVAccountManagerSettingsTest, TwitterIdentityHeldByAnotherMember) {
    // Identifier, token and secret are stored together, since the account does not keep a Twitter
    // identity that lacks its secret.
    storeItem("twitterId", "tw-old");
    storeItem("twitterToken", "t-old");
    storeItem("twitterTokenSecret", "s-old");
    answerError("POST", "/accounts/uniqueCheck/v1", "err.004");
    auto result = outcome();
    auto taken = outcome();
    LRVAccountManager::linkSNSAccountWithTwitterID("tw-1", "t", "s", "TW", "tw", completes(result),
                                                   fails(taken), fails(result));
    ASSERT_TRUE(wait(taken));
    EXPECT_FALSE(result->done());
    EXPECT_EQ(taken->error->userInfo()["error"]["code"], "err.004");
    // The fixture would answer this request with success, so a link that went on despite the
    // refusal would replace "tw-old" and be noticed.
    EXPECT_TRUE(requestsTo("/accounts/modify/v1").empty());
    EXPECT_EQ(account().twitterID(), Text("tw-old"));
}

// The local link is removed only once the service agrees; after err.003 the identifier is still in
// the account.
TEST_F(LRVAccountManagerSettingsTest, FailedUnlinkReachesItsHandler) {
    answerError("POST", "/accounts/releaseFacebook/v1", "err.003");
    storeItem("facebookId", "fb-1");
    storeItem("facebookToken", "fb-token");
    auto result = outcome();
    LRVAccountManager::unlinkSNSAccountWithFacebookWithCompletion(completes(result), fails(result));
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(account().facebookID(), Text("fb-1"));
}

}  // namespace
