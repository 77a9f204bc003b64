// The world's schema: versioned, with the keys its tables imply, and a data folder of the
// unversioned form is brought up to date with its rows kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database.h"
#include "LocalServiceTestSupport.h"
#include "Schema.h"
#include "ServiceFixture.h"

namespace {

using localservicetest::Harness;
using localservicetest::Member;

// Checks the tables, keys and version of the world's SQLite database by querying the database
// itself. The tests reach the same state by three roads: a world made new by the fixture, a bare
// file passed to the migration directly, and a data folder with older tables and rows opened
// through the harness. Each road must end at the version the schema declares. The new world's
// definitions serve as the measure for the migrated file, while the older folder is judged by its
// rows, its index and its key enforcement.
class LocalServiceSchemaTest : public localservicetest::ServiceFixture {};

TEST_F(LocalServiceSchemaTest, AFreshWorldHasTheCurrentVersionAndItsKeys) {
    auto& db = world->service->world().db();
    EXPECT_EQ(db.integer("PRAGMA user_version"), localservice::Schema::kVersion);
    struct Key {
        const char* table;
        const char* column;
        const char* parent;
    };
    // Each entry reads child table, child column, parent table. A key listed here but absent from
    // the schema fails under its own name, while a key the schema has beyond these goes unnoticed.
    const Key keys[] = {
        {"tokens", "member_id", "members"},
        {"posts", "member_id", "members"},
        {"comments", "post_id", "posts"},
        {"comments", "member_id", "members"},
        {"likes", "member_id", "members"},
        {"follows", "follower_id", "members"},
        {"follows", "followee_id", "members"},
        {"blocks", "blocked_id", "members"},
        {"hashtags", "post_id", "posts"},
        {"post_mentions", "post_id", "posts"},
        {"comment_mentions", "comment_id", "comments"},
        {"incentives", "member_id", "members"},
        {"shop_states", "member_id", "members"},
        {"offer_states", "member_id", "members"},
        {"mails", "member_id", "members"},
        {"devices", "member_id", "members"},
    };
    for (const auto& key : keys) {
        bool found = false;
        // The table name is joined into the text because SQLite takes no bound parameter there.
        // The names come from the fixed list above.
        db.run(std::string("PRAGMA foreign_key_list(") + key.table + ")", {},
               [&](const localservice::SqlRow& row) {
                   // In SQLite's foreign_key_list, column 2 is the parent table and column 3 the
                   // child's column. A table with several keys gives several rows, so a match is
                   // kept once found: follows must match on both follower_id and followee_id.
                   found = found || (row.text(2) == key.parent && row.text(3) == key.column);
               });
        EXPECT_TRUE(found) << key.table << "." << key.column;
    }
    Member a = world->signUp("Alice");
    // The follower is a real member, so it is the followee 999 that the key refuses. A declared
    // key alone would not show this, as SQLite enforces keys only where the connection has them
    // switched on.
    EXPECT_THROW(db.run("INSERT INTO follows(follower_id, followee_id, created) VALUES(?, 999, 0)",
                        {a.identifier}),
                 std::exception)
        << "a follow of nobody";
}

// A new file is made in the current form at once; it must hold what a file brought up from
// the first form step by step holds, definition for definition.
TEST_F(LocalServiceSchemaTest, AFreshWorldHasTheDefinitionsOfAMigratedOne) {
    // SQLite keeps the text of each CREATE statement, so a difference in wording fails the
    // comparison as well as one in structure. The order is fixed so that the two lists line up,
    // and the table only the stepped file has is left out.
    auto definitions = [](localservice::Database& db) {
        std::vector<std::string> lines;
        db.run(
            "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name != 'unrelated' "
            "ORDER BY type, name",
            {}, [&](const localservice::SqlRow& row) {
                lines.push_back(row.text(0) + " " + row.text(1) + " " + row.text(2) + " " +
                                row.text(3));
            });
        return lines;
    };
    const auto folder = testsupport::makeTemporaryFolder("localservice-schema");
    {
        // Any table makes the file an unversioned one of the first form, migrated in steps.
        localservice::Database stepped((folder / "world.sqlite").string());
        stepped.script("CREATE TABLE unrelated(x INTEGER);");
        localservice::Schema::migrate(stepped);
        EXPECT_EQ(stepped.integer("PRAGMA user_version"), localservice::Schema::kVersion);
        auto fresh = definitions(world->service->world().db());
        // Two empty lists would be equal too, so the list must first be shown to hold something.
        EXPECT_GT(fresh.size(), 40u);
        EXPECT_EQ(fresh, definitions(stepped));
    }
    std::filesystem::remove_all(folder);
}

TEST_F(LocalServiceSchemaTest, AnUnversionedDataFolderIsMigratedWithItsRows) {
    // The running world is let go before its folder is deleted, since its database lives there.
    world.reset();
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    {
        // The form data folders had before the version number, in part.
        localservice::Database old((directory_ / "world.sqlite").string());
        // The script sets no user_version, so it stays at SQLite's default of 0. In the empty
        // table Alice gets id 1 and Bob id 2, so of the three follows 1→2 and 2→1 have both
        // members, while 1→77 points to nobody.
        old.script(R"SQL(
CREATE TABLE members(
  id INTEGER PRIMARY KEY AUTOINCREMENT, display_name TEXT NOT NULL,
  lirvane_id TEXT UNIQUE, open_lirvane_id_type INTEGER NOT NULL DEFAULT 1,
  description TEXT NOT NULL DEFAULT '', icon TEXT, user_type INTEGER NOT NULL DEFAULT 1,
  email TEXT UNIQUE, password_hash TEXT, email_verified INTEGER NOT NULL DEFAULT 0,
  phone_hash TEXT, facebook_id TEXT UNIQUE, facebook_token TEXT, facebook_name TEXT,
  twitter_id TEXT UNIQUE, twitter_token TEXT, twitter_token_secret TEXT, twitter_name TEXT,
  twitter_screen_name TEXT, push_like INTEGER NOT NULL DEFAULT 1,
  push_comment INTEGER NOT NULL DEFAULT 1, push_follow INTEGER NOT NULL DEFAULT 1,
  emergency_token TEXT NOT NULL, ids_token TEXT NOT NULL, ids_user_id TEXT NOT NULL,
  questionnaire INTEGER NOT NULL DEFAULT 0, mail_magazine INTEGER NOT NULL DEFAULT 0,
  points INTEGER NOT NULL DEFAULT 0, created REAL NOT NULL);
CREATE TABLE follows(
  follower_id INTEGER NOT NULL, followee_id INTEGER NOT NULL, created REAL NOT NULL,
  PRIMARY KEY(follower_id, followee_id));
CREATE INDEX follows_followee ON follows(followee_id, follower_id);
CREATE TABLE offer_states(member_id INTEGER NOT NULL, offer_id TEXT NOT NULL,
  status INTEGER NOT NULL, PRIMARY KEY(member_id, offer_id));
INSERT INTO members(display_name, emergency_token, ids_token, ids_user_id, points, created)
  VALUES('Alice', 'e', 'i', 'u1', 120, 0), ('Bob', 'e', 'i', 'u2', 0, 0);
INSERT INTO follows VALUES(1, 2, 0), (2, 1, 0), (1, 77, 0);
INSERT INTO offer_states VALUES(1, 'welcome', 1);
)SQL");
    }
    world = std::make_unique<Harness>(directory_);
    auto& db = world->service->world().db();
    EXPECT_EQ(db.integer("PRAGMA user_version"), localservice::Schema::kVersion);
    EXPECT_EQ(db.integer("SELECT points FROM members WHERE display_name = 'Alice'"), 120);
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM follows"), 2) << "the follow of nobody is dropped";
    EXPECT_EQ(db.integer("SELECT status FROM offer_states WHERE member_id = 1"), 1);
    // SQLite drops a table's indexes along with the table, so a migration that rebuilds follows
    // must make this one again.
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'follows_followee'"), 1);
    // No table or index with a name ending in "first" may be left behind by the migration.
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%_first'"), 0);
    EXPECT_EQ(db.integer("PRAGMA foreign_keys"), 1);
    // Member 99 does not exist, so this shows the key at work on the migrated table, beyond the
    // setting read above.
    EXPECT_THROW(db.run("INSERT INTO follows VALUES(1, 99, 0)"), std::exception);
    // Opening it again changes nothing.
    world.reset();
    world = std::make_unique<Harness>(directory_);
    EXPECT_EQ(world->service->world().db().integer("SELECT COUNT(*) FROM follows"), 2);
}

}  // namespace
