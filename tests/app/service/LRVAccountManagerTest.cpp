#include "app/service/LRVAccountManager.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/service/FakeAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVRootScenesManager.h"
#include "app/shell/LRVStartUpConnections.h"
#include "app/support/NSData+LRVUtilities.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/CrashReporter.h"
#include "platform/net/WebImageCache.h"
#include "platform/security/Base64.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/MainThreadChecks.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

using namespace accounttest;
namespace fs = std::filesystem;

namespace {

// Gives the tests a window for watching scene switches and user folders for watching the clean-up.
class LRVAccountManagerTest : public testsupport::Fixture {
  protected:
    // The application's window, showing a plain screen, as the root scenes reach it.
    void showWindow() {
        // Builds the window completely before the application gets the delegate, so code that
        // reaches the window through the application finds a root controller in place.
        delegate = std::make_shared<ui::ApplicationDelegate>();
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        delegate->setWindow(window);
        ui::Application::sharedApplication().setDelegate(delegate);
    }
    // The application object is shared by the whole process. Its delegate is taken away before the
    // base teardown, so that a later test does not find this test's window.
    void TearDown() override {
        ui::Application::sharedApplication().setDelegate(nullptr);
        delegate.reset();
        testsupport::Fixture::TearDown();
    }
    static LRVRootScenesManager::SceneType shownScene() {
        return LRVRootScenesManager::sharedManager().selectedRootSceneType();
    }
    // Stays empty in tests that do not call showWindow; TearDown handles that case too.
    std::shared_ptr<ui::ApplicationDelegate> delegate;

    // Fills the files root and the caches root alike. The inner folder makes each user folder
    // non-empty, so deleting it has to be recursive. The plain file stands beside the folders to
    // show that the clean-up removes directories and leaves other entries alone.
    static void makeUserFolders(const std::vector<std::string>& names) {
        for (const auto& root : {LRVUserAccount::directoryURLForAllUsersFiles(),
                                 LRVUserAccount::directoryURLForAllUsersCaches()}) {
            for (const auto& name : names)
                fs::create_directories(root / name / "inner");
            std::ofstream(root / "plain-file") << "x";
        }
    }
    // Lists the names directly under a folder. With the error code, a root that does not exist
    // gives an empty set instead of an exception, and a set makes the comparison independent of
    // the listing order.
    static std::set<std::string> entries(const fs::path& root) {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

// With nothing in the keychain, the account repairs itself into level 0 with a new device UUID,
// which is saved at once. The 36 characters are 32 hexadecimal digits and 4 hyphens.
TEST_F(LRVAccountManagerTest, FreshInstallationIsRepairedIntoADeviceOnlyUser) {
    showWindow();
    auto& manager = LRVAccountManager::sharedManager();
    auto& account = LRVAccountManager::currentAccount();
    EXPECT_EQ(&account, manager.currentAccountPointer().get());
    EXPECT_TRUE(account.isROMUser());
    EXPECT_EQ(account.level(), std::optional<std::int64_t>(0));
    EXPECT_EQ(account.deviceUUID().size(), 36u);
    EXPECT_FALSE(account.deviceLanguageCode().empty());
    EXPECT_EQ(storedItem("uuid"), std::optional<std::string>(account.deviceUUID()));
    // The manager alone: it begins the member's sessions itself.
    EXPECT_EQ(account.observers().count(), 1u);
    // Lets queued work run first; a scene switch that was merely postponed would otherwise go
    // unnoticed.
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(shownScene(), LRVRootScenesManager::LRVRootSceneTypeNone) << "no scene switch";
}

TEST_F(LRVAccountManagerTest, UnrepairableAccountShowsTheRecoverySceneAfterCreation) {
    // The account announces the need; what the shell joins at start-up switches the scene.
    LRVStartUpConnections connections;
    storeDeviceOnly();
    storeItem("idsToken", "", "LirvaneIDS");  // present though empty: code 103 persists
    showWindow();
    // Creating the account does not switch the scene inside the call. The scene is still none on
    // return and changes once the run loop turns, while the account object stays the same.
    auto& account = LRVAccountManager::currentAccount();
    EXPECT_EQ(shownScene(), LRVRootScenesManager::LRVRootSceneTypeNone);
    EXPECT_TRUE(runUntil(
        [] { return shownScene() == LRVRootScenesManager::LRVRootSceneTypeAccountRecovery; }));
    EXPECT_EQ(&LRVAccountManager::currentAccount(), &account);
    EXPECT_EQ(account.observers().count(), 1u);
}

// An account that cannot be saved must not come into use, so creation throws, and the message
// starts with the exception's name.
TEST_F(LRVAccountManagerTest, UnsavableAccountRaises) {
    // The keychain folder is replaced by a plain file, which makes the items impossible to write.
    // The folder has to go first, as a file cannot be created under its name.
    fs::remove_all(keychainDir());
    std::ofstream(keychainDir()) << "not a folder";
    try {
        LRVAccountManager::sharedInstance();
        FAIL() << "no exception";
    } catch (const std::runtime_error& exception) {
        EXPECT_TRUE(foundation::text::hasPrefix(exception.what(),
                                                "UserAccountInitializationFailedException"));
    }
}

// Moving from member 123 to 456 must clear the traces of other users: folders "0" and "123" go
// from both roots, "456" stays. The test never calls the clean-up itself; the transaction alone
// has to set it off.
TEST_F(LRVAccountManagerTest, LoginKeepsOnlyTheNewMembersFolders) {
    storeMember(123);
    auto& account = LRVAccountManager::currentAccount();
    makeUserFolders({"0", "123", "456"});
    // Opening a stream does not create folders, so this file exists just when the "00" folder was
    // already made along with the account.
    auto cached = foundation::Sandbox::caches() / ".contents" / "00" / "cached";
    std::ofstream(cached) << "x";
    auto& webImages = net::WebImageCache::sharedImageCache();
    webImages.storeImage(std::make_shared<graphics::Image>(2, 2), "bytes", "key", false);

    ASSERT_TRUE(account.updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) { copy.setSNSIdentifier(456); }, nullptr));

