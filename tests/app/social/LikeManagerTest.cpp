#include "app/social/LikeManager.h"

#include <gtest/gtest.h>

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/SharedPorts.h"
#include "app/social/ReportManager.h"
#include "app/uikit/UikitTestSupport.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class LikeManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<Post> post;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        // Signing in as 42 gives the session the token "token-42", which the tests expect in forms
        // and in GET paths.
        accounttest::becomeMember(42);
        LikeManager::installUsageLog(SharedPorts::usageLog());
        post = Post::initWithDictionary(
            {{"identifier", 500}, {"user", {{"identifier", 77}, {"userType", 2}}}});
        // A like can also post to the incentive path, as the first-like test shows, so an answer
        // stands ready there for each test.
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    }
    // A refused like and a failed one both leave `liked` false; `error` is what tells them apart,
    // and `done` tells either from no answer yet.
    struct Outcome {
        bool done = false;
        bool liked = false;
        std::optional<std::int64_t> count;
        std::optional<foundation::Error> error;
    };
    // The callbacks write into the local `outcome` by reference, so the loop runs until one of
    // them has fired before it is returned. Without `comment` the like is for the post itself.
    Outcome like(bool on, std::optional<std::int64_t> comment = std::nullopt) {
        Outcome outcome;
        LikeManager::sendLike(
            LRVAccountManager::currentSession(), on, post, comment,
            [&](bool liked, std::optional<std::int64_t> count) {
                outcome = {true, liked, count, std::nullopt};
            },
            [&](const foundation::Error& error) {
                outcome = {true, false, std::nullopt, error};
            });
        EXPECT_TRUE(runUntil([&] { return outcome.done; }));
        return outcome;
    }
    // The loop doesn't stop at the first match, so the latest request for the path wins, and null
    // means that there was none. The static copy keeps the pointer valid after the return, but the
    // next call that finds something overwrites it: read the values before asking again.
    const testsupport::RecordedRequest* last(const std::string& path) {
        static testsupport::RecordedRequest found;
        bool any = false;
        for (const auto& request : service.requests()) {
            if (request.path == path) {
                found = request;
                any = true;
            }
        }
        return any ? &found : nullptr;
    }
    // Keeps the stamps' order, and the tests compare the whole list, so a stamp too many fails
    // them as well as a missing one.
    std::vector<std::string> stampNames() {
        std::vector<std::string> names;
        for (const auto& stamp : uikittest::stamps())
            names.push_back(stamp.name);
        return names;
    }
};

TEST_F(LikeManagerTest, ParametersOfPostAndCommentLikesAndUnlikes) {
    service.route("POST", "/service/likes/add/v1",
                  CannedResponse::json({{"status", 1}, {"likes", {{"result", 1}, {"count", 3}}}}));
    service.route("DELETE", "/service/likes/delete/v1",
                  CannedResponse::json({{"status", 1}, {"likes", {{"result", 0}, {"count", 2}}}}));
    auto liked = like(true);
    EXPECT_TRUE(liked.liked);
    EXPECT_EQ(liked.count, 3);
    auto* request = last("/service/likes/add/v1");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->formValue("token"), "token-42");
    EXPECT_EQ(request->formValue("postIdentifier"), "500");
    EXPECT_EQ(request->formValue("commentIdentifier"), "0");

    // A comment like sends 0 for the post, just as the post like above sent 0 for the comment, so
    // one of the two numbers is non-zero.
    like(true, 9001);
    request = last("/service/likes/add/v1");
    EXPECT_EQ(request->formValue("postIdentifier"), "0");
    EXPECT_EQ(request->formValue("commentIdentifier"), "9001");

    auto unliked = like(false);
    EXPECT_FALSE(unliked.liked);
    EXPECT_EQ(unliked.count, 2);
    request = last("/service/likes/delete/v1");
    ASSERT_TRUE(request);
    // The DELETE carries its identifiers in the query, where the POST has them in the form.
    EXPECT_EQ(request->queryValue("postIdentifier"), "500");
    EXPECT_EQ(request->queryValue("commentIdentifier"), "0");
}

