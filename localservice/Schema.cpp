/*
 * Brings a database file to the current table layout, once, and stamps it with a version number so
 * that later starts return at once. A file with nothing in it is given the final definitions
 * directly; an older one first gets whatever tables it lacks, then has its tables rebuilt with
 * foreign keys, and both ways end with the same extras script. The table list serves both ways, so
 * a change to a definition there reaches new and upgraded files alike. All the steps and the stamp
 * share one transaction, while the connection settings they need are switched around it, outside.
 */
#include "Schema.h"

#include <string>
#include <string_view>
#include <vector>

#include "Database.h"

namespace localservice {
namespace {

// The first form, as data folders from before the version number hold it: every table,
// without foreign keys (the two tables that endpoints used to create are here too).
constexpr const char* kFirstForm = R"SQL(
CREATE TABLE IF NOT EXISTS devices(
  uuid TEXT PRIMARY KEY, legacy_token TEXT, device_token TEXT, locale TEXT, os TEXT,
  push_setting INTEGER NOT NULL DEFAULT 1, member_id INTEGER, updated REAL);
CREATE TABLE IF NOT EXISTS members(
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
CREATE TABLE IF NOT EXISTS tokens(
  token TEXT PRIMARY KEY, member_id INTEGER NOT NULL, expires REAL NOT NULL,
  replaced INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS posts(
  id INTEGER PRIMARY KEY AUTOINCREMENT, member_id INTEGER NOT NULL, text TEXT NOT NULL,
  photo TEXT NOT NULL, created REAL NOT NULL, like_count INTEGER NOT NULL DEFAULT 0,
  comment_count INTEGER NOT NULL DEFAULT 0, view_count INTEGER NOT NULL DEFAULT 0,
  deleted INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS post_mentions(
  post_id INTEGER NOT NULL, member_id INTEGER NOT NULL, position INTEGER NOT NULL,
  PRIMARY KEY(post_id, member_id));
CREATE TABLE IF NOT EXISTS comments(
  id INTEGER PRIMARY KEY AUTOINCREMENT, post_id INTEGER NOT NULL, member_id INTEGER NOT NULL,
  text TEXT NOT NULL, created REAL NOT NULL, like_count INTEGER NOT NULL DEFAULT 0,
  deleted INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS comment_mentions(
  comment_id INTEGER NOT NULL, member_id INTEGER NOT NULL, position INTEGER NOT NULL,
  PRIMARY KEY(comment_id, member_id));
CREATE TABLE IF NOT EXISTS likes(
  post_id INTEGER NOT NULL, comment_id INTEGER NOT NULL, member_id INTEGER NOT NULL,
  created REAL NOT NULL, PRIMARY KEY(post_id, comment_id, member_id));
CREATE TABLE IF NOT EXISTS follows(
  follower_id INTEGER NOT NULL, followee_id INTEGER NOT NULL, created REAL NOT NULL,
  PRIMARY KEY(follower_id, followee_id));
CREATE TABLE IF NOT EXISTS blocks(
  blocker_id INTEGER NOT NULL, blocked_id INTEGER NOT NULL, PRIMARY KEY(blocker_id, blocked_id));
CREATE TABLE IF NOT EXISTS reports(
  id INTEGER PRIMARY KEY AUTOINCREMENT, reporter_id INTEGER NOT NULL, post_id INTEGER NOT NULL,
  comment_id INTEGER NOT NULL, created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS hashtags(
  tag TEXT NOT NULL, post_id INTEGER NOT NULL, PRIMARY KEY(tag, post_id));
CREATE TABLE IF NOT EXISTS records(
  id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, member_id INTEGER, body TEXT NOT NULL,
  created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS mails(
  token TEXT PRIMARY KEY, member_id INTEGER NOT NULL, address TEXT NOT NULL,
  purpose TEXT NOT NULL, created REAL NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS incentives(
  member_id INTEGER NOT NULL, incentive_id INTEGER NOT NULL, created REAL NOT NULL,
  PRIMARY KEY(member_id, incentive_id));
CREATE TABLE IF NOT EXISTS shop_states(
  member_id INTEGER NOT NULL, product_id TEXT NOT NULL, purchased INTEGER NOT NULL DEFAULT 0,
  entries INTEGER NOT NULL DEFAULT 0, subscribed INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(member_id, product_id));
CREATE TABLE IF NOT EXISTS shop_mail_addresses(
  address TEXT PRIMARY KEY, member_id INTEGER NOT NULL, product_id TEXT NOT NULL,
  created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS network_friends(
  id INTEGER PRIMARY KEY, network TEXT NOT NULL, identity TEXT NOT NULL,
  friend_id TEXT NOT NULL, name TEXT, screen_name TEXT, UNIQUE(network, identity, friend_id));
CREATE TABLE IF NOT EXISTS offer_states(
  member_id INTEGER NOT NULL, offer_id TEXT NOT NULL, status INTEGER NOT NULL,
  PRIMARY KEY(member_id, offer_id));
)SQL";

// A table of the second form: its definition with the keys it implies. The column order is
// the first form's, so that rows copy over as they are.
struct KeyedTable {
    // Has to be spelled exactly as in the first form: currentForm() finds the keyed definition by
    // comparing this name with the one it cuts out of the CREATE statement, and secondForm()
    // renames the existing table by it.
    const char* name;
    // Only what stands between the parentheses of CREATE TABLE; both users add the name and the
    // parentheses themselves.
    const char* definition;
};

// Parents before children: a table is rebuilt before any table that refers to it. Rows
// left pointing at nothing (a follow of a vanished member) are dropped on the way. A like
// names a post or a comment, the other identifier 0, and a report's comment is 0 for the
// post's own, so those identifiers carry no key.
constexpr KeyedTable kKeyedTables[] = {
    {"devices",
     "uuid TEXT PRIMARY KEY, legacy_token TEXT, device_token TEXT, locale TEXT, os TEXT, "
     "push_setting INTEGER NOT NULL DEFAULT 1, "
     "member_id INTEGER REFERENCES members(id) ON DELETE SET NULL, updated REAL"},
    {"tokens",
     "token TEXT PRIMARY KEY, member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE "
     "CASCADE, expires REAL NOT NULL, replaced INTEGER NOT NULL DEFAULT 0"},
    {"posts",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, member_id INTEGER NOT NULL REFERENCES members(id) "
     "ON DELETE CASCADE, text TEXT NOT NULL, photo TEXT NOT NULL, created REAL NOT NULL, "
     "like_count INTEGER NOT NULL DEFAULT 0, comment_count INTEGER NOT NULL DEFAULT 0, "
     "view_count INTEGER NOT NULL DEFAULT 0, deleted INTEGER NOT NULL DEFAULT 0"},
    {"post_mentions",
     "post_id INTEGER NOT NULL REFERENCES posts(id) ON DELETE CASCADE, "
     "member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "position INTEGER NOT NULL, PRIMARY KEY(post_id, member_id)"},
    {"comments",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, post_id INTEGER NOT NULL REFERENCES posts(id) ON "
     "DELETE CASCADE, member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "text TEXT NOT NULL, created REAL NOT NULL, like_count INTEGER NOT NULL DEFAULT 0, "
     "deleted INTEGER NOT NULL DEFAULT 0"},
    {"comment_mentions",
     "comment_id INTEGER NOT NULL REFERENCES comments(id) ON DELETE CASCADE, "
     "member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "position INTEGER NOT NULL, PRIMARY KEY(comment_id, member_id)"},
    {"likes",
     "post_id INTEGER NOT NULL, comment_id INTEGER NOT NULL, "
     "member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "created REAL NOT NULL, PRIMARY KEY(post_id, comment_id, member_id)"},
    {"follows",
     "follower_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "followee_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "created REAL NOT NULL, PRIMARY KEY(follower_id, followee_id)"},
    {"blocks",
     "blocker_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "blocked_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "PRIMARY KEY(blocker_id, blocked_id)"},
    {"reports",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "reporter_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "post_id INTEGER NOT NULL REFERENCES posts(id) ON DELETE CASCADE, "
     "comment_id INTEGER NOT NULL, created REAL NOT NULL"},
    {"hashtags",
     "tag TEXT NOT NULL, post_id INTEGER NOT NULL REFERENCES posts(id) ON DELETE CASCADE, "
     "PRIMARY KEY(tag, post_id)"},
    {"records",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
     "member_id INTEGER REFERENCES members(id) ON DELETE SET NULL, body TEXT NOT NULL, "
     "created REAL NOT NULL"},
    {"mails",
     "token TEXT PRIMARY KEY, member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE "
     "CASCADE, address TEXT NOT NULL, purpose TEXT NOT NULL, created REAL NOT NULL, "
     "used INTEGER NOT NULL DEFAULT 0"},
    {"incentives",
     "member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "incentive_id INTEGER NOT NULL, created REAL NOT NULL, PRIMARY KEY(member_id, incentive_id)"},
    {"shop_states",
     "member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "product_id TEXT NOT NULL, purchased INTEGER NOT NULL DEFAULT 0, "
     "entries INTEGER NOT NULL DEFAULT 0, subscribed INTEGER NOT NULL DEFAULT 0, "
     "PRIMARY KEY(member_id, product_id)"},
    {"shop_mail_addresses",
     "address TEXT PRIMARY KEY, member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE "
     "CASCADE, product_id TEXT NOT NULL, created REAL NOT NULL"},
    {"offer_states",
     "member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE, "
     "offer_id TEXT NOT NULL, status INTEGER NOT NULL, PRIMARY KEY(member_id, offer_id)"},
};

// What the second form adds besides the keys: the indexes (rebuilt tables lose theirs),
// the stand-in networks' sessions, and the rule that a balance of points never goes below
// zero, whatever statement tries.
constexpr const char* kSecondFormExtras = R"SQL(
CREATE INDEX IF NOT EXISTS devices_legacy ON devices(legacy_token);
CREATE INDEX IF NOT EXISTS devices_member ON devices(member_id);
CREATE INDEX IF NOT EXISTS tokens_member ON tokens(member_id);
CREATE INDEX IF NOT EXISTS posts_member ON posts(member_id, id);
CREATE INDEX IF NOT EXISTS post_mentions_member ON post_mentions(member_id);
CREATE INDEX IF NOT EXISTS comments_post ON comments(post_id, id);
CREATE INDEX IF NOT EXISTS comments_member ON comments(member_id);
CREATE INDEX IF NOT EXISTS comment_mentions_member ON comment_mentions(member_id);
CREATE INDEX IF NOT EXISTS likes_member ON likes(member_id, comment_id, post_id);
CREATE INDEX IF NOT EXISTS follows_followee ON follows(followee_id, follower_id);
CREATE INDEX IF NOT EXISTS blocks_blocked ON blocks(blocked_id);
CREATE INDEX IF NOT EXISTS reports_reporter ON reports(reporter_id);
CREATE INDEX IF NOT EXISTS reports_post ON reports(post_id);
CREATE INDEX IF NOT EXISTS hashtags_post ON hashtags(post_id);
CREATE INDEX IF NOT EXISTS records_member ON records(member_id);
CREATE INDEX IF NOT EXISTS mails_member ON mails(member_id);
CREATE INDEX IF NOT EXISTS shop_mail_addresses_member ON shop_mail_addresses(member_id);
CREATE TABLE IF NOT EXISTS network_sessions(
  network TEXT NOT NULL, token TEXT NOT NULL, secret TEXT NOT NULL DEFAULT '',
  identity TEXT NOT NULL, name TEXT NOT NULL DEFAULT '', PRIMARY KEY(network, token));
CREATE TRIGGER IF NOT EXISTS members_points_never_negative
  BEFORE UPDATE OF points ON members WHEN NEW.points < 0
  BEGIN SELECT RAISE(ABORT, 'points below zero'); END;
)SQL";

// Adds the keys by rebuilding, because SQLite's ALTER TABLE cannot add a foreign key to an
// existing column. It expects every listed table to exist and foreign keys to be off, both of
// which migrate() sees to. The tables members and network_friends are not in the list and stay as
// they are, rows included.
void secondForm(Database& db) {
    for (const auto& table : kKeyedTables) {
        const std::string name = table.name;
        // Moving the old table aside frees its name for the new one. For "likes" the four
        // statements rename it to likes_first, create likes with its keys, copy the rows across
        // and drop likes_first.
        db.script("ALTER TABLE " + name + " RENAME TO " + name + "_first;");
        db.script("CREATE TABLE " + name + "(" + table.definition + ");");
        // SELECT * fills columns by position, not by name, so a definition with its columns in
        // another order would put values in the wrong ones, and one with more or fewer columns
        // would make the statement fail. With foreign keys on, a row whose parent is gone would
        // stop the copy here; with them off it comes across and is found by the check below.
        db.script("INSERT INTO " + name + " SELECT * FROM " + name + "_first;");
        db.script("DROP TABLE " + name + "_first;");
    }
    // Rows that point at nothing go; the keys hold from here on.
    struct Orphan {
        std::string table;
        std::int64_t row;
    };
    // The list is completed before the first DELETE, so no table changes while the check is still
    // stepping through its rows.
    std::vector<Orphan> orphans;
    db.run("PRAGMA foreign_key_check", {}, [&](const SqlRow& row) {
        // The check reports the child table's name in column 0 and the rowid of the offending row
        // in column 1. No rebuilt table is declared WITHOUT ROWID, so that second column is not
        // null. A row with two broken keys is listed twice, and its second DELETE simply finds
        // nothing.
        orphans.push_back({row.text(0), row.integer(1)});
    });
    // A table name cannot be a bound parameter, so it is joined into the statement; it comes from
    // SQLite's own report, not from stored data. The rowid is bound as usual.
    for (const auto& orphan : orphans)
        db.run("DELETE FROM " + orphan.table + " WHERE rowid = ?", {orphan.row});
    // Has to come after the rebuild: an index made earlier would belong to the renamed table and
    // vanish when that is dropped.
    db.script(kSecondFormExtras);
}

// A file without tables gets the current form at once: the first form's statements, each
// table that the second form keys made with its keys, then the second form's extras. The
// file holds the same definitions as one brought up step by step, without renaming and
// copying every table just made (the slowest part of a first start).
void currentForm(Database& db) {
    std::string script;
    const std::string_view first = kFirstForm;
    std::size_t start = 0;
    // Splitting at every semicolon works because the first form has none inside a statement. What
    // follows the last one is just a line break, and the loop ends there without adding it.
    for (std::size_t end = first.find(';'); end != std::string_view::npos;
         start = end + 1, end = first.find(';', start)) {
        const std::string_view statement = first.substr(start, end - start);
        constexpr std::string_view kCreate = "CREATE TABLE IF NOT EXISTS ";
        const auto named = statement.find(kCreate);
        // The npos case is kept apart because adding to npos would wrap round to a small,
        // valid-looking position. Left as npos, it makes the next search fail too, and the name
        // comes out empty. For the first statement, which begins with a line break, the prefix is
        // found at 1 and is 27 long, so the name starts at 28; the parenthesis is at 35, which
        // gives the 7 characters of "devices".
        const auto nameStart = named == std::string_view::npos ? named : named + kCreate.size();
        const auto nameEnd = statement.find('(', nameStart);
        const std::string_view name = nameEnd == std::string_view::npos
                                          ? std::string_view()
                                          : statement.substr(nameStart, nameEnd - nameStart);
        // Stays null for members and network_friends, whose first-form statements are then used
        // unchanged. The order of the statements is free: devices is created before the members
        // table it refers to, which SQLite accepts, as it does not look for the parent when a
        // table is created.
        const KeyedTable* keyed = nullptr;
        for (const auto& table : kKeyedTables) {
            if (name == table.name)
                keyed = &table;
        }
        if (keyed)
            script += "CREATE TABLE " + std::string(name) + "(" + keyed->definition + ");";
        else
            script += std::string(statement) + ";";
    }
    // The extras are appended whole and not split like the first form: their trigger has
    // semicolons between BEGIN and END, which would cut it into pieces.
    db.script(script + kSecondFormExtras);
}

}  // namespace

void Schema::migrate(Database& db) {
    // SQLite reports 0 for a file whose user_version was never set, so a new file and one from
    // before the number both read as 0; the table count further down tells them apart.
    auto version = [&db] {
        return static_cast<int>(db.integer("PRAGMA user_version").value_or(0));
    };
    // A file stamped with a higher version is left alone too. On this path the connection's
    // foreign key setting is not touched.
    if (version() >= kVersion)
        return;
    // Tables are rebuilt with their keys switched off (a switch that only works outside a
    // transaction), and renames must not rewrite the references of tables rebuilt before.
    db.script("PRAGMA foreign_keys=OFF; PRAGMA legacy_alter_table=ON;");
    try {
        db.transaction([&] {
            // Read again inside the transaction, so that the steps are chosen from the same state
            // they go on to change. If the file has reached kVersion by now, neither form is
            // applied and the same stamp is written again.
            int from = version();
            // sqlite_master lists indexes, triggers and views as well as tables, so a file holding
            // any of these is not taken for an empty one.
            if (from < 1 && db.integer("SELECT COUNT(*) FROM sqlite_master").value_or(0) == 0) {
                currentForm(db);
                from = kVersion;
            }
            // Creates only the tables that are missing, since each statement says IF NOT EXISTS.
            // Without this, a file lacking one of the listed tables would fail at its rename in
            // secondForm().
            if (from < 1)
                db.script(kFirstForm);
            if (from < 2)
                secondForm(db);
            db.script("PRAGMA user_version=" + std::to_string(kVersion) + ";");
        });
    } catch (...) {
        // Without this, a failed migration would leave the connection with foreign keys
        // unenforced. It counts on the transaction being over when the exception arrives here, as
        // SQLite ignores the foreign key switch inside one. The exception then goes on to the
        // caller.
        db.script("PRAGMA legacy_alter_table=OFF; PRAGMA foreign_keys=ON;");
        throw;
    }
    db.script("PRAGMA legacy_alter_table=OFF; PRAGMA foreign_keys=ON;");
}

}  // namespace localservice
