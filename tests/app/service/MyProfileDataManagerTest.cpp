#include <gtest/gtest.h>

#include "app/service/FollowDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MyProfileDataManager.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using foundation::ArchiveValue;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// Holds what the two callbacks of a load left behind. While neither field is set the load is still
// running, so tests that may see a failure wait for either of them.
struct ProfileOutcome {
    bool completed = false;
    std::optional<foundation::Error> error;
};

class MyProfileDataManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
    }

    MyProfileDataManager& manager() { return MyProfileDataManager::sharedManager(); }

    // The callbacks hold the outcome by shared pointer, so one that fires after this method has
    // returned, or after a test has given up waiting, still writes to live memory.
    std::shared_ptr<ProfileOutcome> loadProfile() {
        auto outcome = std::make_shared<ProfileOutcome>();
        manager().loadMyProfileCompleteHandler(
            [outcome] { outcome->completed = true; },
            [outcome](const foundation::Error& error) { outcome->error = error; });
        return outcome;
    }

    std::shared_ptr<ProfileOutcome> loadPosts(const Json& last) {
        auto outcome = std::make_shared<ProfileOutcome>();
        manager().loadMyPostsWithLastIdentifier(
            last, [outcome] { outcome->completed = true; },
            [outcome](const foundation::Error& error) { outcome->error = error; });
        return outcome;
    }

    // Gives the identifiers in stored order, and an empty list when no posts were saved yet. A
    // post without an identifier shows up as -1 instead of vanishing from the comparison. The
    // lookup needs both calls to myProfile() to give the same container, since iterators of two
    // copies cannot be compared.
    std::vector<std::int64_t> postIds() {
        std::vector<std::int64_t> ids;
        auto found = manager().myProfile().find("posts");
        if (found == manager().myProfile().end())
            return ids;
        for (const auto& post : found->second.objectsAs<Post>())
            ids.push_back(post->identifier().value_or(-1));
        return ids;
    }

    static Json page(const Json& entries) { return Json{{"status", 1}, {"userFeed", entries}}; }
};

TEST_F(MyProfileDataManagerTest, ProfileIsAlwaysADictionary) {
    EXPECT_TRUE(manager().myProfile().empty());
    auto path = *manager().filePath();
    // The file is a valid archive whose root is an array, so this covers a wrong type and not a
    // damaged file.
    ASSERT_TRUE(
        foundation::KeyedArchiver::archiveRootObject(ArchiveValue(ArchiveValue::Array{"x"}), path));
    // Without this the empty profile read above would still be in memory and the array in the file
    // would never be looked at.
    manager().setManagedData(nullptr);
    EXPECT_TRUE(manager().myProfile().empty());
    EXPECT_EQ(manager().fileName(), "myprofile.dat");
}

TEST_F(MyProfileDataManagerTest, DeviceOnlyUserCompletesAtOnceWithoutARequest) {
    // There is no wait here: the completion has to run before the load returns, as no member is
    // signed in and nothing is sent.
    EXPECT_TRUE(loadProfile()->completed);
    EXPECT_TRUE(loadPosts(0)->completed);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(MyProfileDataManagerTest, ProfileStoresTheUserAndTakesTheAccountFieldsOver) {
    accounttest::becomeMember(42);
    // The path carries the member's token and then the identifier, so the route matches only if
    // the load uses the account set up one line earlier.
    service.route("GET", "/service/accounts/get/v3/token-42/42",
                  CannedResponse::json({{"status", 1},
                                        {"account",
                                         {{"identifier", 42},
                                          {"displayName", "Mika"},
                                          {"lirvaneId", "mika"},
                                          {"pushLikeType", 1}}}}));
    auto outcome = loadProfile();
    // Waiting for success or failure lets a failed load end the wait at once; the next line then
    // tells the two apart.
    ASSERT_TRUE(runUntil([&] { return outcome->completed || outcome->error; }));
    ASSERT_TRUE(outcome->completed);
    auto user = manager().myProfile()["user"].objectAs<User>();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->displayName(), "Mika");
    // The answer also updates the current account: displayName becomes the SNS display name and
    // lirvaneId the SNS user name.
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSDisplayName(), "Mika");
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSUserName(), "mika");
    // Saved: a fresh read of the file gives the same user.
    manager().setManagedData(nullptr);
    EXPECT_EQ(manager().myProfile()["user"].objectAs<User>()->identifier(), 42);
}

