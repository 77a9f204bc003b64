/*
 * Checks the table source that suggests users or hashtags while text is typed. A user search first
 * offers matches from the local cache at once, then merges the service's answer into the same
 * list; a hashtag search uses stored hashtags alone and ends within the call. The source also
 * serves as the table's data source and delegate, so a selected row goes through it to the picks
 * recorder. The fixture counts completions and failures, and many tests turn on how many came
 * before the run loop was turned and how many after.
 */
#include "app/social/LRVShareMentionUsersDataSource.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUser.h"
#include "app/service/User.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LRVHashTagInputCell.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVShareMentionUsersDataSourceDelegate.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using Users = LRVShareMentionUsersDataSource::Users;

// Records what was picked in each mode separately, so a test can see that a selection reported
// nothing as well as what it reported.
struct Picks : LRVShareMentionUsersDataSourceDelegate {
    std::vector<std::shared_ptr<User>> users;
    std::vector<std::string> hashtags;
    void mentionUserDataSource(LRVShareMentionUsersDataSource&,
                               const std::shared_ptr<User>& user) override {
        users.push_back(user);
    }
    void didSelectHastag(const std::string& hashtag) override { hashtags.push_back(hashtag); }
};

// The display name and the id get the same text, so a row for "erin" is expected to show both
// "erin" and "@erin".
Json userJSON(std::int64_t identifier, const std::string& name) {
    return {{"identifier", identifier}, {"displayName", name}, {"lirvaneId", name}};
}

class LRVShareMentionUsersDataSourceTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LRVShareMentionUsersDataSource> source =
        LRVShareMentionUsersDataSource::create(SharedPorts::member());
    std::shared_ptr<Picks> picks = std::make_shared<Picks>();
    std::shared_ptr<ui::TableView> table =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 200), ui::TableViewStyle::Plain);
    int completions = 0;
    int failures = 0;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // The account has to be in place before a search, as the request path carries the member's
        // token, token-7.
        accounttest::becomeMember(7);
        source->setDelegate(picks);
        // The table can only make the source's cells once their prototypes are registered, so this
        // comes before any reload.
        LRVShareMentionUsersDataSource::registerCellPrototypes(*table);
        table->setDataSource(source);
        table->setDelegate(source);
    }
    // A delay leaves time to look at the local candidates, or to pick one, before the service's
    // answer arrives.
    void answer(const Json& users, double delay = 0) {
        CannedResponse response =
            CannedResponse::json({{"status", 1}, {"mentionUserDtoList", users}});
        response.delaySeconds = delay;
        service.route("GET", "/service/mentions/*", response);
    }
    // The blocks capture the fixture, so a test should not end while an answer that would call
    // them is still on its way.
    void search(const std::string& query, const Users& ignore = {}) {
        source->startSearchUsers(
            query, std::nullopt, ignore, [this] { ++completions; },
            [this](const foundation::Error*) { ++failures; });
    }
    bool waitForRequests(std::size_t count) {
        return runUntil([&] { return service.requestCount() >= count; });
    }
    std::vector<std::string> names() {
        std::vector<std::string> found;
        // A user without a display name is listed as an empty text, so the number of names still
        // equals the number of results.
        for (const auto& user : source->searchResult())
            found.push_back(user->displayName().value_or(""));
        return found;
    }
    // Writes to the same user cache that a search reads its local candidates from, so it has to be
    // called before the search.
    static void cache(std::int64_t identifier, const std::string& name) {
        LRVUser::createOrUpdateWithUser(*User::initWithDictionary(userJSON(identifier, name)));
    }
};

TEST_F(LRVShareMentionUsersDataSourceTest, CompletionTwiceWithLocalCandidatesOnceWithout) {
    struct Case {
        bool cached;
        int completionsBeforeAnswer;
        int completionsAfterAnswer;
    };
    // With "alice" cached, the search completes once at once and again with the answer, so 1 then
    // 2. With nothing cached the first completion is left out, so 0 then 1.
    for (Case c : {Case{true, 1, 2}, Case{false, 0, 1}}) {
        completions = 0;
        if (c.cached)
            cache(1, "alice");
        answer(Json::array({userJSON(2, "alina")}), 0.05);
        search("ali");
        // The run loop has not turned since the search began, so a completion counted here ran
        // inside the call itself.
        EXPECT_EQ(completions, c.completionsBeforeAnswer);
        EXPECT_EQ(names().size(), c.cached ? 1u : 0u);
        ASSERT_TRUE(runUntil([&] { return completions == c.completionsAfterAnswer; }));
        EXPECT_EQ(names().back(), "alina");
        EXPECT_EQ(source->searchType(), LRVShareMentionUsersDataSource::kSearchTypeUser);
        EXPECT_EQ(service.lastRequest()->path, "/service/mentions/get/v1/token-7/0/YWxp");
        // The answer's user joined the cache: start the next case without either.
        for (std::int64_t identifier : {1, 2})
            LRVUser::deleteWithUser(*User::initWithDictionary(userJSON(identifier, "")));
    }
}

