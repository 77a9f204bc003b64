/*
 * Checks the usage log manager from two sides: the identifiers it hands out and the queue of
 * stamped entries it uploads. The installation's identifier lives in the user defaults and the
 * device's in the keychain, which decides what is lost with the sandbox. Stamps join a list in the
 * user defaults, and an active application sends that list in a request. A successful answer
 * removes what was sent, a refused one leaves it, and without uploads the oldest entries are
 * dropped.
 */
#include <gtest/gtest.h>

#include "app/usage/KVTUserLogManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Digest.h"
#include "platform/security/Keychain.h"
#include "platform/ui/Application.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

class KVTUserLogManagerTest : public testsupport::Fixture {
  protected:
    // Asks for the shared instance on each call and keeps no reference, because some tests reset
    // the shared instances and must then reach the new one.
    KVTUserLogManager& manager() { return KVTUserLogManager::sharedManager(); }
};

// Accepts the 8-4-4-4-12 form: 32 hex digits and 4 hyphens make 36 characters, with the hyphens at
// indexes 8, 13, 18 and 23. Lower-case digits are refused, so the tests also pin the letter case.
bool isCanonicalUUID(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

TEST_F(KVTUserLogManagerTest, InstallationIdentifierIsMadeOnceAndStored) {
    auto first = manager().UUIDString();
    EXPECT_TRUE(isCanonicalUUID(first)) << first;
    EXPECT_EQ(manager().UUIDString(), first);
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("KVTUserLogUUIDIdentifier"), first);
}

TEST_F(KVTUserLogManagerTest, DeviceIdentifierSurvivesAReinstall) {
    auto device = manager().groupUUIDString();
    ASSERT_TRUE(device);
    EXPECT_TRUE(isCanonicalUUID(*device));
    auto installation = manager().UUIDString();

    // Reinstalling wipes the sandbox (the user defaults) but not the keychain.
    foundation::resetSharedInstances();
    // The shared instances were dropped before the files, so the identifiers read below cannot
    // come from the old manager's memory.
    foundation::FileManager::removeItemAtPath(foundation::Sandbox::home());
    foundation::Sandbox::setHome(foundation::Sandbox::home());
    EXPECT_EQ(manager().groupUUIDString(), device);
    EXPECT_NE(manager().UUIDString(), installation);
}

TEST_F(KVTUserLogManagerTest, OtherItemsOfTheKeychainNeverBecomeTheDeviceIdentifier) {
    auto& keychain = security::Keychain::shared();
    // Two decoys: one name is a letter longer than the real account, which would catch a prefix
    // match, and the other item carries the real name as its service. Neither value has the form
    // of a UUID, so picking one up fails the check below.
    keychain.setString("someone-else", "KVTUserLogVendorUUIDIdentifierX", "");
    keychain.setString("other-service", "identifier", "KVTUserLogVendorUUIDIdentifier");
    auto device = manager().groupUUIDString();
    ASSERT_TRUE(device);
    EXPECT_TRUE(isCanonicalUUID(*device));
    // The item is matched by its account, whatever its service.
    security::KeychainQuery query;
    query.account = "KVTUserLogVendorUUIDIdentifier";
    auto items = keychain.search(query);
    ASSERT_EQ(items.size(), 1u);
    // With this setting the item can be read even while the device is locked, once it has been
    // unlocked after starting.
    EXPECT_EQ(items[0].accessible, security::kSecAttrAccessibleAfterFirstUnlock);
}

TEST_F(KVTUserLogManagerTest, MachineComesFromThePlatform) {
    foundation::Config::shared().set("device.machine", "iPhone7,2");
    EXPECT_EQ(manager().machine(), "iPhone7,2");
}

}  // namespace

namespace {

using testsupport::CannedResponse;

class KVTUserLogQueueTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        // Points the manager at the test's own service before a test body first uses it, so
        // uploads arrive where they can be counted and inspected.
        foundation::Config::shared().set("kvtUserLog.endpoint",
                                         service.url("/sandbox/app/update/"));
    }

    KVTUserLogManager& manager() { return KVTUserLogManager::sharedManager(); }
    // A read shows the stamps made before it, as StampTexts relies on. Reading on both sides of
    // the main run loop's pending work lets work pass to that loop and back before a test looks.
    void settle() {
        manager().timeStamps();
        foundation::RunLoop::main().runPending();
        manager().timeStamps();
    }
};

// An entry is the time, then the code, then the data in Base64 with "=" escaped as %3D, joined by
// hyphens. Six calls leave five entries because the second "10" in the same second is dropped. "a
// b" becomes YSBi without padding, while {"k":1} ends in two escaped "=" and "plain" in one.
TEST_F(KVTUserLogQueueTest, StampTexts) {
    manager().stamp(std::string("10"));
    manager().stamp(std::string("10"));
    manager().stamp();
    manager().stamp(std::string("20"), std::string("a b"));
    manager().stampData("30", Json{{"k", 1}});
    manager().stampData("40", "plain");
    const std::string now = "1767225600";
    EXPECT_EQ(manager().timeStamps(),
              (std::vector<std::string>{now + "-10", now, now + "-20-YSBi",
                                        now + "-30-eyJrIjoxfQ%3D%3D", now + "-40-cGxhaW4%3D"}));
    // The queue is kept in the user defaults.
    EXPECT_EQ(
        foundation::UserDefaults::standard().arrayForKey(KVTUserLogManager::kTimeStampsKey)->size(),
        5u);
}

