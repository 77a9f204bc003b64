/*
 * Runs the static migration steps of LRVMigrationManager on a keychain and a user-defaults store,
 * then reads both stores and the crash log back to see what each step did. A version marker in
 * each store decides which steps still have to run: the keychain steps go first, and the
 * user-defaults step waits until they succeed. Failures are provoked by putting a plain file where
 * a store's folder belongs, so that writes really fail. Several table tests clear the stores
 * between rows by hand, because gtest sets the fixture up once per test and not once per row.
 */
#include "app/service/LRVMigrationManager.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/service/LRVUserAccount.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/CrashReporter.h"
#include "platform/security/Keychain.h"
#include "support/TestFixture.h"

namespace fs = std::filesystem;

namespace {

// Apart from setKeychainMarker, the store helpers go straight to the keychain or the user defaults
// and not through the migration manager, so a step's result is not checked with the manager's own
// reading code.
class LRVMigrationManagerTest : public testsupport::Fixture {
  protected:
    static security::Keychain& keychain() { return security::Keychain::shared(); }
    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

    // An item as an older version wrote it: readable only while the device is unlocked.
    static void addLegacyItem(const std::string& account, const std::string& service,
                              const std::string& data,
                              const char* accessible = security::kSecAttrAccessibleWhenUnlocked) {
        security::KeychainItem item;
        item.service = service;
        item.account = account;
        item.accessible = accessible;
        item.data.assign(data.begin(), data.end());
        // A failing ASSERT leaves only this helper, not the test that called it, and it compiles
        // only in functions that return void. That is why the helper hands nothing back.
        ASSERT_TRUE(keychain().add(item));
    }
    // Returns the whole item, because tests need its accessibility as well as its data;
    // stringForAccount gives the text alone.
    static std::optional<security::KeychainItem> item(const std::string& account,
                                                      const std::string& service) {
        security::KeychainQuery query;
        query.service = service;
        query.account = account;
        return keychain().find(query);
    }
    static std::optional<std::string> keychainMarker() {
        return keychain().stringForAccount("keychainVersion", "LRVAccountManager");
    }
    // The user-defaults step keeps its marker in the defaults, apart from the keychain's, so one
    // store can be up to date while the other is still behind.
    static std::optional<std::string> defaultsMarker() {
        return defaults().stringForKey("LRVAccountManager.userDefaultsVersion");
    }
    // Puts the keychain at a chosen version before a step runs, which decides whether that step
    // sees any work to do.
    static void setKeychainMarker(const std::string& version) {
        ASSERT_TRUE(LRVMigrationManager::setKeychainVersion(version, nullptr));
    }
    // Reads the log from its beginning on each call, so it covers everything the test has logged
    // so far. A file that cannot be opened gives an empty string, so a check that some text is
    // absent means little without another check that some text is present.
    static std::string crashLog() {
        std::ifstream in(kits::CrashReporter::logPath());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::size_t occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        // The search resumes one character after the last match, so overlapping matches count too:
        // "aa" is found twice in "aaa".
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    // Every later keychain operation fails: the store's folder is a file.
    void breakKeychain() {
        // The folder has to go first, since a file cannot be created where a directory stands.
        // Everything stored in it goes too.
        fs::remove_all(keychainDir());
        std::ofstream(keychainDir()) << "not a folder";
    }
    // Removes the blocking file before making the folder, which could not be created in its place.
    // The folder comes back empty: items stored before breakKeychain do not return.
    void repairKeychain() {
        fs::remove(keychainDir());
        fs::create_directories(keychainDir());
    }
};

TEST_F(LRVMigrationManagerTest, FreshDeviceRunsEachStepOnceAndTheNextLaunchNone) {
    // "is_start" is one of the obsolete keys, so its disappearance shows that the user-defaults
    // step ran.
    defaults().setObject("stale", "is_start");
    EXPECT_TRUE(LRVMigrationManager::migrateKeychainAndUserDefaultsIfNeeded());
    EXPECT_EQ(keychainMarker(), std::optional<std::string>("2.6.0"));
    EXPECT_EQ(defaultsMarker(), std::optional<std::string>("2.6.0"));
    EXPECT_FALSE(defaults().objectForKey("is_start"));
    // The marker needs the same accessibility as the migrated items; with it, the marker can be
    // read on a locked device once that has been unlocked after a restart.
    EXPECT_EQ(item("keychainVersion", "LRVAccountManager")->accessible,
              security::kSecAttrAccessibleAfterFirstUnlock);

    // What a later launch finds is left alone.
    addLegacyItem("level", "Lirvane", "0");
    // Together with the legacy item above, these values are bait, one for each step: a repeated
    // 2.5.0 step would change the accessibility of "level", a repeated 2.6.0 keychain step would
    // create "locale", and a repeated user-defaults step would remove "is_start".
    defaults().setObject("fr", "KEY_LAST_LANGUAGE_NAME");
    defaults().setObject("stale", "is_start");
    EXPECT_TRUE(LRVMigrationManager::migrateKeychainAndUserDefaultsIfNeeded());
    EXPECT_EQ(item("level", "Lirvane")->accessible, security::kSecAttrAccessibleWhenUnlocked);
    EXPECT_FALSE(item("locale", "Lirvane"));
    EXPECT_TRUE(defaults().objectForKey("is_start"));

    // The log spans both launches, so exactly one start entry for each step means that the second
    // launch started none.
    std::string log = crashLog();
    for (const char* step : {"migrateKeychainIfNeededTo2_5_0WithError : start",
                             "migrateKeychainIfNeededTo2_6_0WithError : start",
                             "migrateUserDefaultsIfNeededTo2_6_0WithError : start"}) {
        EXPECT_EQ(occurrences(log, step), 1u) << step;
    }
    EXPECT_NE(log.find("migrateKeychainIfNeededTo2_5_0WithError line "), std::string::npos);
    // On a fresh device there is no marker to find. The status is logged, but it does not count as
    // a failure, as the next check confirms.
    EXPECT_NE(log.find("setKeychainVersion : notFound -25300"), std::string::npos);
    EXPECT_EQ(log.find("MigrationFailedException"), std::string::npos);
}

TEST_F(LRVMigrationManagerTest, StoredMarkerDecidesWhichKeychainStepsRun) {
    // The two flags say which step must leave a trace: accessibilityStep a changed accessibility
    // on "level", languageStep a new "locale" item.
    struct Case {
        std::optional<std::string> marker;
        bool accessibilityStep;
        bool languageStep;
        std::string markerAfter;
    };
    // A step runs only when the marker is lower than the step's version, so "2.5.0" skips the
    // accessibility step. Versions compare number by number: 2.10.0 is above 2.6.0 because 10 is
    // greater than 6, although plain text order would put it below. A higher marker is never
    // lowered.
    const Case cases[] = {
        {std::nullopt, true, true, "2.6.0"},
        {"2.5.0", false, true, "2.6.0"},
        {"2.6", false, true, "2.6.0"},  // shorter, so lower than 2.6.0
        {"2.10.0", false, false, "2.10.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker.value_or("no marker"));
        // Empties the keychain for the next row. The last row expects no "locale" item, and the
        // rows before it have created one.
        keychain().remove({});
        if (c.marker)
            setKeychainMarker(*c.marker);
        addLegacyItem("level", "Lirvane", "0");
        defaults().setObject("fr", "KEY_LAST_LANGUAGE_NAME");

        foundation::Error error;
        EXPECT_TRUE(LRVMigrationManager::updateKeychainIfNeededWithError(&error));
        // The item is added as readable only while unlocked, so the other accessibility can come
        // only from the step.
        EXPECT_EQ(
            item("level", "Lirvane")->accessible == security::kSecAttrAccessibleAfterFirstUnlock,
            c.accessibilityStep);
        EXPECT_EQ(keychain().stringForAccount("locale", "Lirvane").has_value(), c.languageStep);
        EXPECT_EQ(keychainMarker(), std::optional<std::string>(c.markerAfter));
    }
}

TEST_F(LRVMigrationManagerTest, AccessibilityStepTouchesOnlyTheAccountsServices) {
    // The first three items belong to the account's two services and start with three different
    // accessibilities; all must end with the same one. The fourth, in a foreign service, is the
    // control and must keep its own.
    addLegacyItem("snsToken", "Lirvane", "service-token");
    addLegacyItem("idsToken", "LirvaneIDS", "ids-token", security::kSecAttrAccessibleAlways);
    addLegacyItem("uuid", "Lirvane", "device", security::kSecAttrAccessibleAfterFirstUnlock);
    addLegacyItem("secret", "SomethingElse", "other");

    EXPECT_TRUE(LRVMigrationManager::migrateKeychainIfNeededTo2_5_0WithError(nullptr));
    for (auto [account, service, data] : {std::tuple{"snsToken", "Lirvane", "service-token"},
                                          std::tuple{"idsToken", "LirvaneIDS", "ids-token"},
                                          std::tuple{"uuid", "Lirvane", "device"}}) {
        auto found = item(account, service);
        ASSERT_TRUE(found) << account;
        EXPECT_EQ(found->accessible, security::kSecAttrAccessibleAfterFirstUnlock) << account;
        // Changing the accessibility must not cost the item its contents.
        EXPECT_EQ(std::string(found->data.begin(), found->data.end()), data);
    }
    EXPECT_EQ(item("secret", "SomethingElse")->accessible,
              security::kSecAttrAccessibleWhenUnlocked);
    // Called on its own, the step records its own version and not the newest one, so the 2.6.0
    // step still sees work to do.
    EXPECT_EQ(keychainMarker(), std::optional<std::string>("2.5.0"));
}

TEST_F(LRVMigrationManagerTest, KeychainStepMovesLanguageAndVisibilityAndDeletesMailItems) {
    setKeychainMarker("2.5.0");
    defaults().setObject("ja", "KEY_LAST_LANGUAGE_NAME");
    keychain().setString("2", "openLirvaneIdType", "Lirvane");
    for (const char* account : {"mailAddress", "mailPassword", "lirvanePassword"})
        keychain().setString("old", account, "Lirvane");
    // Same account name under another service: the deletion has to match the service as well, or
    // it would take this item too.
    keychain().setString("kept", "mailPassword", "SomethingElse");

    EXPECT_TRUE(LRVMigrationManager::migrateKeychainIfNeededTo2_6_0WithError(nullptr));
    EXPECT_EQ(keychain().stringForAccount("locale", "Lirvane"), std::optional<std::string>("ja"));
    // The keychain holds the text "2", but the user defaults receive the number 2; a Json string
    // "2" would not compare equal here.
    EXPECT_EQ(defaults().objectForKey("LRVUserAccount.SNSUserNameVisibility"),
              std::optional<Json>(2));
    for (const char* account : {"mailAddress", "mailPassword", "lirvanePassword"})
        EXPECT_FALSE(item(account, "Lirvane")) << account;
    EXPECT_TRUE(item("mailPassword", "SomethingElse"));
    // The sources stay where they were.
    EXPECT_EQ(defaults().stringForKey("KEY_LAST_LANGUAGE_NAME"), std::optional<std::string>("ja"));
    EXPECT_TRUE(item("openLirvaneIdType", "Lirvane"));
    EXPECT_EQ(keychainMarker(), std::optional<std::string>("2.6.0"));
}

TEST_F(LRVMigrationManagerTest, LanguageAndVisibilityThatCannotBeReadAreSkipped) {
    struct Case {
        const char* name;
        Json language;
    };
    // Three values that give no language: text of nothing but white space, a number, and a list,
    // even though the list contains a language code.
    const Case cases[] = {{"blank", "  \n "}, {"number", 7}, {"list", Json::array({"ja"})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keychain().remove({});
        setKeychainMarker("2.5.0");
        // With "en" already stored, a wrong write would show up as a changed value.
        keychain().setString("en", "locale", "Lirvane");
        defaults().setObject(c.language, "KEY_LAST_LANGUAGE_NAME");
        // The byte 0xff never occurs in UTF-8, so this item exists but cannot be read as text.
        const std::uint8_t notText[] = {0xff, 0xfe, 0x31};
        keychain().setData(notText, "openLirvaneIdType", "Lirvane");
        defaults().removeObjectForKey("LRVUserAccount.SNSUserNameVisibility");

        EXPECT_TRUE(LRVMigrationManager::migrateKeychainIfNeededTo2_6_0WithError(nullptr));
        EXPECT_EQ(keychain().stringForAccount("locale", "Lirvane"),
                  std::optional<std::string>("en"));
        EXPECT_FALSE(defaults().objectForKey("LRVUserAccount.SNSUserNameVisibility"));
        // The marker moves on although nothing was copied, so an unreadable value neither blocks
        // the migration nor is tried again on later launches.
        EXPECT_EQ(keychainMarker(), std::optional<std::string>("2.6.0"));
    }
}

TEST_F(LRVMigrationManagerTest, ProfileImageMovesOnlyForAStoredMember) {
    const std::vector<std::uint8_t> image = {0xff, 0xd8, 0xff, 0xe0, 1, 2, 3};
    struct Case {
        std::optional<std::string> identifier;
        bool written;
    };
    // Only a positive identifier counts as a stored member; zero, a negative number and a missing
    // item all mean that there is nobody to keep the image for.
    const Case cases[] = {{"123", true}, {"0", false}, {"-4", false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier.value_or("no identifier"));
        keychain().remove({});
        // The first row writes the file for member 123, and the later rows expect it to be absent.
        fs::remove_all(LRVUserAccount::directoryURLForAllUsersFiles());
        // The row before has set this marker to 2.6.0. If it stayed, the step would find nothing
        // to do and the image keys set below would survive.
        defaults().removeObjectForKey("LRVAccountManager.userDefaultsVersion");
        if (c.identifier)
            keychain().setString(*c.identifier, "identifier", "Lirvane");
        defaults().setData(image, "KEY_MY_ACCOUNT_PROFILE_IMAGE");
        defaults().setObject("x", "KEY_MY_ACCOUNT_PROFILE_IMAGE_SMALL");

        EXPECT_TRUE(LRVMigrationManager::migrateUserDefaultsIfNeededTo2_6_0WithError(nullptr));
        auto file = LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(123);
        EXPECT_EQ(fs::exists(file), c.written);
        if (c.written) {
            std::ifstream in(file, std::ios::binary);
            // The extra parentheses around the first iterator are needed: without them the line
            // declares a function named stored instead of a vector.
            std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            EXPECT_EQ(stored, image);
        }
        // Both image keys go in each row, also when no file was written: an image without a member
        // is dropped, not kept for later.
        EXPECT_FALSE(defaults().objectForKey("KEY_MY_ACCOUNT_PROFILE_IMAGE"));
        EXPECT_FALSE(defaults().objectForKey("KEY_MY_ACCOUNT_PROFILE_IMAGE_SMALL"));
        EXPECT_EQ(defaultsMarker(), std::optional<std::string>("2.6.0"));
    }
}

TEST_F(LRVMigrationManagerTest, DefaultsStepRemovesEveryObsoleteKeyAndKeepsTheRest) {
    // The keys are spelled out here, so one that the step stops removing is noticed. A key that
    // becomes obsolete later has to be added here by hand.
    const char* obsolete[] = {"uuid",
                              "KEY_MY_ACCOUNT_PROFILE_IMAGE",
                              "KEY_MY_ACCOUNT_PROFILE_IMAGE_SMALL",
                              "SNSWELCOME_AUTHADDRESSBOOK_INCENTIVE_MSGBOX_FLG",
                              "KEY_SUCCESS_AUTH_PHONENUMBER",
                              "setting_WeiboAccount",
                              "wb_auth_data",
                              "KEY_UNLIMIT_FUNCTION_AUTHSMS",
                              "KEY_SHARE_OBJECT_PAGE_URL",
                              "KEY_SHARE_OBJECT_IMAGE_URL",
                              "KEY_SUCCESS_AUTH_FACEBOOK",
                              "KEY_SUCCESS_AUTH_TWITTER",
                              "KEY_FILTER_DOWNLOAD_VERSION",
                              "signup_and_gotoNextView",
                              "KEY_WELCOME_FROM_SHARE",
                              "KEY_SHOW_SHUTTER_ANIMATION",
                              "KEY_HIGH_RESOLUTION_IMAGE",
                              "is_start",
                              "KEY_POPULAR_HEADER_IMAGES",
                              "KEY_POPULAR_HEADER_IMAGES_WIDTH",
                              "KEY_POPULAR_HEADER_IMAGES_HEIGHT"};
    // A valid member is stored so that the missing image file below can be blamed only on the type
    // of the image value, not on a missing identifier.
    keychain().setString("123", "identifier", "Lirvane");
    for (const char* key : obsolete)
        defaults().setObject("old", key);  // the image key holds text: not moved, still removed
    defaults().setObject("ja", "KEY_LAST_LANGUAGE_NAME");

    EXPECT_TRUE(LRVMigrationManager::updateUserDefaultsIfNeededWithError(nullptr));
    for (const char* key : obsolete)
        EXPECT_FALSE(defaults().objectForKey(key)) << key;
    EXPECT_TRUE(defaults().objectForKey("KEY_LAST_LANGUAGE_NAME"));
    EXPECT_FALSE(fs::exists(LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(123)));
    // A value of the wrong type is logged and skipped; the step itself still succeeds.
    EXPECT_NE(crashLog().find("profile image is not data"), std::string::npos);
}

TEST_F(LRVMigrationManagerTest, RefusingKeychainLetsTheLaunchGoOnAndTheStepsRunAgain) {
    defaults().setObject("fr", "KEY_LAST_LANGUAGE_NAME");
    defaults().setObject("stale", "is_start");
    breakKeychain();

    // The failure is logged in the form of an exception but must reach the caller only as false,
    // so that the launch can continue.
    EXPECT_NO_THROW(EXPECT_FALSE(LRVMigrationManager::migrateKeychainAndUserDefaultsIfNeeded()));
    EXPECT_NE(crashLog().find("$ MigrationFailedException: Keychain and User Defaults migration "
                              "failed : "),
              std::string::npos);
    // The user-defaults step waits for the keychain.
    EXPECT_FALSE(defaultsMarker());
    EXPECT_TRUE(defaults().objectForKey("is_start"));

    // The repaired keychain is empty and has no marker, so both keychain steps run from the start.
    // The language can still be copied because the failed run left its source in the user
    // defaults.
    repairKeychain();
    EXPECT_TRUE(LRVMigrationManager::migrateKeychainAndUserDefaultsIfNeeded());
    EXPECT_EQ(keychain().stringForAccount("locale", "Lirvane"), std::optional<std::string>("fr"));
    EXPECT_EQ(keychainMarker(), std::optional<std::string>("2.6.0"));
    EXPECT_EQ(defaultsMarker(), std::optional<std::string>("2.6.0"));
    EXPECT_FALSE(defaults().objectForKey("is_start"));
}

TEST_F(LRVMigrationManagerTest, RefusedWritesFailTheirStepWithItsCode) {
    breakKeychain();
    struct Case {
        const char* name;
        std::function<bool(foundation::Error*)> step;
        const char* domain;
        long code;
    };
    // The keychain stays broken for all rows. The 2.5.0 step and the marker setter pass the
    // keychain's own status on, while the 2.6.0 step reports its failures as error 101 in the
    // manager's own domain.
    const Case cases[] = {
        // The marker cannot be written: the keychain's own status.
        {"2.5.0", LRVMigrationManager::migrateKeychainIfNeededTo2_5_0WithError,
         foundation::kOSStatusErrorDomain, security::errSecIO},
        {"marker",
         [](foundation::Error* e) { return LRVMigrationManager::setKeychainVersion("2.5.0", e); },
         foundation::kOSStatusErrorDomain, security::errSecIO},
        // "locale" cannot be written.
        {"2.6.0 language",
         [](foundation::Error* e) {
             // Each 2.6.0 row sets or removes the language itself, because that key decides which
             // keychain operation is the first to fail.
             foundation::UserDefaults::standard().setObject("fr", "KEY_LAST_LANGUAGE_NAME");
             return LRVMigrationManager::migrateKeychainIfNeededTo2_6_0WithError(e);
         },
         "LirvaneMigrationManagerError", 101},
        // No language to copy, but the password items cannot be deleted.
        {"2.6.0 passwords",
         [](foundation::Error* e) {
             foundation::UserDefaults::standard().removeObjectForKey("KEY_LAST_LANGUAGE_NAME");
             return LRVMigrationManager::migrateKeychainIfNeededTo2_6_0WithError(e);
         },
         "LirvaneMigrationManagerError", 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::Error error;
        EXPECT_FALSE(c.step(&error));
        EXPECT_EQ(error.domain, c.domain);
        EXPECT_EQ(error.code, c.code);
    }
    EXPECT_EQ(LRVMigrationManager::lirvaneMigrationErrorWithType(101).localizedDescription(),
              "Migrate Keychain to 2.6.0 error!!");
}

TEST_F(LRVMigrationManagerTest, UnflushedDefaultsMarkerFailsTheStepWithoutRaising) {
    // With the keychain already at 2.6.0 its steps have nothing to do, so any failure below comes
    // from the user-defaults step.
    keychain().setString("2.6.0", "keychainVersion", "LRVAccountManager");
    auto preferences = defaults().path().parent_path();
    fs::remove_all(preferences);
    // Makes sure that the folder above exists, so the blocking file can be created in it. With a
    // file in place of the preferences folder, the user defaults cannot be written to disk.
    fs::create_directories(preferences.parent_path());
    std::ofstream(preferences) << "not a folder";

    foundation::Error error;
    EXPECT_FALSE(LRVMigrationManager::migrateUserDefaultsIfNeededTo2_6_0WithError(&error));
    EXPECT_EQ(error.domain, "LirvaneMigrationManagerError");
    EXPECT_EQ(error.code, 103);
    // The second run must fail as well, so a marker that never reached the disk must not count as
    // a finished step.
    EXPECT_NO_THROW(EXPECT_FALSE(LRVMigrationManager::migrateKeychainAndUserDefaultsIfNeeded()));
    EXPECT_NE(crashLog().find("migration failed : Migrate UserDefaults to 2.6.0 error!!"),
              std::string::npos);
}

TEST_F(LRVMigrationManagerTest, ErrorMessages) {
    const std::pair<unsigned, const char*> cases[] = {
        {100, "Migrate Keychain to 2.5.0 error!!"},
        {101, "Migrate Keychain to 2.6.0 error!!"},
        {102, "Set KeychainVersion error!!"},
        {103, "Migrate UserDefaults to 2.6.0 error!!"},
        {99, "Unknown error!!"},
    };
    for (const auto& [code, message] : cases) {
        auto error = LRVMigrationManager::lirvaneMigrationErrorWithType(code);
        EXPECT_EQ(error.domain, "LirvaneMigrationManagerError");
        // A type without a message of its own still keeps its number as the code: 99 gives code 99
        // with the general text.
        EXPECT_EQ(error.code, long(code));
        EXPECT_EQ(error.localizedDescription(), message);
    }
}

}  // namespace
