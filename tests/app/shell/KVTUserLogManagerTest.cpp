/*
 * Checks the two identifiers the log manager gives out and the machine name it reports. The
 * installation identifier is kept in the user defaults and goes with the sandbox, while the device
 * identifier is a keychain item and outlives it. Both are made on first request and read back
 * later, so the tests compare later answers with the first.
 */
#include <gtest/gtest.h>

#include "app/shell/KVTUserLogManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"
#include "support/TestFixture.h"

namespace {

class KVTUserLogManagerTest : public testsupport::Fixture {
  protected:
    KVTUserLogManager& manager() { return KVTUserLogManager::sharedManager(); }
};

// Wants 36 characters with dashes at 8, 13, 18 and 23 and upper-case hex digits elsewhere; a
// lower-case digit fails. Version and variant digits are not looked at.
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
    foundation::FileManager::removeItemAtPath(foundation::Sandbox::home());
    foundation::Sandbox::setHome(foundation::Sandbox::home());
    EXPECT_EQ(manager().groupUUIDString(), device);
    EXPECT_NE(manager().UUIDString(), installation);
}

TEST_F(KVTUserLogManagerTest, OtherItemsOfTheKeychainNeverBecomeTheDeviceIdentifier) {
    auto& keychain = security::Keychain::shared();
    // Two near misses: one name merely begins with the device item's account, the other item
    // carries that account name as its last argument instead.
    keychain.setString("someone-else", "KVTUserLogVendorUUIDIdentifierX", "");
    keychain.setString("other-service", "identifier", "KVTUserLogVendorUUIDIdentifier");
    auto device = manager().groupUUIDString();
    ASSERT_TRUE(device);
    EXPECT_TRUE(isCanonicalUUID(*device));
    // The item is matched by its account, whatever its service.
    security::KeychainQuery query;
    query.account = "KVTUserLogVendorUUIDIdentifier";
    auto items = keychain.search(query);
    // Neither near miss is found under the account, and the identifier was stored there once.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].accessible, security::kSecAttrAccessibleAfterFirstUnlock);
}

TEST_F(KVTUserLogManagerTest, MachineComesFromThePlatform) {
    foundation::Config::shared().set("device.machine", "iPhone7,2");
    EXPECT_EQ(manager().machine(), "iPhone7,2");
}

}  // namespace
