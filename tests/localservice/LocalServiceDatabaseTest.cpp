// The world's database under concurrent requests: each request reads one snapshot on a
// connection of its own, beside a transaction another request holds open; a request's
// write ends its snapshot so that it reads what it wrote; writes stay serialised, and the
// row id of an insert is the one that insert gave, whatever other threads insert.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Database.h"
#include "support/TestFixture.h"

namespace {

using localservice::Database;

class LocalServiceDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testsupport::makeTemporaryFolder("localservice-database");
        db = std::make_unique<Database>((folder_ / "world.sqlite").string());
        db->script("CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);");
    }
    void TearDown() override {
        db.reset();
        std::filesystem::remove_all(folder_);
    }
    std::int64_t count() { return db->integer("SELECT COUNT(*) FROM notes").value_or(-1); }

    std::unique_ptr<Database> db;

  private:
    std::filesystem::path folder_;
};

TEST_F(LocalServiceDatabaseTest, AnInsertGivesTheRowIdOfItsOwnRowWhateverOtherThreadsInsert) {
    constexpr int kThreads = 8;
    constexpr int kEach = 150;
    std::vector<std::vector<std::pair<std::int64_t, std::string>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string text = std::to_string(t) + "/" + std::to_string(i);
                // Half inside a request's scope, half outside one, some in a transaction.
                std::optional<Database::ReadScope> scope;
                if (i % 2 == 0)
                    scope.emplace(*db);
                std::int64_t id = 0;
                if (i % 3 == 0) {
                    db->transaction(
                        [&] { id = db->insert("INSERT INTO notes(text) VALUES(?)", {text}); });
                } else {
                    id = db->insert("INSERT INTO notes(text) VALUES(?)", {text});
                }
                made[t].emplace_back(id, text);
                db->integer("SELECT COUNT(*) FROM notes");
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<std::int64_t> ids;
    for (const auto& rows : made) {
        for (const auto& [id, text] : rows) {
            EXPECT_EQ(db->text("SELECT text FROM notes WHERE id = ?", {id}), text) << id;
            ids.insert(id);
        }
    }
    EXPECT_EQ(ids.size(), std::size_t(kThreads * kEach));
    EXPECT_EQ(count(), kThreads * kEach);
}

TEST_F(LocalServiceDatabaseTest, AScopeReadsOneSnapshotUntilItWritesAndThenSeesItsWrite) {
    Database::ReadScope scope(*db);
    EXPECT_EQ(count(), 0);
    // Another request writes meanwhile.
    std::thread([&] { db->insert("INSERT INTO notes(text) VALUES('theirs')"); }).join();
    EXPECT_EQ(count(), 0) << "the snapshot changed under a request";
    // A single statement and a transaction each end the snapshot.
    EXPECT_EQ(db->run("UPDATE notes SET text = 'seen' WHERE text = 'theirs'"), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db->text("SELECT text FROM notes"), "seen");
    std::thread([&] { db->insert("INSERT INTO notes(text) VALUES('theirs again')"); }).join();
    EXPECT_EQ(count(), 1);
    db->transaction([&] { db->insert("INSERT INTO notes(text) VALUES('mine')"); });
    EXPECT_EQ(count(), 3);
    // After the transaction the scope reads a snapshot again.
    std::thread([&] { db->insert("INSERT INTO notes(text) VALUES('theirs last')"); }).join();
    EXPECT_EQ(count(), 3) << "reads after a transaction left the snapshot";
}

TEST_F(LocalServiceDatabaseTest, ReadsGoOnBesideAnOpenTransactionAndDoNotSeeItUntilItCommits) {
    std::mutex mutex;
    std::condition_variable changed;
    bool inserted = false;
    bool finish = false;
    std::thread writer([&] {
        db->transaction([&] {
            db->insert("INSERT INTO notes(text) VALUES('pending')");
            std::unique_lock lock(mutex);
            inserted = true;
            changed.notify_all();
            changed.wait(lock, [&] { return finish; });
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return inserted; });
    }
    // The request reads while the transaction holds the write lock: were reads serialised
    // with writes, it would wait for the transaction, which waits for it.
    auto read = std::async(std::launch::async, [&] {
        Database::ReadScope scope(*db);
        return count();
    });
    const double guard = testsupport::guardSeconds();
    const bool answered =
        read.wait_for(std::chrono::duration<double>(guard)) == std::future_status::ready;
    {
        std::lock_guard lock(mutex);
        finish = true;
        changed.notify_all();
    }
    writer.join();
    ASSERT_TRUE(answered) << "a read waited for another request's transaction: no answer after "
                          << guard << " s";
    EXPECT_EQ(read.get(), 0);
    Database::ReadScope later(*db);
    EXPECT_EQ(count(), 1);
}

TEST_F(LocalServiceDatabaseTest, ATransactionThatThrowsInAScopeLeavesNothingBehind) {
    Database::ReadScope scope(*db);
    db->insert("INSERT INTO notes(text) VALUES('kept')");
    EXPECT_THROW(db->transaction([&] {
        db->insert("INSERT INTO notes(text) VALUES('dropped')");
        EXPECT_EQ(count(), 2) << "a transaction reads its own writes";
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(), 1);
    // The write connection is free again for the next request.
    std::thread([&] { db->insert("INSERT INTO notes(text) VALUES('next')"); }).join();
    db->transaction([&] { db->run("DELETE FROM notes WHERE text = 'kept'"); });
    EXPECT_EQ(db->text("SELECT text FROM notes"), "next");
}

}  // namespace
