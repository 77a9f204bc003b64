/*
 * Checks the stored hashtags: how uses are counted and their types merged, what the searches and
 * the history return, and how a hashtag is written into a request path. createOrUpdate is the only
 * writer, and the tests read back by key or through result lists. Time moves by advance(), which
 * makes the order, newest first, and the limit of the history exact.
 */
#include "app/social/LRVHashtag.h"

#include <gtest/gtest.h>

#include "app/timeline/LRVHashtagAPIManager.h"
#include "platform/foundation/Clock.h"
#include "support/TestFixture.h"

namespace {

class LRVHashtagTest : public testsupport::Fixture {
  protected:
    // Keeps the order of the results, so comparing the list also checks the sorting.
    static std::vector<std::string> tags(const kits::ObjectResults& results) {
        std::vector<std::string> found;
        for (const auto& record : results.all())
            found.push_back(LRVHashtag::fromRecord(record).hashtag);
        return found;
    }
    static double now() { return foundation::Clock::current().now(); }
};

// Types are bits joined with OR, not added up. "#sunset" goes from 2 to 2|1 = 3 and stays 3 when 2
// comes again, where a sum would give 5. The count starts at the default of 1 and is raised even
// by the first write, so it runs 2, 3, 4.
TEST_F(LRVHashtagTest, UsesCountFromTwoAndAddTheirTypes) {
    struct Step {
        const char* hashtag;
        std::int32_t type;
        std::int32_t expectedType;
        std::int32_t expectedCount;
    } steps[] = {
        {"#sunset", 2, 2, 2},  {"#sunset", 1, 3, 3}, {"#Sunset", 4, 4, 2},
        {"＃sunset", 1, 1, 2}, {"#sunset", 2, 3, 4},
    };
    for (const auto& step : steps) {
        // Moves the clock before each write, so the check of updated fails if a later use keeps
        // the old time.
        advance(5);
        auto returned = LRVHashtag::createOrUpdate(step.hashtag, step.type);
        auto stored = LRVHashtag::objectForPrimaryKey(step.hashtag);
        ASSERT_TRUE(stored) << step.hashtag;
        EXPECT_EQ(stored->hashtagType, step.expectedType) << step.hashtag;
        EXPECT_EQ(stored->count, step.expectedCount) << step.hashtag;
        EXPECT_DOUBLE_EQ(stored->updated, now());
        EXPECT_EQ(returned.count, stored->count);
    }
    // Five writes leave three records, since "#Sunset" and the one with the full-width sign have
    // keys of their own.
    EXPECT_EQ(tags(LRVHashtag::search("")).size(), 3u) << "exact keys: case and width matter";
}

TEST_F(LRVHashtagTest, TheDefaultsAreOneUseMadeNow) {
    auto defaults = LRVHashtag::defaultPropertyValues();
    EXPECT_EQ(defaults["count"], 1);
    EXPECT_DOUBLE_EQ(defaults["updated"].get<double>(), now());
    EXPECT_EQ(LRVHashtag::primaryKey(), "hashtag");
}

TEST_F(LRVHashtagTest, HistoryHoldsSearchedHashtagsOfTheLast30Days) {
    LRVHashtag::createOrUpdate("#old", LRVHashtag::kTypeSearched);
    advance(31 * 86400.0);
    LRVHashtag::createOrUpdate("#written", LRVHashtag::kTypeWritten);
    LRVHashtag::createOrUpdate("#viewed", LRVHashtag::kTypeViewed);
    LRVHashtag::createOrUpdate("#both", LRVHashtag::kTypeWritten | LRVHashtag::kTypeViewed);
    advance(1);
    LRVHashtag::createOrUpdate("#searched", LRVHashtag::kTypeSearched);
    advance(1);
    LRVHashtag::createOrUpdate("#all", 7);
    // "#both" is missing because it lacks the searched bit, though two others are set; "#all" has
    // it, as 7 sets all three. "#old" has it too but is 31 days old. The rest come newest first.
    EXPECT_EQ(tags(LRVHashtag::searchHistory()), (std::vector<std::string>{"#all", "#searched"}));
    // The old one is still found by the search.
    EXPECT_EQ(tags(LRVHashtag::search("#ol")), (std::vector<std::string>{"#old"}));
}

// The limit itself is outside: one second short of it the entry is listed, at exactly
// kHistorySeconds it is gone. A new query is made for each check.
TEST_F(LRVHashtagTest, HistoryEndsExactlyThirtyDaysBeforeTheQuery) {
    LRVHashtag::createOrUpdate("#edge", LRVHashtag::kTypeSearched);
    advance(LRVHashtag::kHistorySeconds - 1);
    EXPECT_EQ(tags(LRVHashtag::searchHistory()).size(), 1u);
    advance(1);
    EXPECT_TRUE(tags(LRVHashtag::searchHistory()).empty());
}

TEST_F(LRVHashtagTest, SearchIgnoresCaseButNotTheWidthOfTheSign) {
    for (const char* tag : {"#sunset", "#SUNDAY", "＃sunset", "#moon", "#Straße"}) {
        advance(1);
        LRVHashtag::createOrUpdate(tag, LRVHashtag::kTypeWritten);
    }
    // search() folds case and matches anywhere in the hashtag: "STRASSE" finds "#Straße" behind
    // its sign, with ß folded to ss. containing() also matches anywhere but respects case, so
    // "sun" misses "#SUNDAY".
    EXPECT_EQ(tags(LRVHashtag::search("#Sun")), (std::vector<std::string>{"#SUNDAY", "#sunset"}));
    EXPECT_EQ(tags(LRVHashtag::search("STRASSE")), (std::vector<std::string>{"#Straße"}));
    EXPECT_EQ(tags(LRVHashtag::containing("#Sun")), std::vector<std::string>{});
    EXPECT_EQ(tags(LRVHashtag::containing("sun")),
              (std::vector<std::string>{"＃sunset", "#sunset"}));
}

TEST_F(LRVHashtagTest, PatternCharactersQuotesAndEmojiArePlain) {
    LRVHashtag::createOrUpdate("#100%", LRVHashtag::kTypeWritten);
    LRVHashtag::createOrUpdate("#a_b", LRVHashtag::kTypeWritten);
    LRVHashtag::createOrUpdate("#it's", LRVHashtag::kTypeWritten);
    LRVHashtag::createOrUpdate("#猫😀", LRVHashtag::kTypeWritten);
    // As a wildcard, % would match all four hashtags, and so would _. With one hit expected per
    // query, the equal write times do not matter.
    EXPECT_EQ(tags(LRVHashtag::search("%")), (std::vector<std::string>{"#100%"}));
    EXPECT_EQ(tags(LRVHashtag::search("_")), (std::vector<std::string>{"#a_b"}));
    EXPECT_EQ(tags(LRVHashtag::search("'")), (std::vector<std::string>{"#it's"}));
    EXPECT_EQ(tags(LRVHashtag::search("😀")), (std::vector<std::string>{"#猫😀"}));
}

TEST_F(LRVHashtagTest, ResultsAreLiveAndSeeLaterWrites) {
    // This one result object is kept through both writes and never queried again, so the growing
    // count and the new order come from the store itself.
    auto history = LRVHashtag::searchHistory();
    EXPECT_EQ(history.count(), 0u);
    LRVHashtag::createOrUpdate("#later", LRVHashtag::kTypeSearched);
    EXPECT_EQ(history.count(), 1u);
    advance(1);
    LRVHashtag::createOrUpdate("#newer", LRVHashtag::kTypeSearched);
    EXPECT_EQ(tags(history), (std::vector<std::string>{"#newer", "#later"}));
}

// A bare # would start the fragment of a URL, ? its query, and / would split the hashtag into two
// segments. Other characters are escaped byte by byte in UTF-8, so 猫 becomes %E7%8C%AB, and a
// space becomes %20, not +.
TEST_F(LRVHashtagTest, PagePathsEscapeTheHashtag) {
    EXPECT_EQ(LRVHashtagAPIManager::pathForHashTag("#猫", 0),
              "/hashtags/getPhotosByHashtag/v1/0/%23%E7%8C%AB");
    EXPECT_EQ(LRVHashtagAPIManager::pathForHashTag("#a b/c?", 42),
              "/hashtags/getPhotosByHashtag/v1/42/%23a%20b%2Fc%3F");
}

}  // namespace
