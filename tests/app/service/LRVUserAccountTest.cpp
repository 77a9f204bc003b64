/*
 * Checks how an account is loaded, normalised, validated, compared, described and given its
 * images. Tests that need saved state write keychain items or user defaults first and then load an
 * account, because values are read at load time. The rules for single values and for whole
 * transactions are laid out as tables, one row per case, with the row printed on failure. Image
 * loading reports through a completion that runs later, so those tests wait for a flag before they
 * look at the result.
 */
#include "app/service/LRVUserAccount.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "support/TestFixture.h"

using namespace accounttest;

namespace {

class LRVUserAccountTest : public testsupport::Fixture {};

// Nothing is stored beforehand, so this fixes the defaults. The level is absent, which differs
// from a stored 0, yet the account already counts as a device-only user.
TEST_F(LRVUserAccountTest, FreshInstallationLoadsAnEmptyDeviceOnlyAccount) {
    auto account = LRVUserAccount::initWithSavedAttributes();
    EXPECT_FALSE(account->level());
    EXPECT_EQ(account->deviceUUID(), "");
    EXPECT_EQ(account->deviceLanguageCode(), "");
    EXPECT_TRUE(account->isROMUser());
    EXPECT_FALSE(account->isSNSUser());
    for (const auto& key : LRVUserAccount::keysForKeychain()) {
        // These two fall back to empty text, checked above, while the other keychain keys are null
        // when nothing is stored.
        if (key == "deviceUUID" || key == "deviceLanguageCode")
            continue;
        EXPECT_TRUE(account->valueForKey(key).is_null()) << key;
    }
    for (const auto& key : LRVUserAccount::keysForUserDefaults()) {
        EXPECT_TRUE(account->valueForKey(key).is_null()) << key;
    }
}

TEST_F(LRVUserAccountTest, KeySetsAndMetadata) {
    // The 26 keychain keys and 5 user defaults keys add up to the 31 grouped keys expected further
    // down. A new stored key changes one of these counts and also needs a group.
    EXPECT_EQ(LRVUserAccount::keysForKeychain().size(), 26u);
    EXPECT_EQ(LRVUserAccount::keysForUserDefaults().size(), 5u);
    auto metadata = LRVUserAccount::keychainMetadataForKey("IDSEmergencyToken");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->account, "emergencyToken");
    EXPECT_EQ(metadata->service, "LirvaneIDS");
    // The keychain account name can differ from the property key: SNSUserName is kept as
    // "lirvaneId". A key that lives in the user defaults has no keychain metadata at all.
    EXPECT_EQ(LRVUserAccount::keychainMetadataForKey("SNSUserName")->account, "lirvaneId");
    EXPECT_FALSE(LRVUserAccount::keychainMetadataForKey("devicePushNotificationsEnabled"));
    EXPECT_EQ(LRVUserAccount::dataTypeForKey("SNSIdentifier"), LRVUserAccount::DataType::Number);
    // This yes-or-no value is typed as a number, not as a boolean.
    EXPECT_EQ(LRVUserAccount::dataTypeForKey("SNSIsGRIDSurveyCompleted"),
              LRVUserAccount::DataType::Number);
    EXPECT_EQ(LRVUserAccount::dataTypeForKey("twitterName"), LRVUserAccount::DataType::String);
    // An unknown key yields None instead of failing. The group check below relies on this to catch
    // a key that is listed but not defined.
    EXPECT_EQ(LRVUserAccount::dataTypeForKey("nothing"), LRVUserAccount::DataType::None);
    // The result lacks the "LRVUserAccount." prefix under which the value is stored in the user
    // defaults.
    EXPECT_EQ(LRVUserAccount::userDefaultsKeyForKey("SNSUserNameVisibility"),
              std::optional<std::string>("SNSUserNameVisibility"));
    EXPECT_FALSE(LRVUserAccount::userDefaultsKeyForKey("SNSToken"));

