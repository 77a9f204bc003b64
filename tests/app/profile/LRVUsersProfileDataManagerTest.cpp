#include "app/profile/LRVUsersProfileDataManager.h"

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using namespace profiletest;

// Runs as member 7, whose token appears as "token-7" in the request paths, and looks at the
// profile of user 42. A test that needs a user without membership changes the level itself.
class LRVUsersProfileDataManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    LRVUsersProfileDataManager::Posts received;
    bool hasMore = false;
    int successes = 0;
    int failures = 0;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
    }
    LRVUsersProfileDataManager& manager() { return LRVUsersProfileDataManager::sharedManager(); }
    // Starts a feed request and runs until either callback has added to the counters. Comparing
    // with the sum taken beforehand lets a test call this repeatedly, and a failure ends the wait
    // as well, so the caller has to check which counter moved. The ASSERT leaves only this helper
    // when it fails, not the test that called it.
    void loadPage(std::int64_t last) {
        const int before = successes + failures;
        manager().loadUsersTimelineWithIdentifier(
            LRVAccountManager::currentSession(), 42, last,
            [this](const auto& posts, bool more) {
                received = posts;
                hasMore = more;
                ++successes;
            },
            [this](const foundation::Error&) { ++failures; });
        ASSERT_TRUE(runUntil([&] { return successes + failures > before; }));
    }
    // Reads the cached list back as identifiers, in order. A missing cache and an empty list both
    // come out empty here, so a test that must tell them apart asks the manager directly. A post
    // without an identifier shows as -1.
    std::vector<std::int64_t> cachedIdentifiers() {
        std::vector<std::int64_t> found;
        for (const auto& post : manager().cachedUsersTimelinePostsWithIdentifier(42).value_or(
                 LRVUsersProfileDataManager::Posts{}))
            found.push_back(post->identifier().value_or(-1));
        return found;
    }
};

TEST_F(LRVUsersProfileDataManagerTest, FirstPageReplacesAndLaterPagesAppend) {
    // The identifiers count down from the second argument: ten from 1000 end at 991, which is what
    // the next request carries as its last path part. The second page then runs from 990 to 982.
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/0",
                  CannedResponse::json(feedPage(postsJSON(10, 1000))));
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/991",
                  CannedResponse::json(feedPage(postsJSON(9, 990))));
    loadPage(0);
    EXPECT_EQ(received.size(), 10u);
    EXPECT_TRUE(hasMore) << "a page of ten means more follow";
    loadPage(991);
    // The callback gets the whole list so far, 10 + 9 = 19, not just the page that arrived.
    EXPECT_EQ(received.size(), 19u);
    EXPECT_FALSE(hasMore) << "nine end the pages";
    EXPECT_EQ(cachedIdentifiers().size(), 19u);
    // A first page replaces the longer cached list.
    loadPage(0);
    EXPECT_EQ(cachedIdentifiers().size(), 10u);
    EXPECT_FALSE(manager().isLoading());
}

TEST_F(LRVUsersProfileDataManagerTest, PageNoLongerWantedLeavesTheCache) {
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/0",
                  CannedResponse::json(feedPage(postsJSON(10, 1000))));
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/991",
                  CannedResponse::json(feedPage(postsJSON(9, 990))));
    loadPage(0);
    bool done = false;
    manager().loadUsersTimelineWithIdentifier(
        LRVAccountManager::currentSession(), 42, 991,
        [&](const auto& posts, bool) {
            EXPECT_EQ(posts.size(), 19u) << "the caller still hears what arrived";
            done = true;
        },
        nullptr, [] { return false; });
    // The last argument is asked whether the page is still wanted. It says no, so the 19 posts
    // reach the caller but the cache keeps the first 10.
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(cachedIdentifiers().size(), 10u);
}