    const std::set<std::string> expected = {"456", "plain-file"};
    EXPECT_EQ(entries(LRVUserAccount::directoryURLForAllUsersFiles()), expected);
    EXPECT_EQ(entries(LRVUserAccount::directoryURLForAllUsersCaches()), expected);
    EXPECT_FALSE(fs::exists(cached));
    EXPECT_FALSE(webImages.imageFromMemoryCacheForKey("key"));
    // The cached file is gone, yet the 256 subfolders are there, so code that writes into them
    // after a change of member still finds its folder.
    EXPECT_EQ(entries(foundation::Sandbox::caches() / ".contents").size(), 256u);
}

// A device-only user has no member folder to keep, so the folder of the old member and folder "0"
// both go. The plain file remains here as well.
TEST_F(LRVAccountManagerTest, LogoutRemovesEveryUserFolder) {
    storeMember(123);
    auto& account = LRVAccountManager::currentAccount();
    makeUserFolders({"0", "123"});
    ASSERT_TRUE(account.updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) { copy.setLevelToROMDeleteIDSInfo(true); }, nullptr));
    EXPECT_TRUE(account.isROMUser());
    const std::set<std::string> expected = {"plain-file"};
    EXPECT_EQ(entries(LRVUserAccount::directoryURLForAllUsersFiles()), expected);
    EXPECT_EQ(entries(LRVUserAccount::directoryURLForAllUsersCaches()), expected);
}

// The two roots are cleaned independently: a missing files root must not end the work before the
// caches are reached. The observer method is called directly with member 123 still current, so
// "123" stays and "77" is removed.
TEST_F(LRVAccountManagerTest, MissingFilesRootStillCleansTheCachesRoot) {
    storeMember(123);
    auto& manager = LRVAccountManager::sharedManager();
    auto caches = LRVUserAccount::directoryURLForAllUsersCaches();
    fs::create_directories(caches / "77");
    fs::create_directories(caches / "123");
    fs::remove_all(LRVUserAccount::directoryURLForAllUsersFiles());
    manager.userAccountDidChangeSNSIdentity(LRVAccountManager::currentAccount());
    EXPECT_EQ(entries(caches), (std::set<std::string>{"123"}));
}