    // Every stored key belongs to exactly one of the groups the level changes clear.
    using Group = LRVUserAccount::KeyGroup;
    // Counts how often each key is listed. A key named twice, in one group or in two, ends at 2
    // and fails; a key left out makes the total fall short of 31.
    std::map<std::string, int> groupsOf;
    for (Group group :
         {Group::Device, Group::Member, Group::TokenServer, Group::Facebook, Group::Twitter}) {
        for (const auto& key : LRVUserAccount::keysInGroup(group))
            ++groupsOf[key];
    }
    EXPECT_EQ(groupsOf.size(), 31u);
    for (const auto& [key, count] : groupsOf) {
        EXPECT_EQ(count, 1) << key;
        EXPECT_NE(LRVUserAccount::dataTypeForKey(key), LRVUserAccount::DataType::None) << key;
    }
    EXPECT_EQ(LRVUserAccount::keysInGroup(Group::Member).size(), 14u);
    // Compared as a vector, so the order of the keys matters as well as their presence.
    EXPECT_EQ(LRVUserAccount::keysInGroup(Group::TokenServer),
              (std::vector<std::string>{"IDSToken", "IDSEmergencyToken", "IDSUserID"}));
}

TEST_F(LRVUserAccountTest, LoadingNormalisesStoredValues) {
    struct Case {
        // The item is the name in the keychain and the key is the property it loads into;
        // "identifier" feeds SNSIdentifier, for example.
        const char* item;
        const char* stored;
        const char* key;
        Json expected;
    };
    // Numbers are parsed from stored text. An identifier must be positive, so "0" and "-5" load as
    // null, and a device token of blanks does too. A level that cannot be parsed becomes 0, not
    // null.
    const Case cases[] = {
        {"identifier", "0", "SNSIdentifier", nullptr},
        {"identifier", "123", "SNSIdentifier", 123},
        {"identifier", "-5", "SNSIdentifier", nullptr},
        {"deviceToken", "   ", "deviceToken", nullptr},
        {"deviceToken", "ab12", "deviceToken", "ab12"},
        {"level", "1", "level", 1},
        {"level", "junk", "level", 0},
        {"snsIsEmailAddressVerified", "1", "SNSIsEmailAddressVerified", 1},
        {"displayName", "Hanako", "SNSDisplayName", "Hanako"},
    };
    for (const auto& c : cases) {
        // Nothing is cleared between rows, so items of earlier rows stay stored. That does no harm
        // because each row sets its own item again and checks only the key belonging to it.
        storeItem(c.item, c.stored);
        auto account = LRVUserAccount::initWithSavedAttributes();
        EXPECT_EQ(account->valueForKey(c.key), c.expected) << c.item << "=" << c.stored;
    }
}

TEST_F(LRVUserAccountTest, LoadsTheSettingsFromUserDefaults) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(true, "setting_Notification");
    // Stored as text on purpose: the setting is still read as the number 2.
    defaults.setObject("2", "LRVUserAccount.SNSUserNameVisibility");
    defaults.setInteger(1, "LRVUserAccount.SNSPushNotificationFromLikes");
    auto account = LRVUserAccount::initWithSavedAttributes();
    EXPECT_EQ(account->devicePushNotificationsEnabled(), std::optional<bool>(true));
    EXPECT_EQ(account->SNSUserNameVisibility(), std::optional<std::int64_t>(2));
    EXPECT_EQ(account->SNSPushNotificationFromLikes(), std::optional<std::int64_t>(1));
    // A setting that was not stored stays empty, so it can be told apart from a stored 0.
    EXPECT_FALSE(account->SNSPushNotificationFromFollows());
}

TEST_F(LRVUserAccountTest, NormalisingSetter) {
    struct Case {
        const char* key;
        Json value;
        Json expected;
    };
    // The rules depend on the key. A device UUID that is null or not text becomes empty text,
    // while an unusable device token becomes null. The identifier accepts positive numbers only,
    // so the text "123" is refused here although loading turns a stored "123" into a number. The
    // display name has no rule, and even 7 passes unchanged.
    const Case cases[] = {
        {"deviceUUID", nullptr, ""},
        {"deviceUUID", 12, ""},
        {"deviceLanguageCode", nullptr, ""},
        {"deviceToken", " \n", nullptr},
        {"deviceToken", 5, nullptr},
        {"SNSIdentifier", "123", nullptr},
        {"SNSIdentifier", 0, nullptr},
        {"SNSIdentifier", -3, nullptr},
        {"SNSIdentifier", 42, 42},
        {"SNSDisplayName", nullptr, nullptr},
        {"SNSDisplayName", 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LRVUserAccount::validatedValue(c.value, c.key), c.expected)
            << c.key << " " << c.value.dump();
    }
}