TEST_F(LRVUsersProfileDataManagerTest, ShapesOfTheFeedAnswer) {
    // Entries that give no post are skipped; a non-list or missing feed is an empty last page.
    service.route("GET", "/service/timelines/*",
                  CannedResponse::json(feedPage(Json::array({postJSON(5), "x", nullptr, 3}))));
    loadPage(0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->identifier(), 5);
    // The feed is missing, then a string, then an object. The cache holds post 5 before the loop,
    // so the first round also proves that an empty answer to a first page replaces the cached
    // list.
    for (const Json& answer : {Json{{"status", 1}}, Json{{"status", 1}, {"userFeed", "text"}},
                               Json{{"status", 1}, {"userFeed", {{"a", 1}}}}}) {
        service.route("GET", "/service/timelines/*", CannedResponse::json(answer));
        loadPage(0);
        EXPECT_TRUE(received.empty()) << answer.dump();
        EXPECT_FALSE(hasMore);
        EXPECT_TRUE(cachedIdentifiers().empty());
    }
    // A following page with nothing cached starts a new list.
    manager().clearUsersTimelinePostsCacheWithIdentifier(42);
    service.route("GET", "/service/timelines/*", CannedResponse::json(feedPage(postsJSON(2, 50))));
    // 77 asks for a following page although the cache was just cleared. The two posts must become
    // the list on their own, without a first page to append to.
    loadPage(77);
    EXPECT_EQ(cachedIdentifiers(), (std::vector<std::int64_t>{50, 49}));
}

TEST_F(LRVUsersProfileDataManagerTest, FailedPageLeavesTheCache) {
    service.route("GET", "/service/timelines/*", CannedResponse::json(feedPage(postsJSON(3, 9))));
    loadPage(0);
    service.route("GET", "/service/timelines/*", CannedResponse::json({{"status", 0}}, 500));
    // On success this first page would have replaced the list, so finding 9, 8, 7 afterwards shows
    // that the cache is written only once an answer is good.
    loadPage(0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(cachedIdentifiers(), (std::vector<std::int64_t>{9, 8, 7}));
    EXPECT_FALSE(manager().isPostsLoading());
}

TEST_F(LRVUsersProfileDataManagerTest, ReloadUserAppliesTheAccountOfTheSameUser) {
    // The user starts with an identifier and no name. The cases share this object and build on
    // each other: the first sets "Ann", and the later ones expect that name to survive, so the
    // first case must stay first.
    auto user = User::initWithDictionary({{"identifier", 42}});
    struct Case {
        Json answer;
        std::optional<std::string> name;
    } cases[] = {
        {{{"status", 1}, {"account", userJSON(42, "Ann")}}, "Ann"},
        // Another user's account or none leaves the user, and completion still runs.
        {{{"status", 1}, {"account", userJSON(43, "Bob")}}, "Ann"},
        {{{"status", 1}}, "Ann"},
        {{{"status", 1}, {"account", "text"}}, "Ann"},
    };
    for (const auto& c : cases) {
        service.route("GET", "/service/accounts/get/v3/token-7/42", CannedResponse::json(c.answer));
        const int before = successes;
        std::shared_ptr<User> got;
        manager().reloadUser(
            LRVAccountManager::currentSession(), user,
            [&](const std::shared_ptr<User>& u) {
                got = u;
                ++successes;
            },
            [&](const foundation::Error&) { ++failures; });
        // Checked before the run loop turns, while the answer cannot have been handled yet.
        EXPECT_TRUE(manager().isUserLoading());
        ASSERT_TRUE(runUntil([&] { return successes > before; })) << c.answer.dump();
        // The completion hands back the very object that was passed in, updated in place, so views
        // that hold it see the new values.
        EXPECT_EQ(got, user);
        EXPECT_EQ(user->displayName(), c.name) << c.answer.dump();
    }
    auto cached = manager().userFromCacheWithIdentifier(42);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->displayName(), "Ann");
    EXPECT_EQ(cached->followersCount(), 5);
}

TEST_F(LRVUsersProfileDataManagerTest, ReloadFailureLeavesUserAndFile) {
    auto user = User::initWithDictionary(userJSON(42, "Ann"));
    // Saved beforehand, so the test can show that a failed reload neither changes the object nor
    // overwrites or removes its cached copy.
    manager().saveUserCache(user);
    service.route("GET", "/service/accounts/*", CannedResponse::json({{"status", 0}}, 500));
    manager().reloadUser(
        LRVAccountManager::currentSession(), user, [&](const auto&) { ++successes; },
        [&](const foundation::Error&) { ++failures; });
    ASSERT_TRUE(runUntil([&] { return failures == 1; }));
    EXPECT_FALSE(manager().isLoading());
    EXPECT_EQ(user->displayName(), "Ann");
    EXPECT_EQ(manager().userFromCacheWithIdentifier(42)->displayName(), "Ann");
}