// The whole object is compared, so a device without a push token must send no deviceToken key at
// all, not even a null one. The key appears once a token is stored.
TEST_F(LRVAccountManagerTest, DeviceParameterSet) {
    storeDeviceOnly();
    auto& manager = LRVAccountManager::sharedManager();
    Json parameters = manager.createROMRequestParameters();
    EXPECT_EQ(parameters,
              (Json{{"uuid", kDeviceUUID},
                    {"locale", LRVAccountManager::currentAccount().deviceLanguageCode()},
                    {"os", LRVUtilities::applicationOSVersionString()}}));
    EXPECT_TRUE(foundation::text::hasPrefix(parameters["os"].get<std::string>(), "iOS"));

    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& copy) { copy.setDeviceToken("00ab10"); });
    EXPECT_EQ(manager.createROMRequestParameters()["deviceToken"], "00ab10");
}

// A member's set is the device set plus the service token and the enciphered token-server token.
TEST_F(LRVAccountManagerTest, MemberParameterSet) {
    storeMember(123);
    // Stored before the manager is first used, since the account reads its items at creation.
    storeItem("deviceToken", "00ab10");
    auto& manager = LRVAccountManager::sharedManager();
    Json parameters = manager.createSNSRequestParameters();
    std::set<std::string> keys;
    for (const auto& [key, value] : parameters.items())
        keys.insert(key);
    EXPECT_EQ(keys,
              (std::set<std::string>{"uuid", "locale", "os", "deviceToken", "token", "idsToken"}));
    EXPECT_EQ(parameters["token"], "service-token");
    // The plain text is the token, a comma and the second of the request, enciphered under the
    // member's emergency token. The clock is fixed in these tests, which makes the value exact.
    EXPECT_EQ(decipher(parameters["idsToken"].get<std::string>(), kEmergencyToken),
              "ids-token," + manager.timestampString());
    EXPECT_EQ(manager.timestampString(), "1767225600");
}

// The cipher text depends on the payload, the key and the whole second. After 0.4 seconds the
// second is unchanged and the text is equal; another 0.6 complete the second, and the text
// differs.
TEST_F(LRVAccountManagerTest, PayloadCipherDependsOnTheSecond) {
    storeMember(123);
    auto& manager = LRVAccountManager::sharedManager();
    std::string first = manager.encryptIDSPayload("payload", kEmergencyToken);
    EXPECT_EQ(manager.encryptIDSPayload("payload", kEmergencyToken), first);
    advance(0.4);
    EXPECT_EQ(manager.encryptIDSPayload("payload", kEmergencyToken), first);
    advance(0.6);
    EXPECT_NE(manager.encryptIDSPayload("payload", kEmergencyToken), first);
    EXPECT_EQ(decipher(first, kEmergencyToken), "payload,1767225600");
}

// Credentials are enciphered as JSON with the timestamp as a member of the object, not appended
// after a comma. Parsing before comparing ignores key order and spacing; the newline check at the
// end requires the form spread over several lines.
TEST_F(LRVAccountManagerTest, CredentialsAreAnEncipheredJSONObject) {
    storeMember(123);
    auto& manager = LRVAccountManager::sharedManager();
    std::string text =
        decipher(manager.encryptCredentialsWithUserName("hanako", "pw"), kEmergencyToken);
    auto object = foundation::json::parse(text);
    ASSERT_TRUE(object) << text;
    EXPECT_EQ(*object, (Json{{"timestamp", "1767225600"},
                             {"username", "hanako"},
                             {"password", "pw"},
                             {"type", "request"}}));
    EXPECT_NE(text.find('\n'), std::string::npos);
}