// A valid member copy, changed by each row and validated.
TEST_F(LRVUserAccountTest, ValidationRulesInOrder) {
    auto member = [] { return memberCopy(); };
    // The smallest copy that is valid at level 0. At this level an IDS token of "" already counts
    // as set and gives 103, while a member's emergency token of "" counts as missing and gives
    // 104. Half a Facebook link passes here, because 105 applies to members.
    auto deviceOnly = [] {
        LRVMutableUserAccount copy;
        copy.setDeviceUUID(kDeviceUUID);
        copy.setDeviceLanguageCode("en");
        copy.setLevel(0);
        return copy;
    };
    struct Case {
        const char* name;
        bool startAsMember;
        std::function<void(LRVMutableUserAccount&)> change;
        long code;  // 0: valid
    };
    // The first broken rule decides the code: UUID (100), language (101), level (102). After that
    // a member is checked for its identity (104), Facebook (105) and Twitter (106), and a
    // device-only copy for leftover identity values (103). A level other than 0 or 1 gives 102.
    const Case cases[] = {
        {"valid member", true, [](auto&) {}, 0},
        {"valid device-only", false, [](auto&) {}, 0},
        {"blank UUID", true, [](auto& c) { c.setDeviceUUID("  "); }, 100},
        {"blank UUID before blank language", true,
         [](auto& c) {
             // Both values are missing, and 100 shows that the UUID is looked at before the
             // language.
             c.setDeviceUUID(nullptr);
             c.setDeviceLanguageCode(nullptr);
         },
         100},
        {"blank language", true, [](auto& c) { c.setDeviceLanguageCode(""); }, 101},
        {"no level", true, [](auto& c) { c.setLevel(nullptr); }, 102},
        {"level 2", true, [](auto& c) { c.setLevel(2); }, 102},
        {"level -1", false, [](auto& c) { c.setLevel(-1); }, 102},
        {"member without identifier", true, [](auto& c) { c.setSNSIdentifier(nullptr); }, 104},
        {"member with identifier 0", true, [](auto& c) { c.setSNSIdentifier(0); }, 104},
        {"member without token", true, [](auto& c) { c.setSNSToken(" "); }, 104},
        {"member without IDS token", true, [](auto& c) { c.setIDSToken(nullptr); }, 104},
        {"member without emergency token", true, [](auto& c) { c.setIDSEmergencyToken(""); }, 104},
        {"member without IDS user", true, [](auto& c) { c.setIDSUserID(nullptr); }, 104},
        {"Facebook id only", true, [](auto& c) { c.setFacebookID("fb"); }, 105},
        {"Facebook token only", true, [](auto& c) { c.setFacebookToken("fbt"); }, 105},
        {"Facebook complete", true,
         [](auto& c) {
             c.setFacebookID("fb");
             c.setFacebookToken("fbt");
         },
         0},
        {"Twitter without secret", true,
         [](auto& c) {
             c.setTwitterID("tw");
             c.setTwitterToken("twt");
         },
         106},
        {"Twitter complete", true,
         [](auto& c) {
             c.setTwitterID("tw");
             c.setTwitterToken("twt");
             c.setTwitterTokenSecret("tws");
         },
         0},
        {"104 before 105", true,
         [](auto& c) {
             // Two rules are broken at once. The missing token is reported and the half Facebook
             // link is not, since identity comes first.
             c.setSNSToken(nullptr);
             c.setFacebookID("fb");
         },
         104},
        {"device-only with identifier", false, [](auto& c) { c.setSNSIdentifier(5); }, 103},
        {"device-only with empty IDS token", false, [](auto& c) { c.setIDSToken(""); }, 103},
        {"device-only with token", false, [](auto& c) { c.setSNSToken("t"); }, 103},
        {"device-only with half Facebook", false, [](auto& c) { c.setFacebookID("fb"); }, 0},
    };
    // One account serves for the whole table, since the rules judge the copy passed in. It was
    // loaded from empty storage and still accepts valid member copies.
    auto account = LRVUserAccount::initWithSavedAttributes();
    for (const auto& c : cases) {
        // Each row starts from a fresh copy, so changes do not pile up from row to row.
        LRVMutableUserAccount copy = c.startAsMember ? member() : deviceOnly();
        c.change(copy);
        foundation::Error error;
        bool valid = account->validateTransactionAccount(copy, &error);
        if (c.code == 0) {
            EXPECT_TRUE(valid) << c.name;
        } else {
            EXPECT_FALSE(valid) << c.name;
            EXPECT_EQ(error.domain, "LRVUserAccountError") << c.name;
            EXPECT_EQ(error.code, c.code) << c.name;
            // The text has to be the one that belongs to the code, so the message and the number
            // cannot drift apart.
            EXPECT_EQ(error.localizedDescription(),
                      LRVUserAccount::errorDescriptionFromErrorType(unsigned(c.code)));
        }
    }
}