TEST_F(LRVUsersProfileDataManagerTest, DeviceOnlyUsersAskTheReadOnlyPaths) {
    // Without membership the paths change to v2r and v3r and carry no token. Only those exact
    // paths are routed here, so a request in the member form would not get its answer.
    LRVAccountManager::setLevelToROMForced();
    service.route("GET", "/service/timelines/getUserFeed/v2r/42/0",
                  CannedResponse::json(feedPage(postsJSON(1))));
    loadPage(0);
    EXPECT_EQ(successes, 1);
    service.route("GET", "/service/accounts/get/v3r/42",
                  CannedResponse::json({{"status", 1}, {"account", userJSON(42, "Ann")}}));
    manager().loadUserWithIdentifier(
        LRVAccountManager::currentSession(), 42, [&](const auto& u) { ++successes; },
        [&](const foundation::Error&) { ++failures; });
    ASSERT_TRUE(runUntil([&] { return successes == 2; }));
    EXPECT_EQ(manager().userFromCacheWithIdentifier(42)->displayName(), "Ann");
}

TEST_F(LRVUsersProfileDataManagerTest, CacheFiles) {
    const auto caches = foundation::Sandbox::caches();
    // A file standing where a folder belongs is replaced by the folder.
    foundation::FileManager::createDirectoryAtPath(caches / ".contents", false);
    foundation::FileManager::writeToFile(std::string_view("x"), caches / ".contents" / "user",
                                         false);
    // Asking for the path also prepares its folder, which is when the file named "user" has to
    // give way.
    auto path = manager().filePathForUserWithIdentifier(42);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, caches / ".contents" / "user" / "42.dat");
    EXPECT_EQ(*manager().filePathForUserPostsWithIdentifier(42),
              caches / ".contents" / "userfeed" / "42.dat");
    // No identifier, no file.
    EXPECT_FALSE(manager().filePathForUserWithIdentifier(std::nullopt));
    EXPECT_FALSE(manager().saveUserCache(User::initWithDictionary({{"displayName", "x"}})));

    // Damaged files are cleared and read as absent, both kinds.
    foundation::FileManager::writeToFile(std::string_view("damaged"), *path, false);
    // The first read finds the damage and clears the file, leaving it in place. The second read
    // then meets the cleared file and must also report no user, not fail on it.
    EXPECT_FALSE(manager().userFromCacheWithIdentifier(42));
    EXPECT_TRUE(foundation::FileManager::fileExistsAtPath(*path));
    EXPECT_FALSE(manager().userFromCacheWithIdentifier(42));
    auto postsPath = *manager().filePathForUserPostsWithIdentifier(42);
    foundation::FileManager::writeToFile(std::string_view("damaged"), postsPath, false);
    EXPECT_FALSE(manager().cachedUsersTimelinePostsWithIdentifier(42));

    // Removal matches by identifier; an uncached post leaves the list as it was.
    LRVUsersProfileDataManager::Posts posts;
    for (int id : {1, 2, 3})
        posts.push_back(Post::initWithDictionary(postJSON(id)));
    manager().saveUsersTimelinePostsCache(posts, 42);
    // The post passed in is a new object that shares only its identifier with the cached one. The
    // result is the list that remains and it is saved as well, so 1, 2, 3 becomes 1, 3 in both.
    auto left = manager().removePosts({Post::initWithDictionary(postJSON(2))}, 42);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), 2u);
    EXPECT_EQ(cachedIdentifiers(), (std::vector<std::int64_t>{1, 3}));
    manager().removePosts({Post::initWithDictionary(postJSON(9))}, 42);
    EXPECT_EQ(cachedIdentifiers(), (std::vector<std::int64_t>{1, 3}));
    // User 99 has no cached list, so there is nothing to remove from and no list comes back.
    EXPECT_FALSE(manager().removePosts(posts, 99));
}

TEST_F(LRVUsersProfileDataManagerTest, LoadingLastsWhileEitherKindRuns) {
    service.route("GET", "/service/timelines/*", CannedResponse::json(feedPage(postsJSON(1))));
    auto answer = CannedResponse::json({{"status", 1}, {"account", userJSON(42)}});
    // The delay keeps the account request open while loadPage waits for the feed alone. When
    // loadPage returns, one kind has finished and the other has not, and isLoading must still be
    // true.
    answer.delaySeconds = 0.2;
    service.route("GET", "/service/accounts/*", answer);
    bool userDone = false;
    manager().reloadUser(
        LRVAccountManager::currentSession(), User::initWithDictionary({{"identifier", 42}}),
        [&](const auto&) { userDone = true; }, nullptr);
    loadPage(0);
    EXPECT_TRUE(manager().isLoading());
    ASSERT_TRUE(runUntil([&] { return userDone; }));
    EXPECT_FALSE(manager().isLoading());
}

}  // namespace