// Outgoing payloads put the value first and the second after it, whereas incoming ones hold their
// value in the second field. "a,b,c" therefore gives "b" and "token,123" gives "123".
TEST_F(LRVAccountManagerTest, DecipheringTakesTheSecondField) {
    storeDeviceOnly();
    auto& manager = LRVAccountManager::sharedManager();
    const std::string key = "0123456789abcdef";
    struct Case {
        Json text;
        Json key;
        std::optional<std::string> expected;
    };
    // The failing rows cover text without a comma, a wrong key, text that is not base64, a blank
    // key, and JSON values that are not strings. They give no value instead of throwing, so an
    // answer can be passed in without checking its type first.
    const Case cases[] = {
        {encipher("a,b,c", key), key, "b"},
        {encipher("token,123", key), key, "123"},
        {encipher("nocomma", key), key, std::nullopt},
        {encipher("a,b", key), "another key here", std::nullopt},
        {"not base64!", key, std::nullopt},
        {encipher("a,b", key), "  ", std::nullopt},
        {nullptr, key, std::nullopt},
        {42, key, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.decryptIDSPayload(c.text, c.key), c.expected) << c.text.dump();
    }
}

// An emergency token serves as a cipher key itself, so it is accepted at exactly 16 characters.
// The rows try 16, 15 and 17.
TEST_F(LRVAccountManagerTest, EmergencyTokenMustHaveSixteenCharacters) {
    storeDeviceOnly();
    // The emergency token cannot be enciphered under itself, so it comes under a key both sides
    // can derive: the first 16 characters of the device UUID.
    const std::string deviceKey = std::string(kDeviceUUID).substr(0, 16);
    struct Case {
        std::string token;
        bool accepted;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOP", true},
        {"ABCDEFGHIJKLMNO", false},
        {"ABCDEFGHIJKLMNOPQ", false},
    };
    for (const auto& c : cases) {
        auto result =
            LRVAccountManager::decryptIDSEmergencyToken(encipher("x," + c.token + ",1", deviceKey));
        EXPECT_EQ(result.has_value(), c.accepted) << c.token;
        if (c.accepted) {
            EXPECT_EQ(*result, c.token);
        }
    }
    // The token has the right length here, so the refusal comes from the wrong key alone.
    EXPECT_FALSE(LRVAccountManager::decryptIDSEmergencyToken(
        encipher("x,ABCDEFGHIJKLMNOP", "wrong-device-key")));
    EXPECT_EQ(
        LRVAccountManager::decryptIDSToken(encipher("x,tok", kEmergencyToken), kEmergencyToken),
        std::optional<std::string>("tok"));
    // A second field of one space counts as no token, and in the next check a null key gives none
    // either.
    EXPECT_FALSE(
        LRVAccountManager::decryptIDSToken(encipher("x, ", kEmergencyToken), kEmergencyToken));
    EXPECT_FALSE(LRVAccountManager::decryptIDSToken(encipher("x,tok", kEmergencyToken), nullptr));
}

}  // namespace

namespace {

class LRVAccountManagerLogTest : public testsupport::Fixture {};

// The crash log must show how far loading got and why a write failed, but none of the stored
// values. The secrets have recognisable texts, so a plain search of the log finds a leak.
TEST_F(LRVAccountManagerLogTest, CrashLogHasTheLoadingStepsAndNoSecrets) {
    storeMember(123);
    storeItem("twitterId", "tw");
    storeItem("twitterToken", "tw-token-value");
    storeItem("twitterTokenSecret", "tw-secret-value");
    auto& account = LRVAccountManager::currentAccount();
    // The account is already loaded at this point. Breaking the keychain now lets the loading
    // steps succeed and makes the following transaction fail, which puts both kinds of entry into
    // one log.
    std::filesystem::remove_all(keychainDir());
    std::ofstream(keychainDir()) << "not a folder";
    EXPECT_FALSE(account.updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) { copy.setLevelToROMDeleteIDSInfo(true); }, nullptr));

    std::ifstream in(kits::CrashReporter::logPath());
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("$ LRVUserAccount: initWithSavedAttributes: loadKeychainAttributes: start"),
              std::string::npos);
    EXPECT_NE(log.find("$ LRVUserAccount: initWithSavedAttributes: loadKeychainAttributes: done"),
              std::string::npos);
    EXPECT_NE(log.find("keychain write failed"), std::string::npos);
    for (const char* secret : {"service-token", "ids-token", kEmergencyToken, "ids-user",
                               "tw-token-value", "tw-secret-value", kDeviceUUID}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

class LRVAccountManagerHookTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
    }
    void answer(const std::string& method, const std::string& path, const Json& body) {
        service.route(method, "/service" + path, CannedResponse::json(body));
    }
    std::vector<RecordedRequest> requestsTo(const std::string& path) {
        std::vector<RecordedRequest> found;
        for (auto& request : service.requests()) {
            if (request.path == "/service" + path)
                found.push_back(request);
        }
        return found;
    }
};

