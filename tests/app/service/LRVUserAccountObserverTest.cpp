/*
 * Runs transactions on a user account and checks which observer callbacks follow, in what order
 * and with which changed keys, and what ends up in the keychain, the user defaults and the image
 * files. The fixture saves a device-only account, loads it and registers one recorder. A test then
 * hands over a function that edits a mutable copy, and the account reports the accepted changes to
 * its observers. The recorder turns callbacks into short words, and a log shared by several
 * observers shows how their calls interleave.
 */
#include "app/service/LRVUserAccountObserver.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "support/TestFixture.h"

using namespace accounttest;

namespace {

struct Recorder : LRVUserAccountObserver {
    std::string name;
    // Borrowed from the test, so the vector must outlive any transaction that can still reach this
    // recorder. Left null where a test looks at one observer alone.
    std::vector<std::string>* log = nullptr;
    // Overwritten by each update callback, so it holds only the keys of the latest transaction.
    std::set<std::string> keys;
    int updates = 0;

    // With the name "a", the call "level" is kept as "level" in the recorder's own list and as
    // "a:level" in the shared log.
    void note(const std::string& call) {
        calls.push_back(call);
        if (log)
            log->push_back(name + ":" + call);
    }
    void userAccountDidChangeLevel(LRVUserAccount&) override { note("level"); }
    void userAccountDidChangeImages(LRVUserAccount&) override { note("images"); }
    void userAccountDidChangeSNSIdentity(LRVUserAccount&) override { note("identity"); }
    void userAccountDidChangeFacebookIdentity(LRVUserAccount&) override { note("facebook"); }
    void userAccountDidChangeTwitterIdentity(LRVUserAccount&) override { note("twitter"); }
    void userAccountDidUpdate(LRVUserAccount&, const std::set<std::string>& changed) override {
        note("update");
        keys = changed;
        ++updates;
    }
    std::vector<std::string> calls;
};

class LRVUserAccountObserverTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // The stored items must be in place before the load on the next line, because that is
        // where the account reads them.
        storeDeviceOnly();
        account = LRVUserAccount::initWithSavedAttributes();
        recorder = std::make_shared<Recorder>();
        account->addObserver(recorder);
    }

    std::shared_ptr<LRVUserAccount> account;
    // This pointer keeps the recorder alive; registering it with the account does not.
    std::shared_ptr<Recorder> recorder;
};

TEST_F(LRVUserAccountObserverTest, NothingChangedCallsNobody) {
    // An empty transaction counts as a success, and a null error pointer is accepted. Not even the
    // update callback is sent.
    EXPECT_TRUE(account->updateAccountWithTransaction([](LRVMutableUserAccount&) {}, nullptr));
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(LRVUserAccountObserverTest, MemberSignInOrderAndKeys) {
    foundation::Error error;
    ASSERT_TRUE(account->updateAccountWithTransaction(makeMember, &error));
    // Six keys change, but each kind of callback comes once, and update closes the sequence.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"level", "identity", "update"}));
    // These are property keys. The keychain uses other names for the same values, such as
    // "identifier" for SNSIdentifier, as the checks below show.
    EXPECT_EQ(recorder->keys,
              (std::set<std::string>{"level", "SNSIdentifier", "SNSToken", "IDSToken",
                                     "IDSEmergencyToken", "IDSUserID"}));
    // Observers see the new values.
    EXPECT_TRUE(account->isSNSUser());
    // The keychain holds text, so the number 123 is stored as "123". The IDS user is kept under a
    // service of its own.
    EXPECT_EQ(storedItem("identifier"), std::optional<std::string>("123"));
    EXPECT_EQ(storedItem("idsUserId", "LirvaneIDS"), std::optional<std::string>("user"));
}

TEST_F(LRVUserAccountObserverTest, FullOrderOfCallbacksPerObserver) {
    std::vector<std::string> log;
    recorder->name = "a";
    recorder->log = &log;
    auto second = std::make_shared<Recorder>();
    second->name = "b";
    second->log = &log;
    account->addObserver(second);
    account->addObserver(recorder);  // twice: still one entry

    ASSERT_TRUE(account->updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) {
            makeMember(copy);
            // A linked service has to be set as a whole: for a member, an id without its token
            // fails validation and the transaction would be refused.
            copy.setFacebookID("fb");
            copy.setFacebookToken("fbt");
            copy.setTwitterID("tw");
            copy.setTwitterToken("twt");
            copy.setTwitterTokenSecret("tws");
            copy.setSNSDisplayIconURLString("https://example.invalid/icon");
        },
        nullptr));
    // Delivery goes observer by observer: "a" gets its six calls before "b" gets its first. Adding
    // "a" a second time does not move it behind "b".
    const std::vector<std::string> expected = {
        "a:level", "a:identity", "a:facebook", "a:twitter", "a:images", "a:update",
        "b:level", "b:identity", "b:facebook", "b:twitter", "b:images", "b:update",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(LRVUserAccountObserverTest, ReleasedAndRemovedObserversAreNotCalled) {
    auto released = std::make_shared<Recorder>();
    account->addObserver(released);
    std::weak_ptr<Recorder> weak = released;
    // Drops the last strong reference while the observer is still registered. The weak pointer
    // checked below would not expire if the account owned its observers.
    released.reset();
    account->removeObserver(recorder.get());
    ASSERT_TRUE(account->updateAccountWithTransaction(makeMember, nullptr));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(recorder->calls.empty());
    // Neither the removed observer nor the expired one is counted.
    EXPECT_EQ(account->observers().count(), 0u);
}

TEST_F(LRVUserAccountObserverTest, PushSwitchWritesTheSettingKey) {
    ASSERT_TRUE(account->updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) {
            copy.setDevicePushNotificationsEnabled(true);
            copy.setSNSUserNameVisibility(1);
        },
        nullptr));
    auto& defaults = foundation::UserDefaults::standard();
    // The push switch is stored under a key without the "LRVUserAccount." prefix that the
    // visibility setting has.
    EXPECT_TRUE(defaults.boolForKey("setting_Notification"));
    EXPECT_EQ(defaults.integerForKey("LRVUserAccount.SNSUserNameVisibility"), 1);
    // These settings have no callback of their own, so observers learn of them only from the key
    // set passed with update.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"update"}));
    EXPECT_EQ(recorder->keys,
              (std::set<std::string>{"devicePushNotificationsEnabled", "SNSUserNameVisibility"}));
    // Null removes the stored key.
    ASSERT_TRUE(account->updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) { copy.setSNSUserNameVisibility(nullptr); }, nullptr));
    EXPECT_FALSE(defaults.objectForKey("LRVUserAccount.SNSUserNameVisibility"));
}

