/*
 * Exercises TwitterAccountStore in two settings: as the system provides it, with no accounts, and
 * with a scripted Device that stands in for one holding some. Access has to be requested before
 * accounts() lists anything, and the answers to requests, saves and renewals are awaited on the
 * run loop. The device is set for the whole class, so separate stores see the same accounts.
 */
#include "platform/kits/TwitterAccountStore.h"

#include <gtest/gtest.h>

#include "support/TestFixture.h"

namespace {

using kits::TwitterAccountStore;

using TwitterAccountStoreTest = testsupport::Fixture;

// This system keeps no Twitter accounts: access is granted, the list stays empty and
// nothing can be saved or renewed.
TEST_F(TwitterAccountStoreTest, TheSystemsStoreHoldsNone) {
    TwitterAccountStore store;
    // Optional, so that "not answered yet" can be told from "refused".
    std::optional<bool> granted;
    store.requestAccess([&](bool yes, const std::optional<foundation::Error>& error) {
        EXPECT_FALSE(error);
        granted = yes;
    });
    ASSERT_TRUE(runUntil([&] { return granted.has_value(); }));
    EXPECT_TRUE(*granted);
    EXPECT_TRUE(store.accounts().empty());
    std::optional<foundation::Error> saveError, renewError;
    bool renewed = false;
    store.saveAccount({"", "bob", "", ""}, "t", "s",
                      [&](bool saved, const std::optional<foundation::Error>& error) {
                          EXPECT_FALSE(saved);
                          saveError = error;
                      });
    store.renewCredentials({}, [&](const std::optional<foundation::Error>& error) {
        renewed = true;
        renewError = error;
    });
    // Renewal has its own flag because its callback may pass no error; waiting on renewError alone
    // could not tell that from no answer.
    ASSERT_TRUE(runUntil([&] { return saveError.has_value() && renewed; }));
    EXPECT_EQ(saveError->code, kits::kAccountStoreNoStore);
    ASSERT_TRUE(renewError);
    EXPECT_EQ(renewError->domain, kits::kAccountStoreErrorDomain);
}

TEST_F(TwitterAccountStoreTest, AScriptedDeviceAnswersForEveryStore) {
    auto device = std::make_shared<TwitterAccountStore::Device>();
    // The scripted account is id, username, token and secret.
    device->accounts = {{"id-1", "ann", "t1", "s1"}};
    TwitterAccountStore::setDevice(device);
    TwitterAccountStore store;
    EXPECT_TRUE(store.accounts().empty()) << "nothing before access is granted";
    bool answered = false;
    store.requestAccess([&](bool, const std::optional<foundation::Error>&) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_EQ(store.accounts().size(), 1u);

    std::vector<bool> saved;
    auto record = [&](bool yes, const std::optional<foundation::Error>&) { saved.push_back(yes); };
    store.saveAccount({"", "bob", "", ""}, "t2", "s2", record);
    // "ann" is already on the device, so this save is refused although its token is new.
    store.saveAccount({"", "ann", "", ""}, "t3", "s3", record);  // held already
    ASSERT_TRUE(runUntil([&] { return saved.size() == 2; }));
    EXPECT_EQ(saved, (std::vector<bool>{true, false}));
    TwitterAccountStore other;
    // No callback is given and the loop is not run: the grant must take effect at once for the
    // accounts to be listed on the next line.
    other.requestAccess(nullptr);
    ASSERT_EQ(other.accounts().size(), 2u);
    EXPECT_EQ(other.accounts()[1].username, "bob");
    // The token comes from saveAccount's argument, as the account passed in had an empty one.
    EXPECT_EQ(other.accounts()[1].token, "t2");

    // Refused access: no accounts.
    device->grantsAccess = false;
    std::optional<bool> granted;
    other.requestAccess([&](bool yes, const std::optional<foundation::Error>&) { granted = yes; });
    ASSERT_TRUE(runUntil([&] { return granted.has_value(); }));
    EXPECT_FALSE(*granted);
    // The refusal also takes away the two accounts this store could list before.
    EXPECT_TRUE(other.accounts().empty());
    // Removes the scripted device, which would otherwise go on answering for stores made later.
    TwitterAccountStore::setDevice(nullptr);
}

}  // namespace
