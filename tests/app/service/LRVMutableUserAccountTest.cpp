/*
 * Exercises LRVMutableUserAccount, the copy on which account changes are made, and the rules that
 * keep its fields consistent: which level fits the credentials, which linked-account fields belong
 * together, and what a request or a response may overwrite. Most tests take a member copy, change
 * it through setters, call one operation and compare the fields, with Json null standing for no
 * value. The last one follows the whole login path, from enciphered tokens through the filled copy
 * to its validation by the current account.
 */
#include "app/service/LRVMutableUserAccount.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/NSData+LRVUtilities.h"
#include "platform/foundation/Locale.h"
#include "platform/security/Base64.h"
#include "support/TestFixture.h"

using namespace accounttest;

namespace {

class LRVMutableUserAccountTest : public testsupport::Fixture {};

TEST_F(LRVMutableUserAccountTest, CopiesEveryStoredValue) {
    storeMember(5);
    storeItem("twitterName", "tn");
    auto account = LRVUserAccount::initWithSavedAttributes();
    LRVMutableUserAccount copy(*account);
    // The loop runs over the account's own key list, so a keychain key added later is covered
    // without a change here.
    for (const auto& key : LRVUserAccount::keysForKeychain()) {
        EXPECT_EQ(copy.valueForKey(key), account->valueForKey(key)) << key;
    }
    EXPECT_FALSE(copy.cachedSNSDisplayIcon());
}

TEST_F(LRVMutableUserAccountTest, LevelRepairTable) {
    struct Case {
        const char* name;
        // Applied to a new member copy, so each row states only how it differs from a consistent
        // member. The result is what repairLevelIfNeeded returns; level and token are the values
        // after the call.
        std::function<void(LRVMutableUserAccount&)> change;
        bool result;
        Json level;
        Json token;
    };
    // The stored level is checked against the identifier and the IDS data. A missing or unknown
    // level, such as 3 in the last row, is worked out from them and becomes 1 here. A result of
    // false means that the data contradict each other, and then the level and the token stay
    // untouched.
    const Case cases[] = {
        {"member with blank token gets the placeholder", [](auto& c) { c.setSNSToken(" "); }, true,
         1, "a"},
        {"member keeps its token", [](auto&) {}, true, 1, "token"},
        {"member with only the IDS token",
         [](auto& c) {
             // Only the IDS token is left, so the IDS data are neither complete nor absent, and
             // the repair refuses to choose a level.
             c.setIDSEmergencyToken(nullptr);
             c.setIDSUserID(nullptr);
         },
         false, 1, "token"},
        {"member with full IDS data but no identifier",
         [](auto& c) { c.setSNSIdentifier(nullptr); }, false, 1, "token"},
        {"member without anything becomes device-only",
         [](auto& c) {
             // Without an identifier and IDS data the level drops from 1 to 0, but the token
             // outlives this call. The later row that starts at level 0 is the one that loses its
             // token.
             c.setSNSIdentifier(nullptr);
             c.setIDSToken(nullptr);
             c.setIDSEmergencyToken(nullptr);
             c.setIDSUserID(nullptr);
         },
         true, 0, "token"},
        {"device-only with identifier becomes member", [](auto& c) { c.setLevel(0); }, true, 1,
         "token"},
        {"device-only without member data loses its token",
         [](auto& c) {
             c.setLevel(0);
             // An identifier of "0" counts as none, so this copy has no member data at all.
             c.setSNSIdentifier("0");
             c.setIDSToken(nullptr);
             c.setIDSEmergencyToken(nullptr);
             c.setIDSUserID(nullptr);
         },
         true, 0, nullptr},
        {"no level", [](auto& c) { c.setLevel(nullptr); }, true, 1, "token"},
        {"level 3", [](auto& c) { c.setLevel(3); }, true, 1, "token"},
    };
    for (const auto& c : cases) {
        auto copy = memberCopy();
        c.change(copy);
        EXPECT_EQ(copy.repairLevelIfNeeded(), c.result) << c.name;
        EXPECT_EQ(copy.level(), c.level) << c.name;
        EXPECT_EQ(copy.SNSToken(), c.token) << c.name;
    }
}

TEST_F(LRVMutableUserAccountTest, DeviceRequiredAttributes) {
    const std::string language = foundation::Locale::preferredLanguages().front();

    // Starts without level, language or UUID, but with leftovers of a member. The call must fill
    // in the first three and clear the rest.
    LRVMutableUserAccount empty;
    empty.setSNSToken("stale");
    empty.setFacebookID("fb");
    EXPECT_TRUE(empty.setDeviceRequiredAttributesIfNeeded());
    EXPECT_EQ(empty.level(), 0);
    EXPECT_EQ(empty.deviceLanguageCode(), language);
    EXPECT_TRUE(empty.deviceUUID().is_string());
    // A UUID written as text has 32 hexadecimal digits and 4 hyphens, hence 36 characters.
    EXPECT_EQ(empty.deviceUUID().get<std::string>().size(), 36u);
    for (const char* key : {"SNSToken", "SNSIdentifier", "IDSToken", "facebookID", "twitterID"}) {
        EXPECT_TRUE(empty.valueForKey(key).is_null()) << key;
    }

    auto levelTwo = memberCopy();
    levelTwo.setLevel(2);
    // The result does not tell whether something was repaired: the level goes from 2 to 1 and the
    // call still returns false.
    EXPECT_FALSE(levelTwo.setDeviceRequiredAttributesIfNeeded());
    EXPECT_EQ(levelTwo.level(), 1);

    auto noLevel = memberCopy();
    noLevel.setLevel(nullptr);
    noLevel.setFacebookID("fb");  // without its token
    noLevel.setTwitterID("tw");
    noLevel.setTwitterToken("twt");
    noLevel.setTwitterTokenSecret("tws");
    // A linked account survives only when it is complete: Facebook has an ID but no token and is
    // cleared, while Twitter has its ID, token and secret and stays.
    EXPECT_FALSE(noLevel.setDeviceRequiredAttributesIfNeeded());
    EXPECT_EQ(noLevel.level(), 1);
    EXPECT_TRUE(noLevel.facebookID().is_null());
    EXPECT_EQ(noLevel.twitterID(), "tw");
}

TEST_F(LRVMutableUserAccountTest, LinkingFacebookAndTwitter) {
    auto copy = memberCopy();
    copy.setFacebookAttributesWithFacebookID("fb", "fbt", "Name");
    // The ID is unchanged, so null means "not supplied" and the stored token and name are kept.
    copy.setFacebookAttributesWithFacebookID("fb", nullptr, nullptr);
    EXPECT_EQ(copy.facebookToken(), "fbt");
    EXPECT_EQ(copy.facebookName(), "Name");
    // A new ID belongs to another Facebook account, so here null clears the old token instead of
    // keeping it. The number 12 is stored as the text "12".
    copy.setFacebookAttributesWithFacebookID("other", nullptr, 12);
    EXPECT_EQ(copy.facebookID(), "other");
    EXPECT_TRUE(copy.facebookToken().is_null());
    EXPECT_EQ(copy.facebookName(), "12");

    copy.setTwitterAttributesWithTwitterID("tw", "t", "s", "n", "sn");
    // The same rule applies field by field: the secret is replaced by "s2", while the null token
    // and names keep their values.
    copy.setTwitterAttributesWithTwitterID("tw", nullptr, "s2", nullptr, nullptr);
    EXPECT_EQ(copy.twitterToken(), "t");
    EXPECT_EQ(copy.twitterTokenSecret(), "s2");
    EXPECT_EQ(copy.twitterScreenName(), "sn");
}

TEST_F(LRVMutableUserAccountTest, ProfileFromRequestParameters) {
    auto copy = memberCopy();
    copy.setSNSDisplayDescription("kept");
    copy.setTwitterAttributesWithTwitterID("tw", "t", "s", "n", "sn");
    // A key that is absent leaves its field alone, as with the description; a null value clears
    // it, as with the user name. An empty twitterId unlinks the account, which clears all five
    // Twitter fields although only the ID was sent.
    copy.setSNSAttributesFromRequestParameters(Json{{"displayName", "New"},
                                                    {"lirvaneId", nullptr},
                                                    {"twitterId", ""},
                                                    {"facebookId", "fb"},
                                                    {"facebookToken", "fbt"}});
    EXPECT_EQ(copy.SNSDisplayName(), "New");
    EXPECT_EQ(copy.SNSDisplayDescription(), "kept");
    EXPECT_TRUE(copy.SNSUserName().is_null());
    for (const char* key :
         {"twitterID", "twitterToken", "twitterTokenSecret", "twitterName", "twitterScreenName"}) {
        EXPECT_TRUE(copy.valueForKey(key).is_null()) << key;
    }
    EXPECT_EQ(copy.facebookID(), "fb");
    EXPECT_EQ(copy.facebookToken(), "fbt");
    copy.setSNSAttributesFromRequestParameters(Json::array({1, 2}));  // ignored
    EXPECT_EQ(copy.SNSDisplayName(), "New");
}

TEST_F(LRVMutableUserAccountTest, ProfileFromResponse) {
    auto copy = memberCopy();
    copy.setSNSDisplayName("Kept");
    copy.setSNSPushNotificationFromLikes(1);
    // Absent keys are not treated alike here: the display name keeps its value, but the setting
    // for likes goes from 1 to null because the response does not mention it.
    copy.setSNSAttributesFromResponseJSON(Json{{"iconFile", "https://example.invalid/i"},
                                               {"pushCommentType", 2},
                                               {"description", nullptr}});
    EXPECT_EQ(copy.SNSDisplayName(), "Kept");
    EXPECT_TRUE(copy.SNSPushNotificationFromLikes().is_null());
    EXPECT_EQ(copy.SNSPushNotificationFromComments(), 2);
    EXPECT_EQ(copy.SNSDisplayIconURLString(), "https://example.invalid/i");
    EXPECT_TRUE(copy.SNSDisplayDescription().is_null());
}

// A blank or null renewal must not cost the member the token that still works.
TEST_F(LRVMutableUserAccountTest, RenewedToken) {
    auto copy = memberCopy();
    copy.setRenewedSNSToken("  ");
    EXPECT_EQ(copy.SNSToken(), "token");
    copy.setRenewedSNSToken(nullptr);
    EXPECT_EQ(copy.SNSToken(), "token");
    copy.setRenewedSNSToken("renewed");
    EXPECT_EQ(copy.SNSToken(), "renewed");
}

TEST_F(LRVMutableUserAccountTest, StoringAMemberDeciphersTheTokens) {
    storeDeviceOnly();
    auto& account = LRVAccountManager::currentAccount();
    // The keys form a chain: the first 16 characters of the device UUID decipher the emergency
    // token, and the emergency token, also 16 characters long, deciphers the IDS token. The
    // emergency token therefore has to be handled first.
    const std::string deviceKey = std::string(kDeviceUUID).substr(0, 16);
    const std::string emergency = "ZYXWVUTSRQPONMLK";
    // The enciphered text has three parts separated by commas, and the token is the middle one.
    Json encryptedEmergency = encipher("x," + emergency + ",1767225600", deviceKey);
    Json encryptedToken = encipher("x,plain-ids,1767225600", emergency);

    LRVMutableUserAccount copy(account);
    copy.setSNSDisplayDescription("previous profile");
    copy.setFacebookID("fb");
    // Identifier 1 makes the call with 99 a change of member, which has to clear the description
    // and the Facebook link set above.
    copy.setSNSIdentifier(1);
    copy.setLevelToSNSWithSNSIdentifier(99, "token", "Name", encryptedToken, encryptedEmergency,
                                        "ids-user");
    EXPECT_EQ(copy.level(), 1);
    EXPECT_EQ(copy.SNSIdentifier(), 99);
    EXPECT_EQ(copy.IDSEmergencyToken(), emergency);
    EXPECT_EQ(copy.IDSToken(), "plain-ids");
    EXPECT_EQ(copy.IDSUserID(), "ids-user");
    // A different member: nothing of the previous one stays.
    EXPECT_TRUE(copy.SNSDisplayDescription().is_null());
    EXPECT_TRUE(copy.facebookID().is_null());

    // The same member again keeps the profile.
    copy.setSNSDisplayDescription("profile");
    copy.setLevelToSNSWithSNSIdentifier(99, "token2", "Name", encryptedToken, encryptedEmergency,
                                        "ids-user");
    EXPECT_EQ(copy.SNSDisplayDescription(), "profile");
    EXPECT_EQ(copy.SNSToken(), "token2");
    foundation::Error error;
    EXPECT_TRUE(account.validateTransactionAccount(copy, &error)) << error.description();
}

}  // namespace