// Codes 0 to 29 are stamped and the newest 21 stay, 9 to 29, so the front entry is code 9.
TEST_F(KVTUserLogQueueTest, WithoutUploadsTheQueueKeepsTwentyOneEntries) {
    for (int i = 0; i < 30; ++i) {
        manager().stamp(std::to_string(i));
        settle();
    }
    auto stamps = manager().timeStamps();
    ASSERT_EQ(stamps.size(), 21u);
    EXPECT_EQ(stamps.front(), "1767225600-9");
    EXPECT_EQ(service.requestCount(), 0u) << "the application is not active";
    EXPECT_FALSE(manager().nowUploading());

    // The queue survives a restart.
    foundation::Shared<KVTUserLogManager>::reset();
    EXPECT_EQ(manager().timeStamps().size(), 21u);
}

TEST_F(KVTUserLogQueueTest, UploadSendsTheQueueAndForgetsWhatWasSent) {
    service.route("GET", "/sandbox/app/update/", CannedResponse::text("ok"));
    ui::Application::sharedApplication().becomeActive();
    foundation::Config::shared().set("device.machine", "iPhone7,2");
    manager().stamp(std::string("1"));
    // nowUploading is also false before an upload starts, so the request count is part of the
    // condition.
    ASSERT_TRUE(runUntil([&] { return !manager().nowUploading() && service.requestCount() == 1; }));
    settle();
    EXPECT_TRUE(manager().timeStamps().empty());
    auto request = *service.lastRequest();
    const std::string ts = "1767225600-1";
    EXPECT_EQ(request.queryValue("ts"), ts);
    // The digest covers the ts value exactly as sent plus a fixed suffix, in upper-case hex. A
    // change to the entry format therefore changes auth as well.
    EXPECT_EQ(request.queryValue("auth"),
              security::Digest::md5Hex(ts + "-qzrpeel4082719365", security::HexCase::Upper));
    EXPECT_EQ(request.queryValue("ses"), manager().UUIDString());
    EXPECT_EQ(request.queryValue("gses"), manager().groupUUIDString());
    EXPECT_EQ(request.queryValue("hw"), "iPhone7,2");
    // The height is sent as a decimal number with six places, not as an integer.
    EXPECT_EQ(request.queryValue("height"), "568.000000");
    EXPECT_EQ(request.queryValue("b"), "R");
    EXPECT_FALSE(request.header("Authorization"));
}

// A 401 over plain HTTP must get no credential in reply, must not be tried again and must not cost
// the stamp.
TEST_F(KVTUserLogQueueTest, ChallengeOverPlainHttpIsRefusedAndTheStampsStay) {
    service.route("GET", "/sandbox/app/update/", CannedResponse::text("who?", "text/plain", 401));
    ui::Application::sharedApplication().becomeActive();
    manager().stamp(std::string("1"));
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    ASSERT_TRUE(runUntil([&] { return !manager().nowUploading(); }));
    settle();
    EXPECT_EQ(manager().timeStamps().size(), 1u);
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_FALSE(service.lastRequest()->header("Authorization"));
}

// The user and password are joined as "u:p" and encoded in Base64 to dTpw. The second argument is
// 0 for the first challenge; with 1, with http or with text that is no URL there is no value at
// all.
TEST_F(KVTUserLogQueueTest, CredentialOnlyForTheFirstChallengeOverHttps) {
    foundation::Config::shared().set("kvtUserLog.user", "u");
    foundation::Config::shared().set("kvtUserLog.password", "p");
    EXPECT_EQ(KVTUserLogManager::authorizationForChallenge("https://h/x", 0), "Basic dTpw");
    EXPECT_FALSE(KVTUserLogManager::authorizationForChallenge("https://h/x", 1));
    EXPECT_FALSE(KVTUserLogManager::authorizationForChallenge("http://h/x", 0));
    EXPECT_FALSE(KVTUserLogManager::authorizationForChallenge("not a url", 0));
}

TEST_F(KVTUserLogQueueTest, DescriptionNamesNoCredential) {
    manager().stamp(std::string("5"));
    auto text = manager().description();
    EXPECT_NE(text.find("UUIDString:" + manager().UUIDString()), std::string::npos);
    EXPECT_NE(text.find("1767225600-5"), std::string::npos);
    // Finding nothing is the pass condition here. The string on the next line is the one that goes
    // into the auth digest of the upload test.
    EXPECT_EQ(text.find("Tq7#mV2&xR"), std::string::npos);
    EXPECT_EQ(text.find("qzrpeel4082719365"), std::string::npos);
}

}  // namespace