TEST_F(LikeManagerTest, AnswersWithoutANumberKeepTheCountAndFailuresPassThrough) {
    service.route(
        "POST", "/service/likes/add/v1",
        CannedResponse::json({{"status", 1}, {"likes", {{"result", 1}, {"count", "x"}}}}));
    // The count "x" is no number, so the count is left empty while result 1 still makes this a
    // like.
    auto outcome = like(true);
    EXPECT_TRUE(outcome.liked);
    EXPECT_FALSE(outcome.count);
    // Without a "likes" object the outcome is not liked, although the status is 1.
    service.route("POST", "/service/likes/add/v1", CannedResponse::json({{"status", 1}}));
    outcome = like(true);
    EXPECT_FALSE(outcome.liked);
    // Status 0 leads to the failure callback, which hands the error on.
    service.route("POST", "/service/likes/add/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.010"}}}}));
    outcome = like(true);
    EXPECT_TRUE(outcome.error);
}

TEST_F(LikeManagerTest, FirstLikeGrantsTheIncentiveLaterOnesCount) {
    service.route("POST", "/service/likes/add/v1",
                  CannedResponse::json({{"status", 1}, {"likes", {{"result", 1}, {"count", 1}}}}));
    // Action 1 has to be open still, or the like below would take the path of the later ones.
    ASSERT_FALSE(IncentiveDataManager::sharedManager().checkCompleteAction(1));
    kits::KitRecorder::shared().clear();
    like(true);
    // like() returns as soon as its own callback has run; the incentive request and its stamp may
    // come after that, so each is waited for.
    ASSERT_TRUE(runUntil([&] { return last("/service/incentive/add/v1") != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return !stampNames().empty(); }));
    EXPECT_EQ(stampNames(), std::vector<std::string>{uikittest::eventName("4510")});
    EXPECT_EQ(last("/service/incentive/add/v1")->formValue("incentiveIdentifier"), "1");

    kits::KitRecorder::shared().clear();
    // The service answers as before, but the action is complete now, so the one stamp is the plain
    // like event. Its target is the post's writer, 77, and its user the signed-in member, 42.
    like(true);
    EXPECT_EQ(stampNames(), std::vector<std::string>{uikittest::eventName("100260")});
    auto attributes = uikittest::stamps()[0].attributes;
    EXPECT_EQ(attributes["target_id"], 77);
    EXPECT_EQ(attributes["user_id"], 42);

    // An unlike does no bookkeeping.
    service.route("DELETE", "/service/likes/delete/v1",
                  CannedResponse::json({{"status", 1}, {"likes", {{"result", 0}, {"count", 0}}}}));
    kits::KitRecorder::shared().clear();
    like(false);
    EXPECT_TRUE(stampNames().empty());
}

TEST_F(LikeManagerTest, UserListsAndReports) {
    // The path ends in token, post and comment, with 0 for no comment. The bare 5 among the
    // entries is no user and is skipped, so three entries give two users and users[1] is number 2.
    service.route("GET", "/service/likes/get/v1/token-42/500/0",
                  CannedResponse::json(
                      {{"status", 1},
                       {"likes", Json::array({{{"identifier", 1}}, 5, {{"identifier", 2}}})}}));
    std::vector<std::shared_ptr<User>> users;
    bool done = false;
    LikeManager::getListWithPostIdentifier(
        LRVAccountManager::currentSession(), 500, 0,
        [&](auto list) { users = std::move(list), done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1]->identifier(), 2);

    // A "comments" value that is no list still counts as success and gives an empty list. `users`
    // holds two entries from the call before, so its emptiness shows that the callback replaced
    // them.
    service.route("GET", "/service/comments/getPhotoComments/v1/token-42/500/0",
                  CannedResponse::json({{"status", 1}, {"comments", "no list"}}));
    done = false;
    LikeManager::getCommentListWithIdentifier(
        LRVAccountManager::currentSession(), 500, 0,
        [&](auto list) { users = std::move(list), done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(users.empty());

    service.route("POST", "/service/report/comment/v1", CannedResponse::json({{"status", 1}}));
    done = false;
    // Unlike a like, the report of a comment names both the post and the comment.
    ReportManager::sendCommentReportWithPostIdentifier(
        LRVAccountManager::currentSession(), 500, 9001, [&] { done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done; }));
    auto* report = last("/service/report/comment/v1");
    EXPECT_EQ(report->formValue("postIdentifier"), "500");
    EXPECT_EQ(report->formValue("commentIdentifier"), "9001");
    EXPECT_EQ(report->formValue("token"), "token-42");
}

}  // namespace