// A new device token is stored at once as two lowercase hexadecimal digits per byte, zeros
// included: 00 ab 10 becomes "00ab10". It also switches push notifications on.
TEST_F(LRVAccountManagerHookTest, DeviceTokenOfADeviceOnlyUser) {
    storeDeviceOnly();
    answer("POST", "/users/signup/v1", Json{{"status", 1}, {"token", "legacy-1"}});
    auto& account = LRVAccountManager::currentAccount();
    LRVAccountManager::applicationDidSetDeviceToken(std::vector<std::uint8_t>{0x00, 0xab, 0x10});
    EXPECT_EQ(account.deviceToken(), std::optional<std::string>("00ab10"));
    EXPECT_EQ(account.devicePushNotificationsEnabled(), std::optional<bool>(true));
    EXPECT_TRUE(account.pushNotificationsEnabled());
    EXPECT_EQ(storedItem("deviceToken"), std::optional<std::string>("00ab10"));

    // The legacy token comes from the service, so it appears after the run loop has handled the
    // answer. Having none stored, the device signs up without a token field, and a user who is no
    // member sends no member update.
    ASSERT_TRUE(runUntil([&] { return account.deviceLegacyToken().has_value(); }));
    EXPECT_EQ(account.deviceLegacyToken(), std::optional<std::string>("legacy-1"));
    auto signups = requestsTo("/users/signup/v1");
    ASSERT_EQ(signups.size(), 1u);
    EXPECT_EQ(signups[0].formValue("deviceToken"), std::optional<std::string>("00ab10"));
    EXPECT_EQ(signups[0].formValue("uuid"), std::optional<std::string>(kDeviceUUID));
    EXPECT_FALSE(signups[0].formValue("token"));
    EXPECT_TRUE(requestsTo("/accounts/modify/v1").empty());
}

// Getting no token must not erase the stored one, nor stop the follow-up work: the member update
// and the legacy reload both go out. A legacy token is already stored, so the reload uses login
// and sends the old token instead of signing up.
TEST_F(LRVAccountManagerHookTest, NoDeviceTokenForAMemberStillUpdatesAndReloads) {
    storeMember(123);
    storeItem("deviceToken", "00ab10");
    storeItem("token", "legacy-0");
    answer("POST", "/accounts/modify/v1", Json{{"status", 1}});
    answer("POST", "/users/login/v1", Json{{"status", 1}, {"token", "legacy-2"}});
    auto& account = LRVAccountManager::currentAccount();
    LRVAccountManager::applicationDidSetDeviceToken(std::nullopt);
    EXPECT_EQ(account.deviceToken(), std::optional<std::string>("00ab10"));

    // Waits for the results of both requests, since which of them finishes first is not fixed.
    ASSERT_TRUE(runUntil([&] {
        return account.deviceLegacyToken() == std::optional<std::string>("legacy-2") &&
               account.devicePushNotificationsEnabled().has_value();
    }));
    // The member update carried the device token stored earlier, and its completion
    // switched the absent push setting on.
    auto updates = requestsTo("/accounts/modify/v1");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].formValue("deviceToken"), std::optional<std::string>("00ab10"));
    EXPECT_EQ(updates[0].formValue("token"), std::optional<std::string>("service-token"));
    EXPECT_TRUE(updates[0].formValue("idsToken"));
    EXPECT_EQ(account.devicePushNotificationsEnabled(), std::optional<bool>(true));
    auto logins = requestsTo("/users/login/v1");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].formValue("token"), std::optional<std::string>("legacy-0"));
}