TEST_F(LRVUserAccountTest, ErrorMessages) {
    EXPECT_EQ(LRVUserAccount::errorDescriptionFromErrorType(200), "Repair is failed");
    EXPECT_EQ(LRVUserAccount::errorDescriptionFromErrorType(106),
              "Validate transaction error: AccountLevel \"SNS\" is mismatch Twitter account");
    EXPECT_EQ(LRVUserAccount::errorDescriptionFromErrorType(400),
              "Validate transaction error: unknown");
    // There are two fallback texts: 400 keeps the wording of a validation error, while 7 gets the
    // general message.
    EXPECT_EQ(LRVUserAccount::errorDescriptionFromErrorType(7), "Unknown error!!");
    EXPECT_TRUE(
        LRVUserAccount::isLRVUserAccountError(LRVUserAccount::userAccountErrorWithType(200)));
    // An error from another domain is not taken for an account error.
    EXPECT_FALSE(LRVUserAccount::isLRVUserAccountError(foundation::Error("Lirvane", 0)));
}

TEST_F(LRVUserAccountTest, IdentityQueries) {
    storeMember(123);
    auto account = LRVUserAccount::initWithSavedAttributes();
    EXPECT_TRUE(account->hasSNSIdentifier(123));
    // This query is strict about the type: the text "123" does not match the number 123. The query
    // in the next test does accept text.
    EXPECT_FALSE(account->hasSNSIdentifier("123"));
    EXPECT_FALSE(account->hasSNSIdentifier(124));
    EXPECT_FALSE(account->hasSNSIdentifier(nullptr));

    // Without these two items the next load gives an account that no longer matches 123.
    security::Keychain::shared().deleteItem("identifier", "Lirvane");
    security::Keychain::shared().deleteItem("level", "Lirvane");
    auto deviceOnly = LRVUserAccount::initWithSavedAttributes();
    EXPECT_FALSE(deviceOnly->hasSNSIdentifier(123));
}