TEST_F(MyProfileDataManagerTest, AnswerWithoutAnAccountStoresNothingAndFails) {
    accounttest::becomeMember(42);
    // A status of 1 is not enough. The account has to be a dictionary, and a string in its place
    // turns the answer into an error with code 400.
    service.route("GET", "/service/accounts/get/v3/token-42/42",
                  CannedResponse::json({{"status", 1}, {"account", "nope"}}));
    auto outcome = loadProfile();
    ASSERT_TRUE(runUntil([&] { return outcome->completed || outcome->error; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, "Lirvane");
    EXPECT_EQ(outcome->error->code, 400);
    EXPECT_FALSE(outcome->completed);
    EXPECT_TRUE(manager().myProfile().empty());
}

TEST_F(MyProfileDataManagerTest, AnswerForAMemberWhoChangedMeanwhileStoresNothing) {
    accounttest::becomeMember(42);
    auto response = CannedResponse::json(
        {{"status", 1}, {"account", {{"identifier", 42}, {"displayName", "Old"}}}});
    // The delay keeps the answer on its way long enough for the member to change before it
    // arrives.
    response.delaySeconds = 0.2;
    service.route("GET", "/service/accounts/get/v3/token-42/42", response);
    auto outcome = loadProfile();
    // The request must have reached the service before the switch. If the member changed earlier,
    // the load might not be one for member 42 at all.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    accounttest::becomeMember(43);
    ASSERT_TRUE(runUntil([&] { return outcome->completed || outcome->error; }));
    // An outdated answer counts as completed, not failed, but leaves no trace: not in the profile,
    // not in the account of member 43, and not in the cache folder of member 42.
    EXPECT_TRUE(outcome->completed);
    EXPECT_TRUE(manager().myProfile().empty());
    EXPECT_FALSE(LRVAccountManager::currentAccount().SNSDisplayName());
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(
        LRVUserAccount::directoryURLForUserCachesWithSNSIdentifier(42) / "myprofile.dat"));
}

TEST_F(MyProfileDataManagerTest, FirstPageReplacesThePostsAndLaterPagesAppend) {
    accounttest::becomeMember(42);
    // The last path part is the identifier of the last post already held, and 0 asks for the first
    // page. The null between posts 3 and 2 is skipped.
    service.route("GET", "/service/timelines/getUserFeed/v2/token-42/42/0",
                  CannedResponse::json(
                      page(Json::array({{{"identifier", 3}}, nullptr, {{"identifier", 2}}}))));
    service.route("GET", "/service/timelines/getUserFeed/v2/token-42/42/2",
                  CannedResponse::json(page(Json::array({{{"identifier", 1}}}))));
    auto first = loadPosts(0);
    ASSERT_TRUE(runUntil([&] { return first->completed; }));
    EXPECT_EQ(postIds(), (std::vector<std::int64_t>{3, 2}));
    // Asking for what follows post 2 adds post 1 to the end, so 3, 2 becomes 3, 2, 1. Asking with
    // 0 again starts the list over, and post 1 is gone.
    auto next = loadPosts(2);
    ASSERT_TRUE(runUntil([&] { return next->completed; }));
    EXPECT_EQ(postIds(), (std::vector<std::int64_t>{3, 2, 1}));
    auto again = loadPosts(0);
    ASSERT_TRUE(runUntil([&] { return again->completed; }));
    EXPECT_EQ(postIds(), (std::vector<std::int64_t>{3, 2}));
    // Rereading from the file shows that the replaced list was saved, not just the appended one.
    manager().setManagedData(nullptr);
    EXPECT_EQ(postIds(), (std::vector<std::int64_t>{3, 2}));
}

TEST_F(MyProfileDataManagerTest, FollowerListSkipsEntriesThatAreNoUsers) {
    accounttest::becomeMember(42);
    // The flag passed to the loader appears in the path as 1 or 0 after the user 7. Null and the
    // number 3 are no users, so four entries give two users.
    service.route(
        "GET", "/service/follows/getUsers/v1/token-42/7/1/0",
        CannedResponse::json(
            {{"status", 1}, {"users", {{{"identifier", 5}}, nullptr, 3, {{"identifier", 6}}}}}));
    std::optional<std::vector<std::int64_t>> ids;
    FollowDataManager::loadUsersWithFollower(
        LRVAccountManager::currentSession(), true, 7, 0,
        [&](const std::vector<std::shared_ptr<User>>& users) {
            // Filling the optional before the loop lets the wait end even for an empty list. The
            // callback writes to locals of the test, so the test has to wait for it.
            ids.emplace();
            for (const auto& user : users)
                ids->push_back(*user->identifier());
        },
        [](const foundation::Error&) { ADD_FAILURE(); });
    ASSERT_TRUE(runUntil([&] { return ids.has_value(); }));
    EXPECT_EQ(*ids, (std::vector<std::int64_t>{5, 6}));

    std::optional<foundation::Error> failure;
    // A status of 0 must reach the failure callback even though the service did answer.
    service.route("GET", "/service/follows/getUsers/v1/token-42/7/0/0",
                  CannedResponse::json({{"status", 0}}));
    FollowDataManager::loadUsersWithFollower(
        LRVAccountManager::currentSession(), false, 7, 0, [](const auto&) { ADD_FAILURE(); },
        [&](const foundation::Error& error) { failure = error; });
    ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
}

}  // namespace