TEST_F(LRVShareMentionUsersDataSourceTest, MentionedUsersAreSkippedAndLeaveTheCacheDuplicatesOnce) {
    cache(1, "bob");
    cache(3, "bobby");
    // The answer mixes a user already listed (1), a mentioned one (3), a new one given twice (4)
    // and an entry that is not a user at all. Only "bobo" is added, once, and "junk" is passed
    // over without failing the whole answer.
    answer(Json::array({userJSON(1, "bob"), userJSON(3, "bobby"), userJSON(4, "bobo"), "junk",
                        userJSON(4, "bobo")}));
    auto mentioned = User::initWithDictionary(userJSON(3, "bobby"));
    search("bob", {mentioned});
    // Local candidates are offered even when already mentioned.
    EXPECT_EQ(names(), (std::vector<std::string>{"bob", "bobby"}));
    ASSERT_TRUE(runUntil([&] { return completions == 2; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"bob", "bobby", "bobo"}));
    EXPECT_FALSE(LRVUser::objectForPrimaryKey("3")) << "a mentioned user leaves the cache";
    EXPECT_TRUE(LRVUser::objectForPrimaryKey("4")) << "new users join the cache";
}

TEST_F(LRVShareMentionUsersDataSourceTest, APickBeforeTheAnswerStopsTheSecondCompletion) {
    cache(1, "carol");
    answer(Json::array({userJSON(2, "caroline")}), 0.05);
    search("car");
    ASSERT_EQ(completions, 1);
    table->reloadData();
    table->layoutIfNeeded();
    // Row 0 is the local candidate, picked while the service's answer is still delayed.
    source->tableViewDidSelectRowAtIndexPath(*table, {0, 0});
    ASSERT_EQ(picks->users.size(), 1u);
    EXPECT_EQ(picks->users[0]->displayName(), "carol");
    ASSERT_TRUE(waitForRequests(1));
    // Gives the late answer time to arrive, so that a second completion, if there were one, would
    // be in the count checked next.
    runUntil([&] { return source->searchResult().size() == 2; });
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(source->isSelected());
}

TEST_F(LRVShareMentionUsersDataSourceTest, TheAnswerOfASupersededSearchIsDropped) {
    // The last part of the path differs with the query, so each of the two searches can be given
    // its own answer and its own delay.
    service.route("GET", "/service/mentions/get/v1/token-7/0/b2xk", [](const auto&) {
        CannedResponse slow = CannedResponse::json(
            {{"status", 1}, {"mentionUserDtoList", Json::array({userJSON(5, "old")})}});
        slow.delaySeconds = 0.1;
        return slow;
    });
    // The newer search is answered after the older one.
    service.route("GET", "/service/mentions/get/v1/token-7/0/bmV3", [](const auto&) {
        CannedResponse slower = CannedResponse::json(
            {{"status", 1}, {"mentionUserDtoList", Json::array({userJSON(6, "new")})}});
        slower.delaySeconds = 0.3;
        return slower;
    });
    // The old answer is due after 0.1 seconds and the new one after 0.3, so the old one arrives
    // while the new search is still waiting. Nothing is cached, so neither search completes early,
    // and an old answer that was not dropped would end the wait with "old" in the list.
    search("old");
    search("new");
    ASSERT_TRUE(runUntil([&] { return completions == 1; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"new"}));
    EXPECT_EQ(completions, 1);
}

TEST_F(LRVShareMentionUsersDataSourceTest, AFailedSearchKeepsTheLocalCandidates) {
    cache(1, "dave");
    // The failure comes after the local candidates were listed; it is reported through the failure
    // block and must not clear them.
    service.route("GET", "/service/mentions/*", CannedResponse::text("x", "text/plain", 500));
    search("da");
    ASSERT_TRUE(runUntil([&] { return failures == 1; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"dave"}));
}

