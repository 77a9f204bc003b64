#include "app/social/CustomReplyManager.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUser.h"
#include "app/service/User.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class CustomReplyManagerTest : public testsupport::Fixture {
  protected:
    // GoogleTest builds the fixture anew for each test, so routes and the request count do not
    // carry over from one test to the next.
    testsupport::StandInService service;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // Member 7 is the source of the token-7 segment in the paths routed below; another number
        // here means changing those paths too.
        accounttest::becomeMember(7);
    }

    // The three text fields are the ones a prefix is matched against. Without a description the
    // record gets an empty one, which no non-empty prefix can match.
    static std::shared_ptr<User> user(std::int64_t identifier, const char* name,
                                      const char* publicID, const char* description = "") {
        return User::initWithDictionary({{"identifier", identifier},
                                         {"displayName", name},
                                         {"lirvaneId", publicID},
                                         {"description", description}});
    }
    // Returns the display name even where another field matched, and keeps the order of the query,
    // so callers can check both the hits and their order.
    static std::vector<std::string> namesWithPrefix(const std::string& text) {
        std::vector<std::string> names;
        for (const auto& record : LRVUser::objectsWithPrefix(text))
            names.push_back(record.displayName);
        return names;
    }
};

// The query's bytes are encoded with the alphabet that has - and _ in place of + and /, then the
// padding is percent-escaped. For "a" that gives YQ==, sent as YQ%3D%3D; three bytes, as in "abc",
// need no padding, and an empty query stays empty.
TEST_F(CustomReplyManagerTest, QueriesAreBase64UrlSafeAndEscaped) {
    // The backslash in the "?\?>" row keeps the compiler from reading the characters as a
    // trigraph, which older language standards replace with a closing brace.
    struct Case {
        const char* query;
        const char* encoded;
    } cases[] = {
        {"a", "YQ%3D%3D"}, {"ab", "YWI%3D"},
        {"abc", "YWJj"},   {"\xfb\xff", "-_8%3D"},  // "+/8=" in the standard alphabet
        {"?\?>", "Pz8-"},                           // "Pz8+"
        {"猫", "54yr"},    {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CustomReplyManager::encodedQuery(c.query), c.encoded) << c.query;
}

TEST_F(CustomReplyManagerTest, SearchSendsTheTokenCommentAndQueryAndHandsTheAnswerOverWhole) {
    Json answer = {{"status", 1}, {"mentionUserDtoList", Json::array()}, {"extra", "kept"}};
    service.route("GET", "/service/mentions/get/v1/token-7/0/YQ%3D%3D",
                  CannedResponse::json(answer));
    service.route("GET", "/service/mentions/get/v1/token-7/0/YQ==", CannedResponse::json(answer));
    std::optional<Json> received;
    auto operation = CustomReplyManager::searchUserForComment(
        LRVAccountManager::currentSession(), 0, "a", [&](const Json& JSON) { received = JSON; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.localizedDescription(); });
    ASSERT_NE(operation, nullptr);
    ASSERT_TRUE(runUntil([&] { return received.has_value(); }));
    // The key "extra" means nothing to the search; its arrival shows that the caller gets the JSON
    // as it came and not a selection of known fields.
    EXPECT_EQ((*received)["extra"], "kept");
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(CustomReplyManagerTest, FailuresReachTheCallerUnchanged) {
    // The failure is told by status 0 in the body. The success callback fails the test, so such a
    // reply must not be passed on as an answer.
    service.route("GET", "/service/mentions/*",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    std::optional<foundation::Error> failed;
    CustomReplyManager::searchUserForComment(
        LRVAccountManager::currentSession(), 0, "x", [](const Json&) { ADD_FAILURE(); },
        [&](const foundation::Error& error) { failed = error; });
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
    EXPECT_NE(failed->code, 0);
}

TEST_F(CustomReplyManagerTest, PrefixQueryMatchesAnyOfThreeFieldsIgnoringCaseInStoredOrder) {
    LRVUser::createOrUpdateWithUser(*user(3, "Sunny", "zz"));
    LRVUser::createOrUpdateWithUser(*user(1, "moon", "SUNDIAL"));
    LRVUser::createOrUpdateWithUser(*user(2, "star", "st", "sunset lover"));
    LRVUser::createOrUpdateWithUser(*user(4, "asun", "asun", "a sun"));
    // An update keeps the record's place.
    LRVUser::createOrUpdateWithUser(*user(3, "Sunny D", "zz"));
    // Record 3 matches by name, 1 by public ID and 2 by description, while "asun" and "a sun" hold
    // the text only further in. The order 3, 1, 2 is that of the first writes, not of the
    // identifiers.
    EXPECT_EQ(namesWithPrefix("sun"), (std::vector<std::string>{"Sunny D", "moon", "star"}));
    EXPECT_EQ(namesWithPrefix("SUNNY"), (std::vector<std::string>{"Sunny D"}));
    EXPECT_TRUE(namesWithPrefix("x").empty());
}

TEST_F(CustomReplyManagerTest, PrefixQueryTakesPatternCharactersAndEmojiAsPlainText) {
    LRVUser::createOrUpdateWithUser(*user(1, "50%_off", "a"));
    LRVUser::createOrUpdateWithUser(*user(2, "500 off", "b"));
    LRVUser::createOrUpdateWithUser(*user(3, "it's me", "c"));
    LRVUser::createOrUpdateWithUser(*user(4, "😀smile", "d"));
    // Read as an SQL LIKE pattern, 50%_ would also match "500 off", and the lone % below would
    // match all four records. The quote in "it'" must likewise not end a string inside the query.
    EXPECT_EQ(namesWithPrefix("50%_"), (std::vector<std::string>{"50%_off"}));
    EXPECT_EQ(namesWithPrefix("%"), std::vector<std::string>{});
    EXPECT_EQ(namesWithPrefix("it'"), (std::vector<std::string>{"it's me"}));
    EXPECT_EQ(namesWithPrefix("😀"), (std::vector<std::string>{"😀smile"}));
}

TEST_F(CustomReplyManagerTest, UpsertTwiceLeavesOneRecordAndDeleteLeavesNone) {
    LRVUser::createOrUpdateWithUser(*user(9, "first", "one"));
    LRVUser::createOrUpdateWithUser(*user(9, "second", "two"));
    // An empty prefix matches every record, so it serves to list the whole store.
    EXPECT_EQ(namesWithPrefix(""), (std::vector<std::string>{"second"}));
    // The name and public ID differ from the stored ones, so the record is found by its identifier
    // alone. Deleting 10, which was not stored, must pass quietly.
    LRVUser::deleteWithUser(*user(9, "x", "y"));
    LRVUser::deleteWithUser(*user(10, "never", "stored"));
    EXPECT_TRUE(namesWithPrefix("").empty());
    EXPECT_FALSE(LRVUser::objectForPrimaryKey("10"));
}

}  // namespace
