/*
 * Exercises the loading, saving and clearing of per-member data through a small subclass that
 * keeps an array of texts in one archive file. Tests prepare that file directly with store() or
 * FileManager, bypassing the manager, and then check what managedData(), saveArchive() and
 * clearAllData() make of it. Counters in the two helper classes show how often a load was tried
 * and how often observers were told. The file's folder follows the current member, so the last
 * test switches members while a manager is alive.
 */
#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/TypedCommonDataManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/TestFixture.h"

namespace {

using foundation::ArchiveValue;
using foundation::FileManager;

// A keeper of a list of texts that loads nothing when there is no file.
class TextListManager : public TypedCommonDataManager<ArchiveValue::Array> {
  public:
    // Counts attempts, including those that find nothing, since it goes up before the file is
    // read.
    int loads = 0;
    std::optional<std::string> fileName() const override { return "texts.dat"; }

  protected:
    Data loadManagedData() override {
        ++loads;
        auto stored = loadArchivedObject();
        // A missing archive and one whose root is not an array both end as null, which means
        // nothing is held.
        if (!stored || !stored->elements())
            return nullptr;
        // Copies the array, because the unarchived value is gone once this method returns.
        return std::make_shared<ArchiveValue::Array>(*stored->elements());
    }
};

class CountingDataObserver : public CommonDataManagerObserver {
  public:
    int calls = 0;
    void commonDataManagerDidClearAllData(CommonDataManager&) override { ++calls; }
};

class CommonDataManagerTest : public testsupport::Fixture {
  protected:
    // Works out the expected path without asking a manager, so it can be compared with filePath().
    // No member means the folder of an account that has none. The file name must match fileName()
    // above.
    static std::filesystem::path fileOf(std::optional<std::int64_t> member) {
        return LRVUserAccount::directoryURLForUserCachesWithSNSIdentifier(member) / "texts.dat";
    }
    // Creates the folder first, as a member's folder may not exist yet. A failed assertion here
    // leaves only this helper; the calling test runs on.
    static void store(std::optional<std::int64_t> member, const ArchiveValue& value) {
        FileManager::createDirectoryAtPath(fileOf(member).parent_path(), true);
        ASSERT_TRUE(foundation::KeyedArchiver::archiveRootObject(value, fileOf(member)));
    }
};

TEST_F(CommonDataManagerTest, DataIsLoadedLazilyFromTheCurrentMembersFolder) {
    store(std::nullopt, ArchiveValue(ArchiveValue::Array{"a", "b"}));
    auto manager = std::make_shared<TextListManager>();
    EXPECT_EQ(manager->loads, 0);
    EXPECT_EQ(manager->filePath(), fileOf(std::nullopt));
    ASSERT_TRUE(manager->managedData());
    EXPECT_EQ(manager->managedData()->size(), 2u);
    // Two calls to managedData() have cost one load: data that was found is kept.
    EXPECT_EQ(manager->loads, 1);

    // The caller gets the live array, not a copy, so a text added here reaches the file: 2 stored
    // plus 1 added makes the 3 read back.
    manager->managedData()->push_back("c");
    EXPECT_TRUE(manager->saveArchive());
    auto reread = foundation::KeyedUnarchiver::unarchiveObjectWithFile(fileOf(std::nullopt));
    EXPECT_EQ(reread->elements()->size(), 3u);
}

TEST_F(CommonDataManagerTest, NothingHeldMeansTheFileIsDeletedAndTheLoadIsTriedAgain) {
    auto manager = std::make_shared<TextListManager>();
    EXPECT_FALSE(manager->managedData());
    EXPECT_FALSE(manager->managedData());
    // A null result is not remembered, so both calls tried the file; a file that appears later is
    // still picked up.
    EXPECT_EQ(manager->loads, 2);
    store(std::nullopt, ArchiveValue(ArchiveValue::Array{"x"}));
    // Drops only what is in memory; the stored file stays.
    manager->setManagedData(nullptr);
    // saveArchive reads the file first, so the data comes back and is written again.
    EXPECT_TRUE(manager->saveArchive());
    EXPECT_TRUE(FileManager::fileExistsAtPath(fileOf(std::nullopt)));
    // With file and memory both empty, clearing must not leave a new archive behind.
    FileManager::removeItemAtPath(fileOf(std::nullopt));
    manager->setManagedData(nullptr);
    manager->clearAllData();
    EXPECT_FALSE(manager->managedData());
    EXPECT_FALSE(FileManager::fileExistsAtPath(fileOf(std::nullopt)));
}

TEST_F(CommonDataManagerTest, UndecodableArchiveIsDeletedAndReadsAsNothing) {
    FileManager::createDirectoryAtPath(fileOf(std::nullopt).parent_path(), true);
    ASSERT_TRUE(
        FileManager::writeToFile(std::string_view("\x01garbage"), fileOf(std::nullopt), true));
    auto manager = std::make_shared<TextListManager>();
    // The failed read itself removes the file, so later loads find none instead of failing on the
    // same bytes.
    EXPECT_FALSE(manager->managedData());
    EXPECT_FALSE(FileManager::fileExistsAtPath(fileOf(std::nullopt)));
}

TEST_F(CommonDataManagerTest, ClearAllDataTellsLiveObserversOnce) {
    auto manager = std::make_shared<TextListManager>();
    auto live = std::make_shared<CountingDataObserver>();
    auto released = std::make_shared<CountingDataObserver>();
    manager->addObserver(live);
    manager->addObserver(released);
    // Adding the same observer again must not double its notices.
    manager->addObserver(live);
    std::weak_ptr<CountingDataObserver> gone = released;
    released.reset();
    manager->clearAllData();
    EXPECT_EQ(live->calls, 1);
    // Expiry shows that the manager does not keep its observers alive.
    EXPECT_TRUE(gone.expired());
    // One removal is enough, although this observer was added twice.
    manager->removeObserver(live.get());
    manager->clearAllData();
    EXPECT_EQ(live->calls, 1);
}

TEST_F(CommonDataManagerTest, AChangeOfMemberLoadsTheNewMembersFile) {
    accounttest::becomeMember(1);
    auto manager = std::make_shared<TextListManager>();
    auto observer = std::make_shared<CountingDataObserver>();
    manager->addObserver(observer);
    manager->setManagedData(std::make_shared<ArchiveValue::Array>(ArchiveValue::Array{"one"}));
    EXPECT_TRUE(manager->saveArchive());
    // Written before the switch and with different content, so the texts read later can't be left
    // over from member 1.
    store(2, ArchiveValue(ArchiveValue::Array{"two", "2"}));

    accounttest::becomeMember(2);
    // The switch clears the manager's data and so sends one notice; setting and saving the data
    // before it sent none.
    EXPECT_EQ(observer->calls, 1);
    ASSERT_TRUE(manager->managedData());
    EXPECT_EQ(*manager->managedData(), (ArchiveValue::Array{"two", "2"}));
    EXPECT_EQ(manager->filePath(), fileOf(2));

    // A released keeper is no longer told.
    std::weak_ptr<TextListManager> weak = manager;
    manager.reset();
    // Following the account's changes must not keep the manager alive.
    EXPECT_TRUE(weak.expired());
    accounttest::becomeMember(3);
    // The observer still exists, so the unchanged count shows that nothing passes the change on
    // once the manager is gone.
    EXPECT_EQ(observer->calls, 1);
}

}  // namespace