// A legacy token of spaces counts as missing even though the status is 1. The caller gets answer
// error 400, and nothing is stored.
TEST_F(LRVAccountManagerHookTest, LegacyTokenOfSpacesIsAnAnswerError) {
    storeDeviceOnly();
    answer("POST", "/users/signup/v1", Json{{"status", 1}, {"token", "   "}});
    LRVAccountManager::currentAccount();
    std::optional<foundation::Error> failure;
    bool completed = false;
    LRVAccountManager::reloadDeviceLegacyTokenForAccountWithCompletion(
        [&] { completed = true; }, [&](const foundation::Error& error) { failure = error; });
    ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
    EXPECT_FALSE(completed);
    EXPECT_EQ(failure->domain, "Lirvane");
    EXPECT_EQ(failure->code, 400);
    EXPECT_FALSE(LRVAccountManager::currentAccount().deviceLegacyToken());
}

// The answer to a profile update belongs to the member who sent it. If member 123 has become 124
// by the time it arrives, the completion still runs but the name is not written.
TEST_F(LRVAccountManagerHookTest, ProfileUpdateForAnotherMemberAppliesNothing) {
    storeMember(123);
    answer("POST", "/accounts/modify/v1", Json{{"status", 1}});
    auto& manager = LRVAccountManager::sharedManager();
    auto& account = LRVAccountManager::currentAccount();
    bool completed = false;
    manager.requestSNSAccountUpdateWithParameters(
        Json{{"displayName", "Sent"}}, [&] { completed = true; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    // The member changes while the request is out.
    ASSERT_TRUE(account.updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) { copy.setSNSIdentifier(124); }, nullptr));
    ASSERT_TRUE(runUntil([&] { return completed; }));
    EXPECT_FALSE(account.SNSDisplayName());

    // The same request without a change of member stores the name, which shows that the empty
    // result above came from the change and not from the answer.
    completed = false;
    manager.requestSNSAccountUpdateWithParameters(
        Json{{"displayName", "Sent"}}, [&] { completed = true; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    ASSERT_TRUE(runUntil([&] { return completed; }));
    EXPECT_EQ(account.SNSDisplayName(), std::optional<std::string>("Sent"));
}

// A device-only launch sends nothing; the run loop is turned before counting, so a queued request
// would be seen. After the change to a member, the launch sends one GET with the member's token as
// the last part of the path.
TEST_F(LRVAccountManagerHookTest, LaunchNoticeOnlyForMembers) {
    storeDeviceOnly();
    LRVAccountManager::applicationDidLaunchWithOptions(nullptr);
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(service.requestCount(), 0u);

    ASSERT_TRUE(LRVAccountManager::currentAccount().updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) {
            // The member's values are set in one transaction, so the account goes from device-only
            // to complete without a saved state in between.
            copy.setLevel(1);
            copy.setSNSIdentifier(5);
            copy.setSNSToken("member-token");
            copy.setIDSToken("ids");
            copy.setIDSEmergencyToken(kEmergencyToken);
            copy.setIDSUserID("user");
        },
        nullptr));
    answer("GET", "/accounts/startup/v1/member-token", Json{{"status", 1}});
    LRVAccountManager::applicationDidLaunchWithOptions(nullptr);
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    EXPECT_EQ(service.lastRequest()->method, "GET");
    EXPECT_EQ(service.lastRequest()->path, "/service/accounts/startup/v1/member-token");
}

TEST_F(LRVAccountManagerHookTest, IconIsDownloadedIntoTheMembersFile) {
    storeMember(123);
    graphics::Image source(5, 3);
    auto jpeg = graphics::encodeJPEG(source, 1.0);
    service.route("GET", "/icon.jpg",
                  CannedResponse::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg"));
    // The URL is written to the keychain before a separate account object is loaded from it,
    // because the account learns its icon's address from the saved attributes.
    storeItem("snsDisplayIconURLString", service.url("/icon.jpg"));
    auto account = LRVUserAccount::initWithSavedAttributes();
    LRVUserAccount::ImagePtr received;
    bool called = false;
    account->loadSNSDisplayIconWithCompletion([&](LRVUserAccount::ImagePtr image) {
        received = image;
        called = true;
    });
    ASSERT_TRUE(runUntil([&] { return called; }));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->width(), 5);
    // The cached icon is the very object handed to the callback, and the image is also written to
    // member 123's file.
    EXPECT_EQ(account->cachedSNSDisplayIcon(), received);
    EXPECT_TRUE(foundation::FileManager::fileExistsAtPath(
        LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(123)));

    // A failed download gives nothing.
    service.route("GET", "/missing.jpg", CannedResponse::text("gone", "text/plain"));
    // The variable still holds the first icon, so an empty value afterwards proves that the
    // callback ran with no image. The reply here is text that cannot be decoded as one.
    called = false;
    account->downloadImageFromURL(service.url("/missing.jpg"), sandbox() / "x" / "photo.jpg",
                                  [&](LRVUserAccount::ImagePtr image) {
                                      received = image;
                                      called = true;
                                  });
    ASSERT_TRUE(runUntil([&] { return called; }));
    EXPECT_FALSE(received);
}

