/*
 * Exercises an object store kept in an SQLite file, where records are JSON objects with a declared
 * type and a key field. The fixture opens the default database and declares two types before each
 * test, because a write to an undeclared type is refused. Records are read by key or through
 * predicates, whose results follow later writes. Failed calls return false or an empty value and
 * put a code into a foundation::Error, while a failed query carries its error in the results.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/ObjectDatabase.h"
#include "support/TestFixture.h"

using kits::FieldType;
using kits::ObjectDatabase;
using kits::Predicate;

namespace {

// A schema gives the type name, the key field and then the fields. Records must spell
// displayDiscription exactly as here, since a field name that was not declared is an error.
kits::RecordSchema userSchema() {
    return {"LRVUser",
            "identifier",
            {{"identifier", FieldType::Text},
             {"lirvaneId", FieldType::Text},
             {"displayName", FieldType::Text},
             {"displayDiscription", FieldType::Text}}};
}

// The last argument of updated makes a new record take the current clock time. count starts at its
// given default of 1, and hashtagType, which has none, starts at 0.
kits::RecordSchema hashtagSchema() {
    return {"LRVHashtag",
            "hashtag",
            {{"hashtag", FieldType::Text},
             {"hashtagType", FieldType::Integer},
             {"updated", FieldType::Date, nullptr, true},
             {"count", FieldType::Integer, 1}}};
}

class ObjectDatabaseTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        foundation::Error error;
        db = ObjectDatabase::defaultDatabase(&error);
        ASSERT_TRUE(db) << error.description();
        ASSERT_TRUE(db->declare(userSchema(), &error)) << error.description();
        ASSERT_TRUE(db->declare(hashtagSchema(), &error)) << error.description();
    }

    // Writes all four fields each time, so a test of a partial update has to call addOrUpdate
    // itself.
    void addUser(const std::string& id, const std::string& lirvaneId, const std::string& name,
                 const std::string& description = "") {
        ASSERT_TRUE(db->addOrUpdate("LRVUser", {{"identifier", id},
                                                {"lirvaneId", lirvaneId},
                                                {"displayName", name},
                                                {"displayDiscription", description}}));
    }

    // Keeps the order of the results, so comparing the list checks the sorting as well as the
    // selection. The field must hold text, because get throws for another JSON type.
    std::vector<std::string> ids(const kits::ObjectResults& results,
                                 const char* key = "identifier") {
        std::vector<std::string> out;
        for (const auto& row : results.all()) {
            out.push_back(row[key].get<std::string>());
        }
        return out;
    }

    std::shared_ptr<ObjectDatabase> db;
};

TEST_F(ObjectDatabaseTest, DefaultDatabaseIsOneFileInTheSandbox) {
    // The pointers are compared, so a second call must give the same object and not just another
    // one on the same file.
    EXPECT_EQ(ObjectDatabase::defaultDatabase(), db);
    EXPECT_TRUE(std::filesystem::exists(db->path()));
    EXPECT_EQ(db->path().parent_path(), foundation::Sandbox::applicationSupport());
}

TEST_F(ObjectDatabaseTest, DefaultDatabaseDeclaringATypeDeclaresItOnce) {
    const kits::RecordSchema schema{
        "LRVAppURLScheme", "urlscheme", {{"urlscheme"}, {"isSendLog", FieldType::Bool, false}}};
    auto declared = ObjectDatabase::defaultDatabase(schema);
    EXPECT_EQ(declared, db);
    ASSERT_TRUE(db->schema("LRVAppURLScheme"));
    ASSERT_TRUE(db->addOrUpdate("LRVAppURLScheme", {{"urlscheme", "line://"}}));
    // Declaring the same type again must succeed and leave the record just stored in place.
    EXPECT_EQ(ObjectDatabase::defaultDatabase(schema), db);
    // The fallback is true, so a record without the field would fail here; only the stored default
    // false passes.
    EXPECT_EQ(db->get("LRVAppURLScheme", "line://")->value("isSendLog", true), false);
    // A schema that cannot be declared gives no database.
    foundation::Error error;
    EXPECT_FALSE(ObjectDatabase::defaultDatabase({"bad name", "x", {{"x"}}}, &error));
    EXPECT_EQ(error.code, kits::kObjectDatabaseBadSchema);
}

TEST_F(ObjectDatabaseTest, NewRecordsTakeTheirDefaults) {
    const Json made = db->makeRecord("LRVHashtag");
    EXPECT_EQ(made["count"], 1);
    EXPECT_EQ(made["hashtagType"], 0);
    // This holds only if the clock gives the same time at both reads.
    EXPECT_DOUBLE_EQ(made["updated"].get<double>(), foundation::Clock::current().now());

    ASSERT_TRUE(db->addOrUpdate("LRVUser", {{"identifier", "42"}}));
    const auto stored = db->get("LRVUser", "42");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["displayName"], "");
    EXPECT_EQ((*stored)["lirvaneId"], "");
}

// The key decides between adding and updating: the second addUser with "1" changes the record, and
// the count stays 1.
TEST_F(ObjectDatabaseTest, GetAddOrUpdateAndDelete) {
    EXPECT_FALSE(db->get("LRVUser", "1"));
    addUser("1", "alice", "Alice");
    addUser("1", "alice2", "Alice B");
    auto stored = db->get("LRVUser", "1");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["lirvaneId"], "alice2");
    EXPECT_EQ(db->objects("LRVUser").count(), 1u);

    // Fields the update does not name keep their value; null takes the default.
    ASSERT_TRUE(db->addOrUpdate("LRVUser", {{"identifier", "1"}, {"displayDiscription", nullptr}}));
    stored = db->get("LRVUser", "1");
    EXPECT_EQ((*stored)["displayName"], "Alice B");
    EXPECT_EQ((*stored)["displayDiscription"], "");

    EXPECT_TRUE(db->deleteRecord("LRVUser", "1"));
    EXPECT_FALSE(db->get("LRVUser", "1"));
    // Deleting a record that is already gone counts as success.
    EXPECT_TRUE(db->deleteRecord("LRVUser", "1"));
}

TEST_F(ObjectDatabaseTest, WriteTransactionsCommitOrCancel) {
    ASSERT_TRUE(db->beginWrite());
    EXPECT_TRUE(db->isInWriteTransaction());
    foundation::Error error;
    // Write transactions do not nest. The refused second beginWrite leaves the first one open, so
    // the write and commit that follow still work.
    EXPECT_FALSE(db->beginWrite(&error));
    EXPECT_EQ(error.code, kits::kObjectDatabaseTransaction);
    // Inside an open transaction a write joins it, as the cancelled write below shows; outside one
    // it is stored at once.
    addUser("1", "a", "A");
    ASSERT_TRUE(db->commitWrite());
    EXPECT_TRUE(db->get("LRVUser", "1"));

    ASSERT_TRUE(db->beginWrite());
    addUser("2", "b", "B");
    db->cancelWrite();
    EXPECT_FALSE(db->get("LRVUser", "2"));

    // The function's return value decides: false rolls its writes back and makes transaction
    // return false as well, true commits them.
    EXPECT_FALSE(db->transaction([&] {
        addUser("3", "c", "C");
        return false;
    }));
    EXPECT_FALSE(db->get("LRVUser", "3"));
    EXPECT_TRUE(db->transaction([&] {
        addUser("3", "c", "C");
        return true;
    }));
    EXPECT_TRUE(db->get("LRVUser", "3"));
    // There is no open transaction left to commit.
    EXPECT_FALSE(db->commitWrite(&error));
}

TEST_F(ObjectDatabaseTest, RecordsSurviveReopening) {
    addUser("7", "seven", "Seven");
    const auto path = db->path();
    // This opens the file while db still has it open. The type is declared again before the new
    // object is asked for records.
    auto other = ObjectDatabase::open(path);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->declare(userSchema()));
    EXPECT_TRUE(other->get("LRVUser", "7"));
}

// A query text, how it is matched and the identifiers it must find, listed in insertion order.
struct TextCase {
    const char* query;
    Predicate::Case mode;
    bool prefix;
    std::vector<std::string> expected;
};

TEST_F(ObjectDatabaseTest, TextQueriesTreatWildcardsQuotesAndUnicodeLiterally) {
    addUser("1", "100%_real", "Ärger");
    addUser("2", "100xyreal", "ärmel");
    addUser("3", "o'brien", "ÉCOLE");
    addUser("4", "straße", "Σίσυφος");
    addUser("5", "plain", "Tokyo東京");
    addUser("6", "a_b", "x%y");

    // Used as a LIKE pattern, "100%" would also find record 2 ("100xyreal") and "%" would find
    // them all; taken literally they find only record 1 and nothing. Ignoring case means full
    // Unicode folding: "STRASSE" finds "straße" because ß folds to ss, and the final ς in
    // "Σίσυφος" matches σ. The identical text 東京 is found by contains but not as a prefix, since
    // the name starts with "Tokyo".
    const TextCase cases[] = {
        {"100%", Predicate::Case::Insensitive, true, {"1"}},
        {"100%_", Predicate::Case::Insensitive, true, {"1"}},
        {"%", Predicate::Case::Insensitive, true, {}},
        {"_", Predicate::Case::Insensitive, false, {"1", "6"}},
        {"o'", Predicate::Case::Insensitive, true, {"3"}},
        {"'", Predicate::Case::Sensitive, false, {"3"}},
        {"STRASSE", Predicate::Case::Insensitive, true, {"4"}},
        {"ä", Predicate::Case::Insensitive, true, {"1", "2"}},
        {"Ä", Predicate::Case::Sensitive, true, {"1"}},
        {"école", Predicate::Case::Insensitive, true, {"3"}},
        {"école", Predicate::Case::Sensitive, true, {}},
        {"σίσυφοσ", Predicate::Case::Insensitive, true, {"4"}},
        {"東京", Predicate::Case::Sensitive, false, {"5"}},
        {"東京", Predicate::Case::Sensitive, true, {}},
        {"TOKYO", Predicate::Case::Insensitive, true, {"5"}},
    };
    for (const auto& c : cases) {
        auto field = [&](const char* name) {
            return c.prefix ? Predicate::beginsWith(name, c.query, c.mode)
                            : Predicate::contains(name, c.query, c.mode);
        };
        // A record matches when either field does, and it is listed once even if both do.
        const auto results = db->objects("LRVUser", field("lirvaneId") || field("displayName"));
        EXPECT_EQ(ids(results), c.expected) << c.query << (c.prefix ? " prefix" : " contains");
    }
}

TEST_F(ObjectDatabaseTest, HashtagHistoryQuery) {
    const double now = foundation::Clock::current().now();
    const std::pair<const char*, std::pair<int, double>> rows[] = {
        {"#old", {1, now - 2'600'000}}, {"#written", {2, now - 10}}, {"#searched", {1, now - 30}},
        {"#both", {3, now - 20}},       {"#viewed", {4, now - 5}},   {"#all", {7, now - 1}},
    };
    for (const auto& [tag, v] : rows) {
        ASSERT_TRUE(db->addOrUpdate(
            "LRVHashtag", {{"hashtag", tag}, {"hashtagType", v.first}, {"updated", v.second}}));
    }
    // Types 2 and 4 are not in the list, which removes #written and #viewed. #old has a listed
    // type but is 2,600,000 back, beyond the limit of 2,592,000. The remaining ages 1, 20 and 30
    // give #all, #both, #searched with the newest first.
    const auto history =
        db->objects("LRVHashtag", Predicate::in("hashtagType", {1, 3, 5, 7}) &&
                                      Predicate::greaterThan("updated", now - 2'592'000))
            .sorted("updated", false);
    EXPECT_EQ(ids(history, "hashtag"), (std::vector<std::string>{"#all", "#both", "#searched"}));
    EXPECT_EQ(history.at(0)->at("hashtag"), "#all");
    // An index past the end gives an empty value and does not throw.
    EXPECT_FALSE(history.at(3));
}

TEST_F(ObjectDatabaseTest, ResultsReflectLaterWrites) {
    // The results hold the query and not the rows found at this moment, so the same object counts
    // 0, 1, 2 and then 1 as records come and go. The order is worked out afresh too: #CATWALK at
    // 20.0 goes ahead of #cats at 10.0.
    auto results = db->objects("LRVHashtag",
                               Predicate::contains("hashtag", "#Cat", Predicate::Case::Insensitive))
                       .sorted("updated", false);
    EXPECT_EQ(results.count(), 0u);
    ASSERT_TRUE(db->addOrUpdate("LRVHashtag", {{"hashtag", "#cats"}, {"updated", 10.0}}));
    EXPECT_EQ(results.count(), 1u);
    ASSERT_TRUE(db->transaction([&] {
        return db->addOrUpdate("LRVHashtag", {{"hashtag", "#CATWALK"}, {"updated", 20.0}});
    }));
    ASSERT_EQ(results.count(), 2u);
    EXPECT_EQ(results.at(0)->at("hashtag"), "#CATWALK");
    ASSERT_TRUE(db->deleteRecord("LRVHashtag", "#CATWALK"));
    EXPECT_EQ(results.count(), 1u);
    // Case-sensitive "contains" tells "#cats" from "#Cats".
    EXPECT_EQ(db->objects("LRVHashtag", Predicate::contains("hashtag", "#Cat")).count(), 0u);
}

// The identifiers are added as 3, 1, 2, so sorting by key would show. An update that deleted and
// inserted the row again would move 1 to the end.
TEST_F(ObjectDatabaseTest, NaturalOrderIsInsertionOrder) {
    addUser("3", "c", "same");
    addUser("1", "a", "same");
    addUser("2", "b", "same");
    addUser("1", "a", "same");  // an update keeps its place
    EXPECT_EQ(ids(db->objects("LRVUser")), (std::vector<std::string>{"3", "1", "2"}));
}

TEST_F(ObjectDatabaseTest, MistakesAreErrorsNotCrashes) {
    foundation::Error error;
    EXPECT_FALSE(db->addOrUpdate("Nope", {{"identifier", "1"}}, &error));
    EXPECT_EQ(error.code, kits::kObjectDatabaseUnknownType);
    EXPECT_FALSE(db->addOrUpdate("LRVUser", {{"displayName", "x"}}, &error));
    EXPECT_EQ(error.code, kits::kObjectDatabaseMissingKey);
    // A quote in a field name is treated like any other name that was not declared: the write
    // fails with kObjectDatabaseUnknownField.
    EXPECT_FALSE(db->addOrUpdate("LRVUser", {{"identifier", "1"}, {"bad\" field", 1}}, &error));
    EXPECT_EQ(error.code, kits::kObjectDatabaseUnknownField);
    EXPECT_FALSE(db->addOrUpdate("LRVUser", Json::array(), &error));

    // A bad query does not fail while it is being built. It counts as empty and keeps its error,
    // so a caller who must tell "nothing matched" from "could not ask" has to look at error().
    auto results =
        db->objects("LRVUser", Predicate::beginsWith("x\"; DROP TABLE LRVUser; --", "a"));
    EXPECT_EQ(results.count(), 0u);
    ASSERT_TRUE(results.error());
    EXPECT_EQ(results.error()->code, kits::kObjectDatabaseUnknownField);
    EXPECT_FALSE(db->declare({"bad name", "id", {{"id", FieldType::Text}}}, &error));
    EXPECT_EQ(error.code, kits::kObjectDatabaseBadSchema);
    // The key must be one of the declared fields.
    EXPECT_FALSE(db->declare({"T", "missing", {{"id", FieldType::Text}}}, &error));
}

TEST_F(ObjectDatabaseTest, AFileThatIsNotADatabaseIsAnError) {
    const auto path = sandbox() / "Documents" / "junk.sqlite";
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is opened below.
    std::ofstream(path)
        << "this is plainly not an SQLite file, but it is long enough to have a header";
    foundation::Error error;
    // SQLite itself does not read a file's header on opening, so open has to touch the content for
    // the error to appear here and not at the first query.
    EXPECT_FALSE(ObjectDatabase::open(path, &error));
    EXPECT_EQ(error.code, kits::kObjectDatabaseNotADatabase);
}

TEST_F(ObjectDatabaseTest, OlderFilesGainNewFields) {
    auto path = sandbox() / "tmp" / "old.sqlite";
    {
        // The inner scope lets go of the first database before the file is opened again with a
        // wider schema.
        auto old = ObjectDatabase::open(path);
        ASSERT_TRUE(old && old->declare({"T", "id", {{"id", FieldType::Text}}}));
        ASSERT_TRUE(old->addOrUpdate("T", {{"id", "a"}}));
    }
    auto now = ObjectDatabase::open(path);
    ASSERT_TRUE(now);
    // Declaring a type that the file already holds adds the missing field. The record written
    // before it existed then reads as the field's default, 5.
    ASSERT_TRUE(now->declare({"T", "id", {{"id", FieldType::Text}, {"n", FieldType::Integer, 5}}}));
    EXPECT_EQ(now->get("T", "a")->at("n"), 5);
}

}  // namespace