TEST_F(LRVUserAccountObserverTest, IconWrittenForMemberOnly) {
    auto icon = std::make_shared<graphics::Image>(4, 4);
    // A device-only copy has nowhere to keep an icon.
    ASSERT_TRUE(account->updateAccountWithTransaction(
        [&](LRVMutableUserAccount& copy) { copy.setCachedSNSDisplayIcon(icon); }, nullptr));
    EXPECT_TRUE(recorder->calls.empty());

    ASSERT_TRUE(account->updateAccountWithTransaction(makeMember, nullptr));
    // Forgets the sign-in callbacks, so that the comparison below sees only those caused by the
    // icon.
    recorder->calls.clear();
    ASSERT_TRUE(account->updateAccountWithTransaction(
        [&](LRVMutableUserAccount& copy) { copy.setCachedSNSDisplayIcon(icon); }, nullptr));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"images", "update"}));
    // A cached image is not a stored key, so update can arrive with an empty set. Observers must
    // not read an empty set as "nothing changed".
    EXPECT_TRUE(recorder->keys.empty());
    EXPECT_TRUE(foundation::FileManager::fileExistsAtPath(
        LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(123)));
    // Compares pointers: the cache holds the very image that was set, not one decoded again from
    // the file.
    EXPECT_EQ(account->cachedSNSDisplayIcon(), icon);

    // A new icon URL together with a new icon keeps the file just written.
    ASSERT_TRUE(account->updateAccountWithTransaction(
        [&](LRVMutableUserAccount& copy) {
            // Both changes act on the same file, since a new URL drops it and a new icon writes
            // it. If the removal came last, the fresh icon would be lost.
            copy.setSNSDisplayIconURLString("https://example.invalid/first");
            copy.setCachedSNSDisplayIcon(icon);
        },
        nullptr));
    EXPECT_TRUE(foundation::FileManager::fileExistsAtPath(
        LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(123)));

    // A new icon URL alone empties the cache and drops the file of the old image, so
    // that the next load fetches the new one; so does a new photo URL.
    auto photo = LRVUserAccount::imageFileURLForSNSDisplayPhotoWithSNSIdentifier(123);
    // Any content will do here, because only the existence of the photo file is checked.
    ASSERT_TRUE(foundation::FileManager::writeToFile(std::string_view("old"), photo, true));
    recorder->calls.clear();
    ASSERT_TRUE(account->updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) {
            copy.setSNSDisplayIconURLString("https://example.invalid/new");
        },
        nullptr));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"images", "update"}));
    EXPECT_FALSE(account->cachedSNSDisplayIcon());
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(
        LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(123)));
    // Icon and photo are handled apart: the photo file outlives a new icon URL and goes only with
    // its own URL.
    EXPECT_TRUE(foundation::FileManager::fileExistsAtPath(photo));
    ASSERT_TRUE(account->updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) {
            copy.setSNSDisplayPhotoURLString("https://example.invalid/photo");
        },
        nullptr));
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(photo));
}

TEST_F(LRVUserAccountObserverTest, ObserverMayRunANestedTransaction) {
    struct Nested : LRVUserAccountObserver {
        LRVUserAccount* account = nullptr;
        std::vector<std::string>* log = nullptr;
        void userAccountDidChangeSNSIdentity(LRVUserAccount& changed) override {
            log->push_back("nested-start");
            // The inner transaction changes the display name only, which raises update but not
            // this callback. An edit that raised it again each time would recurse without end.
            changed.updateAccountWithTransactionIgnoreErrors(
                [](LRVMutableUserAccount& copy) { copy.setSNSDisplayName("Nested"); });
            log->push_back("nested-end");
        }
    };
    std::vector<std::string> log;
    auto nested = std::make_shared<Nested>();
    nested->log = &log;
    // The recorder is taken out and added again after the nested observer, since the order of
    // registration decides who is called first.
    account->removeObserver(recorder.get());
    account->addObserver(nested);
    recorder->name = "r";
    recorder->log = &log;
    account->addObserver(recorder);
    ASSERT_TRUE(account->updateAccountWithTransaction(makeMember, nullptr));
    // The inner transaction is delivered in full while the outer delivery still waits in the first
    // observer. So "r" hears of the display name before it hears of the sign-in that came earlier,
    // and then gets the three outer calls.
    const std::vector<std::string> expected = {"nested-start", "r:update",   "nested-end",
                                               "r:level",      "r:identity", "r:update"};
    EXPECT_EQ(log, expected);
    // The inner change survives, so finishing the outer delivery does not write older values back.
    EXPECT_EQ(account->SNSDisplayName(), std::optional<std::string>("Nested"));
}

}  // namespace