TEST_F(LRVShareMentionUsersDataSourceTest, UserRowsAreFriendRowsWithoutTheirButton) {
    cache(1, "erin");
    // An empty answer adds no rows, so the one row looked at is the cached user.
    answer(Json::array());
    search("er");
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(source->tableViewHeightForRowAtIndexPath(*table, {0, 0}), 44);
    EXPECT_EQ(source->tableViewTitleForHeaderInSection(*table, 0), "User");
    auto cell = std::dynamic_pointer_cast<SettingFriendDetailViewCell>(
        table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    EXPECT_EQ(cell->userName()->text(), "erin");
    EXPECT_EQ(cell->lirvaneID()->text(), "@erin");
    // The cell is shared with the friend list, where it has a button. Here the button is hidden,
    // while the row itself must still take touches to be picked.
    EXPECT_TRUE(cell->userBtn()->isHidden());
    EXPECT_TRUE(cell->isUserInteractionEnabled());
    // Lets the second completion run while the fixture it captures still exists.
    runUntil([&] { return completions == 2; });
}

TEST_F(LRVShareMentionUsersDataSourceTest, HashtagsContainingTheFragmentNewestFirst) {
    LRVHashtag::createOrUpdate("#sunset", LRVHashtag::kTypeWritten);
    // Moves the clock between the hashtags so that each has its own time; without that, newest
    // first would not settle their order.
    advance(10);
    LRVHashtag::createOrUpdate("#SUNDAY", LRVHashtag::kTypeWritten);
    advance(10);
    LRVHashtag::createOrUpdate("#sunrise", LRVHashtag::kTypeSearched);
    // The match is case-sensitive: "sun" finds "#sunset" and "#sunrise" but not "#SUNDAY", which
    // leaves two rows. Whether a hashtag was written or searched for makes no difference.
    source->searchHasttags(
        "sun", [this] { ++completions; },
        [this](const foundation::Error* error) {
            EXPECT_EQ(error, nullptr);
            ++failures;
        });
    // Checked right after the call with no wait, since a hashtag search asks no service.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(source->searchType(), LRVShareMentionUsersDataSource::kSearchTypeHashtag);
    table->reloadData();
    table->layoutIfNeeded();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto first =
        std::dynamic_pointer_cast<LRVHashTagInputCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->hashtagLabel()->text(), "#sunrise");
    EXPECT_EQ(source->tableViewHeightForRowAtIndexPath(*table, {0, 0}), 36);
    EXPECT_EQ(source->tableViewTitleForHeaderInSection(*table, 0), "Hashtag");

    // Row 1 is the older of the two matches, so the pick also confirms the order.
    source->tableViewDidSelectRowAtIndexPath(*table, {0, 1});
    EXPECT_EQ(picks->hashtags, (std::vector<std::string>{"#sunset"}));

    // Finding nothing goes to the failure block with a null error, so a caller must not read the
    // error without checking it.
    source->searchHasttags(
        "moon", [this] { ++completions; },
        [this](const foundation::Error* error) {
            EXPECT_EQ(error, nullptr);
            ++failures;
        });
    EXPECT_EQ(failures, 1);
}

TEST_F(LRVShareMentionUsersDataSourceTest, AHashtagPickPastTheListPicksNothing) {
    LRVHashtag::createOrUpdate("#only", LRVHashtag::kTypeWritten);
    // Both blocks may be null; the search still fills the list.
    source->searchHasttags("#", nullptr, nullptr);
    // The list holds one hashtag, so row 3 is past its end. The delegate is told nothing, yet the
    // source still counts as selected.
    source->tableViewDidSelectRowAtIndexPath(*table, {0, 3});
    EXPECT_TRUE(picks->hashtags.empty());
    EXPECT_TRUE(source->isSelected());
}

TEST_F(LRVShareMentionUsersDataSourceTest, ResetReturnsToAnEmptyUserMode) {
    LRVHashtag::createOrUpdate("#x", LRVHashtag::kTypeWritten);
    source->searchHasttags("#", nullptr, nullptr);
    source->resetDatasource();
    EXPECT_EQ(source->searchType(), LRVShareMentionUsersDataSource::kSearchTypeUser);
    // After a reset the hashtags are absent, while the user results are an empty list that can
    // still be read.
    EXPECT_FALSE(source->hashtags());
    EXPECT_TRUE(source->searchResult().empty());
}

}  // namespace
