/*
 * Runs changes against an LRVUserAccount loaded from stored data and checks four things after
 * each: the returned result, the error, what the account holds, and what the stores and observers
 * saw. A transaction hands its lambda an LRVMutableUserAccount copy, so a change that is refused
 * leaves the account as it was. Stored data has to be in place before initWithSavedAttributes,
 * which reads it. The last test uses the single-value save calls, whose result tells whether
 * anything changed.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LRVUserAccountObserver.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestFixture.h"

using namespace accounttest;

namespace {

class LRVUserAccountTransactionsTest : public testsupport::Fixture {
  protected:
    // Every later keychain read and write fails: the store's folder becomes a file.
    void breakKeychain() {
        // The folder has to go first, because an output stream can't open a path that is still a
        // directory. The temporary stream closes at the end of its statement, so the file exists
        // when the method returns.
        std::filesystem::remove_all(keychainDir());
        std::ofstream(keychainDir()) << "not a folder";
    }
};

// Counts notifications whatever keys they carry, so a count of 0 shows that failed transactions
// stayed silent.
struct CountingObserver : LRVUserAccountObserver {
    int updates = 0;
    void userAccountDidUpdate(LRVUserAccount&, const std::set<std::string>&) override { ++updates; }
};

TEST_F(LRVUserAccountTransactionsTest, MissingTokenFailsWithoutRepairAndIsRepairedWithIt) {
    storeMember(123);
    auto account = LRVUserAccount::initWithSavedAttributes();
    auto dropToken = [](LRVMutableUserAccount& copy) { copy.setSNSToken(nullptr); };

    // This variant takes no error and does not repair, so the missing token makes it fail.
    EXPECT_FALSE(account->updateAccountWithTransactionIgnoreErrors(dropToken));
    foundation::Error error;
    // The third argument turns repair off. The same change then fails with code 104, and the
    // account still holds "service-token".
    EXPECT_FALSE(account->updateAccountWithTransaction(dropToken, &error, false));
    EXPECT_EQ(error.code, 104);
    EXPECT_EQ(account->SNSToken(), std::optional<std::string>("service-token"));

    // With the third argument left out, repair is on: the cleared token is replaced by "a", in the
    // account and in the keychain alike.
    ASSERT_TRUE(account->updateAccountWithTransaction(dropToken, &error));
    EXPECT_EQ(account->SNSToken(), std::optional<std::string>("a"));
    EXPECT_EQ(storedItem("snsToken"), std::optional<std::string>("a"));
}

// Stored data for which a repair pass changes nothing ends as a failed repair instead of
// looping.
TEST_F(LRVUserAccountTransactionsTest, RepairLoopIsBounded) {
    struct Case {
        const char* name;
        std::function<void(LRVMutableUserAccount&)> change;
    };
    const Case cases[] = {
        {"device-only with empty IDS token", [](auto& c) { c.setIDSToken(""); }},
        {"device-only with identifier 0",
         [](auto& c) {
             c.setSNSIdentifier(0);
             c.setSNSToken("t");
         }},
        {"negative level", [](auto& c) { c.setLevel(-1); }},
        {"member with partial token-server data",
         [](auto& c) {
             c.setLevel(1);
             c.setIDSToken("only");
         }},
    };
    storeDeviceOnly();
    // One account serves all the cases. That works because each transaction has to fail and leave
    // it unchanged; if one succeeded, the next case would start from altered data.
    auto account = LRVUserAccount::initWithSavedAttributes();
    auto observer = std::make_shared<CountingObserver>();
    account->addObserver(observer);
    for (const auto& c : cases) {
        // A fresh error for each case, so a domain or code left by the previous one can't satisfy
        // the checks.
        foundation::Error error;
        EXPECT_FALSE(account->updateAccountWithTransaction(c.change, &error)) << c.name;
        EXPECT_EQ(error.domain, "LRVUserAccountError") << c.name;
        EXPECT_EQ(error.code, 200) << c.name;
        EXPECT_EQ(error.localizedDescription(), "Repair is failed");
    }
    // Checked once after the loop, so it covers every case: no observer call, the level still 0
    // although two cases set -1 and 1, and no IDS token stored although two cases set one.
    EXPECT_EQ(observer->updates, 0);
    EXPECT_EQ(account->level(), std::optional<std::int64_t>(0));
    EXPECT_FALSE(storedItem("idsToken", "LirvaneIDS"));
}

TEST_F(LRVUserAccountTransactionsTest, RepairTable) {
    struct Case {
        const char* name;
        std::function<void(LRVMutableUserAccount&)> change;
        std::int64_t level;
        bool hasFacebook;
        bool hasTwitter;
    };
    // Each row gives the level and links expected after repair. In the first, clearing the
    // Facebook identifier leaves the token "fbt" without its partner, so the Facebook link goes
    // while level 1 and the Twitter link stay.
    const Case cases[] = {
        {"half Facebook link is dropped", [](auto& c) { c.setFacebookID(nullptr); }, 1, false,
         true},
        {"half Twitter link is dropped", [](auto& c) { c.setTwitterTokenSecret(nullptr); }, 1, true,
         false},
        {"level 2 becomes member", [](auto& c) { c.setLevel(2); }, 1, true, true},
        // Links are not checked for a device-only user, so they stay.
        {"member without token-server data becomes device-only",
         [](auto& c) {
             c.setIDSToken(nullptr);
             c.setIDSEmergencyToken(nullptr);
             c.setIDSUserID(nullptr);
             c.setSNSIdentifier(nullptr);
         },
         0, true, true},
    };
    for (const auto& c : cases) {
        // Everything is stored again for each row, since the previous row's repair may have
        // removed a link or changed the level. The account is created only after the last item is
        // in place.
        storeMember(5);
        storeItem("facebookId", "fb");
        storeItem("facebookToken", "fbt");
        storeItem("twitterId", "tw");
        storeItem("twitterToken", "twt");
        storeItem("twitterTokenSecret", "tws");
        auto account = LRVUserAccount::initWithSavedAttributes();
        foundation::Error error;
        ASSERT_TRUE(account->updateAccountWithTransaction(c.change, &error))
            << c.name << ": " << error.description();
        EXPECT_EQ(account->level(), std::optional<std::int64_t>(c.level)) << c.name;
        EXPECT_EQ(account->hasFacebookAccount(), c.hasFacebook) << c.name;
        EXPECT_EQ(account->hasTwitterAccount(), c.hasTwitter) << c.name;
        // What the account holds is what a restart reads.
        auto reloaded = LRVUserAccount::initWithSavedAttributes();
        // Goes through all the keychain keys, not just the changed one, so a repair that altered
        // another value only in memory would show up too.
        for (const auto& key : LRVUserAccount::keysForKeychain()) {
            EXPECT_EQ(reloaded->valueForKey(key), account->valueForKey(key)) << c.name << key;
        }
    }
}

TEST_F(LRVUserAccountTransactionsTest, KeychainWriteFailureFailsTheTransaction) {
    storeDeviceOnly();
    auto account = LRVUserAccount::initWithSavedAttributes();
    auto observer = std::make_shared<CountingObserver>();
    account->addObserver(observer);
    // Breaks the store only after the account has loaded, so the failure comes from writing and
    // not from reading the starting data.
    breakKeychain();

    foundation::Error error;
    EXPECT_FALSE(account->updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) {
            // Sets the level together with identifier, token and IDS values, so that the
            // unwritable keychain, not incomplete member data, is what fails. The error
            // accordingly has the domain "Lirvane" and not "LRVUserAccountError".
            copy.setLevel(1);
            copy.setSNSIdentifier(9);
            copy.setSNSToken("token");
            copy.setIDSToken("ids");
            copy.setIDSEmergencyToken(kEmergencyToken);
            copy.setIDSUserID("user");
            // This setting belongs to the user defaults, not the keychain. Including it shows that
            // a keychain failure also keeps the other store from being written.
            copy.setDevicePushNotificationsEnabled(true);
        },
        &error));
    EXPECT_EQ(error.domain, "Lirvane");
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(observer->updates, 0);
    // Neither the account nor either store took any part of the change.
    EXPECT_TRUE(account->isROMUser());
    EXPECT_FALSE(account->SNSIdentifier());
    EXPECT_FALSE(account->devicePushNotificationsEnabled());
    EXPECT_FALSE(foundation::UserDefaults::standard().objectForKey("setting_Notification"));

    EXPECT_FALSE(account->updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& copy) { copy.setDeviceToken("00ab"); }));
    EXPECT_FALSE(account->deviceToken());
}

TEST_F(LRVUserAccountTransactionsTest, SaveOperationsReportChanges) {
    storeDeviceOnly();
    auto account = LRVUserAccount::initWithSavedAttributes();
    // False here means unchanged, not failed: "en" is already the language held, while "fr"
    // differs and is written.
    EXPECT_FALSE(account->saveKeychainValue("en", "deviceLanguageCode"));
    EXPECT_TRUE(account->saveKeychainValue("fr", "deviceLanguageCode"));
    EXPECT_EQ(storedItem("locale"), std::optional<std::string>("fr"));
    EXPECT_TRUE(account->saveKeychainValue(true, "SNSIsEmailAddressVerified"));
    EXPECT_EQ(storedItem("snsIsEmailAddressVerified"), std::optional<std::string>("1"));
    // The device token's blank form is no value: nothing to delete, nothing changed.
    EXPECT_FALSE(account->saveKeychainValue("  ", "deviceToken"));
    // A null value deletes the stored item, which counts as a change because "1" was there.
    EXPECT_TRUE(account->saveKeychainValue(nullptr, "SNSIsEmailAddressVerified"));
    EXPECT_FALSE(storedItem("snsIsEmailAddressVerified"));
    EXPECT_TRUE(account->saveUserDefaultValue(1, "SNSPushNotificationFromLikes"));
    EXPECT_FALSE(account->saveUserDefaultValue(1, "SNSPushNotificationFromLikes"));
    // The text "1" is converted to the key's number type before the comparison, so it equals the 1
    // already held and nothing changes.
    EXPECT_FALSE(account->saveUserDefaultValue("1", "SNSPushNotificationFromLikes"));
    // Values arrive as the service sent them; the account keeps them in the key's type.
    EXPECT_TRUE(account->saveKeychainValue(7, "SNSDisplayName"));
    EXPECT_EQ(account->valueForKey("SNSDisplayName"), "7");
    EXPECT_EQ(storedItem("displayName"), std::optional<std::string>("7"));
    EXPECT_TRUE(account->saveUserDefaultValue("2", "SNSPushNotificationFromComments"));
    EXPECT_EQ(account->valueForKey("SNSPushNotificationFromComments"), 2);
    // An array has no form as this key's text, so it is not taken and the name stays unset.
    EXPECT_TRUE(account->saveKeychainValue(Json::array({1}), "twitterName") == false);
    EXPECT_FALSE(account->twitterName());

    breakKeychain();
    foundation::Error error;
    // A single save passes on the keychain's own status error, unlike the transaction above, and
    // the account keeps "fr" when the write fails.
    EXPECT_FALSE(account->saveKeychainValue("de", "deviceLanguageCode", &error));
    EXPECT_EQ(error.domain, foundation::kOSStatusErrorDomain);
    EXPECT_EQ(account->deviceLanguageCode(), "fr");
}

}  // namespace