// A fake account manager stands in for the stored account: the class's requests run on its
// account and parameter sets and hand it the requests it makes itself.
TEST_F(LRVAccountManagerTest, AnInstalledManagerGivesTheAccountAndTakesTheRequests) {
    auto fake = FakeAccountManager::install();
    fake->setMember(42);
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSIdentifier(), 42);
    EXPECT_TRUE(LRVAccountManager::hasSharedInstance());

    int completed = 0;
    // The first and third numbers are checked below: 1 goes out as pushLikeType and 2 as
    // pushFollowType. The fake records the request instead of sending it, so nothing completes
    // until the test calls the completion by hand.
    LRVAccountManager::setSNSAccountSettingsWithPushNotificationFromLikes(
        1, 0, 2, [&] { ++completed; }, [](const foundation::Error&) {});
    ASSERT_EQ(fake->requests().size(), 1u);
    const auto& request = fake->requests()[0];
    EXPECT_EQ(request.kind, "settings");
    EXPECT_EQ(request.parameters["token"], "token-42");
    EXPECT_EQ(request.parameters["uuid"], FakeAccountManager::kDeviceUUID);
    EXPECT_EQ(request.parameters["pushLikeType"], 1);
    EXPECT_EQ(request.parameters["pushFollowType"], 2);
    // The cipher still runs in the real class but takes its key from the fake's account, here a
    // 16-character emergency token.
    EXPECT_EQ(decipher(request.parameters["idsToken"].get<std::string>(), "EMERGENCY0123456"),
              "ids-token," + LRVAccountManager::timestampString());
    request.completion();
    EXPECT_EQ(completed, 1);

    // Nothing was loaded from or written to the keychain, and the manager itself never made.
    EXPECT_FALSE(storedItem("identifier"));
    EXPECT_FALSE(storedItem("uuid"));
    EXPECT_FALSE(foundation::Shared<LRVAccountManager>::exists());

    // Removed: the manager's own shared instance again, with the stored account.
    LRVAccountManager::install(LRVAccountManager::Provider());
    // Removing the provider does not create the real manager; that happens on the next access. The
    // cast in the comparison is needed because sharedInstance returns the interface, while
    // sharedManager returns the concrete class.
    EXPECT_FALSE(LRVAccountManager::hasSharedInstance());
    EXPECT_EQ(&LRVAccountManager::sharedInstance(),
              static_cast<LRVAccountAccess*>(&LRVAccountManager::sharedManager()));
    EXPECT_FALSE(LRVAccountManager::currentAccount().SNSIdentifier());
}

#ifndef NDEBUG
// Compiled just for builds without NDEBUG. The account is first used on the main thread to show
// that this reports nothing, then on another thread, where one violation is expected.
TEST_F(LRVAccountManagerTest, TheAccountBelongsToTheMainThread) {
    auto fake = FakeAccountManager::install();
    testsupport::MainThreadViolations violations;
    LRVAccountManager::currentAccount();
    EXPECT_TRUE(violations.take().empty());
    // Joining ensures the other thread has finished before the violations are read. The earlier
    // take emptied the list, so what it finds next comes from this thread.
    std::thread([] { LRVAccountManager::currentAccount(); }).join();
    auto caught = violations.take();
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_NE(caught[0].find("sharedInstance"), std::string::npos) << caught[0];
}
#endif

}  // namespace