// "The same identity": an identifier captured before a request, as a number or as text, against
// the member signed in now; nothing captured matches only the device-only user.
TEST_F(LRVUserAccountTest, SameIdentityReadsTheIdentifierAsANumber) {
    storeMember(123);
    auto member = LRVUserAccount::initWithSavedAttributes();
    // Order matters here. The member account is already loaded and keeps its values, so the
    // deletions affect only the load that follows, and both kinds of account exist side by side.
    security::Keychain::shared().deleteItem("identifier", "Lirvane");
    security::Keychain::shared().deleteItem("level", "Lirvane");
    auto deviceOnly = LRVUserAccount::initWithSavedAttributes();
    ASSERT_TRUE(deviceOnly->isROMUser());
    // Text is trimmed and parsed, so " 123 " matches, and 123.0 equals 123. A boolean or a list is
    // refused, not converted. Empty text is not the same as nothing: it matches neither account,
    // while null matches the device-only one.
    const struct Case {
        const char* name;
        Json identifier;
        bool member;
        bool deviceOnly;
    } cases[] = {
        {"the number", 123, true, false},
        {"the number as text", "123", true, false},
        {"the text with spaces around it", " 123 ", true, false},
        {"the number with a fraction of nothing", 123.0, true, false},
        {"another number", 124, false, false},
        {"another number as text", "124", false, false},
        {"nothing", nullptr, false, true},
        {"empty text", "", false, false},
        {"text that is no number", "abc", false, false},
        {"a boolean", true, false, false},
        {"a list", Json::array({123}), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(member->hasSameIdentityWithSNSIdentifier(c.identifier), c.member);
        EXPECT_EQ(deviceOnly->hasSameIdentityWithSNSIdentifier(c.identifier), c.deviceOnly);
    }
}

TEST_F(LRVUserAccountTest, EmergencyTokenDisplayString) {
    struct Case {
        const char* token;
        const char* expected;
    };
    // Only a token of exactly 16 characters is split into four groups of four. One with 15 or 17
    // gives empty text, not a partial grouping.
    const Case cases[] = {
        {"abcdefghijklmnop", "abcd-efgh-ijkl-mnop"},
        {"abcdefghijklmno", ""},
        {"abcdefghijklmnopq", ""},
    };
    for (const auto& c : cases) {
        // The token is read at load time, so each row stores its own and then loads a new account.
        storeItem("emergencyToken", c.token, "LirvaneIDS");
        auto account = LRVUserAccount::initWithSavedAttributes();
        EXPECT_EQ(account->IDSEmergencyTokenDisplayString(), c.expected) << c.token;
    }
}

TEST_F(LRVUserAccountTest, RecoveryMailBodyInfo) {
    // With nothing stored there is no text at all, which differs from empty text.
    EXPECT_FALSE(LRVUserAccount::initWithSavedAttributes()->recoveryMailBodyInfo());
    storeItem("uuid", kDeviceUUID);
    // Missing parts leave no commas behind: a UUID on its own comes out as just the UUID.
    EXPECT_EQ(LRVUserAccount::initWithSavedAttributes()->recoveryMailBodyInfo(),
              std::optional<std::string>(kDeviceUUID));
    storeMember(77);
    storeItem("deviceToken", "00ab");
    // The parts are joined by commas in a fixed order: the emergency token in its grouped form,
    // the IDS user, the device UUID, the identifier and the device token.
    EXPECT_EQ(LRVUserAccount::initWithSavedAttributes()->recoveryMailBodyInfo(),
              std::optional<std::string>(std::string("abcd-efgh-ijkl-mnop,ids-user,") +
                                         kDeviceUUID + ",77,00ab"));
}

TEST_F(LRVUserAccountTest, PerUserDirectories) {
    auto support = foundation::Sandbox::applicationSupport();
    auto caches = foundation::Sandbox::caches();
    EXPECT_EQ(LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(9),
              support / "users" / "9" / "icon.jpg");
    EXPECT_EQ(LRVUserAccount::imageFileURLForSNSDisplayPhotoWithSNSIdentifier(9),
              support / "users" / "9" / "photo.jpg");
    auto deviceOnly = LRVUserAccount::initWithSavedAttributes();
    // The device-only user gets the cache directory "0". It cannot collide with a member's,
    // because validation refuses the identifier 0.
    EXPECT_EQ(deviceOnly->directoryURLForCaches(), caches / "users" / "0");
    EXPECT_FALSE(deviceOnly->directoryURLForApplicationData());
    storeMember(31);
    auto member = LRVUserAccount::initWithSavedAttributes();
    EXPECT_EQ(member->directoryURLForCaches(), caches / "users" / "31");
    EXPECT_EQ(member->directoryURLForApplicationData(),
              std::optional<std::filesystem::path>(support / "users" / "31"));
}

TEST_F(LRVUserAccountTest, LoggingDescriptionNamesKeysButNoSecrets) {
    storeMember(123);
    storeItem("twitterTokenSecret", "tw-secret-value");
    storeItem("facebookToken", "fb-token-value");
    auto account = LRVUserAccount::initWithSavedAttributes();
    std::string text = account->loggingDescription();
    EXPECT_NE(text.find("Keychain entries: {"), std::string::npos);
    EXPECT_NE(text.find("NSUserDefault entries: {"), std::string::npos);
    // The name of an entry may appear in the log text; only its value must stay out.
    EXPECT_NE(text.find("emergencyToken"), std::string::npos);
    // The search proves something only while these values match what was stored above and by
    // storeMember. If a stored value changes, its entry here has to change too.
    for (const char* secret : {"service-token", "ids-token", kEmergencyToken, "ids-user",
                               "tw-secret-value", "fb-token-value", kDeviceUUID}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    // A mutable copy has a description of its own, which names property keys such as SNSToken.
    LRVMutableUserAccount copy(*account);
    std::string copyText = copy.loggingDescription();
    EXPECT_NE(copyText.find("SNSToken"), std::string::npos);
    for (const char* secret : {"service-token", "ids-token", kEmergencyToken, "tw-secret-value"}) {
        EXPECT_EQ(copyText.find(secret), std::string::npos) << secret;
    }
}

TEST_F(LRVUserAccountTest, IconLoadingWithoutMemberGivesNothing) {
    auto account = LRVUserAccount::initWithSavedAttributes();
    bool called = false;
    // The completion runs even when there is no member to load for, and then gets null. It
    // captures a local by reference, so the test must not return before it has run.
    account->loadSNSDisplayIconWithCompletion([&](LRVUserAccount::ImagePtr image) {
        EXPECT_FALSE(image);
        called = true;
    });
    EXPECT_FALSE(called);  // always on the main queue, later
    EXPECT_TRUE(runUntil([&] { return called; }));
}

}  // namespace

namespace {

class LRVUserAccountImageTest : public testsupport::Fixture {};

TEST_F(LRVUserAccountImageTest, IconFromItsFileIsDecodedAndCached) {
    storeMember(123);
    auto account = LRVUserAccount::initWithSavedAttributes();
    auto file = LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(123);
    std::filesystem::create_directories(file.parent_path());
    // Width and height differ, so swapped dimensions would show. JPEG is lossy, which is why the
    // checks below compare the size and not the pixels.
    graphics::Image source(8, 6);
    auto jpeg = graphics::encodeJPEG(source, 1.0);
    // The image file must exist before the load, which is expected to find it there.
    ASSERT_TRUE(foundation::FileManager::writeToFile(jpeg, file, true));

    LRVUserAccount::ImagePtr received;
    bool called = false;
    account->loadSNSDisplayIconWithCompletion([&](LRVUserAccount::ImagePtr image) {
        received = image;
        called = true;
    });
    ASSERT_TRUE(runUntil([&] { return called; }));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->width(), 8);
    EXPECT_EQ(received->height(), 6);
    // The completion and the cache share one image object. Loading the icon leaves the photo cache
    // empty.
    EXPECT_EQ(account->cachedSNSDisplayIcon(), received);
    EXPECT_FALSE(account->cachedSNSDisplayPhoto());
}

TEST_F(LRVUserAccountImageTest, UnreadableFileWithoutURLGivesNothing) {
    storeMember(123);
    auto account = LRVUserAccount::initWithSavedAttributes();
    auto file = LRVUserAccount::imageFileURLForSNSDisplayPhotoWithSNSIdentifier(123);
    std::filesystem::create_directories(file.parent_path());
    // The file exists but cannot be decoded. The completion must still run, with null, and the
    // failure must leave nothing in the cache.
    ASSERT_TRUE(foundation::FileManager::writeToFile(std::string_view("not an image"), file, true));
    bool called = false;
    account->loadSNSDisplayPhotoWithCompletion([&](LRVUserAccount::ImagePtr image) {
        EXPECT_FALSE(image);
        called = true;
    });
    ASSERT_TRUE(runUntil([&] { return called; }));
    EXPECT_FALSE(account->cachedSNSDisplayPhoto());
    // A nil completion is allowed.
    account->loadSNSDisplayPhotoWithCompletion(nullptr);
    // Without a completion there is no flag to wait for, so this lets the background work finish
    // before the fixture is torn down.
    foundation::dispatch::waitForGlobalIdle();
}

}  // namespace
