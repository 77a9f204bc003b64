#include <gtest/gtest.h>

#include "app/service/Comment.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/shell/PostThreadAdapters.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/timeline/CommentPostDataManager.h"
#include "app/timeline/CommentsDataManager.h"
#include "app/uikit/UikitTestSupport.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class CommentRequestsTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<Post> post;

    // The base set-up runs first, and the endpoints are redirected before a test sends anything.
    // The incentive route is set here because a first comment also completes an incentive action.
    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        // Both numbers come back later: 500 as postIdentifier in the comment form, 77 as target_id
        // in a later comment's stamp.
        post = Post::initWithDictionary({{"identifier", 500}, {"user", {{"identifier", 77}}}});
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    }
    // Either callback ends the wait, so a failed request returns nullopt just as a missing list
    // does. An empty page is an engaged optional holding no comments. The lambdas capture locals
    // by reference, which holds as long as the callback comes before the wait gives up.
    std::optional<CommentsDataManager::Comments> load(std::int64_t last) {
        std::optional<CommentsDataManager::Comments> page;
        bool done = false;
        CommentsDataManager::loadCommentsWithIdentifier(
            LRVAccountManager::currentSession(), 500, last,
            [&](std::optional<CommentsDataManager::Comments> comments) {
                page = std::move(comments);
                done = true;
            },
            [&](const foundation::Error&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return page;
    }
    // Returns what the completion handed over, so nullopt means an answer without an identifier.
    // The stamp may come after the completion, so a caller expecting one should wait for it
    // separately.
    std::optional<std::int64_t> send(const std::string& text) {
        std::optional<std::int64_t> identifier;
        bool done = false;
        CommentPostDataManager::sendComment(
            TimelinePortAdapters::requester(), PostThreadAdapters::commentCounting(), text,
            R"({"mentionUsers":[]})", post, [&](auto id, const auto&) {
                identifier = id;
                done = true;
            });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return identifier;
    }
    std::vector<std::string> stampNames() {
        std::vector<std::string> names;
        for (const auto& stamp : uikittest::stamps())
            names.push_back(stamp.name);
        return names;
    }
};

TEST_F(CommentRequestsTest, PagesForMembersAndDeviceOnlyUsers) {
    // No member is signed in yet, so the path is the v2r one and carries no token. Once member 42
    // exists, the same load uses v2 with token-42 in the path.
    service.route("GET", "/service/comments/get/v2r/500/0",
                  CannedResponse::json({{"status", "1"}, {"comments", Json::array()}}));
    auto page = load(0);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->empty()) << "empty, not missing";

    accounttest::becomeMember(42);
    // The string "x" between the two objects is skipped rather than failing the page: three
    // entries give two comments, and index 1 is the one with identifier 29.
    service.route(
        "GET", "/service/comments/get/v2/token-42/500/31",
        CannedResponse::json(
            {{"status", "1"},
             {"comments", Json::array({{{"identifier", 30}}, "x", {{"identifier", 29}}})}}));
    page = load(31);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 2u);
    EXPECT_EQ((*page)[1]->identifier(), 29);

    struct Case {
        Json answer;
        std::optional<std::size_t> size;
    };
    // A missing list gives nullopt, a list of the wrong type gives an empty page, and a status
    // other than 1 gives nullopt even though a valid comment is present.
    const Case cases[] = {
        {{{"status", "1"}}, std::nullopt},
        {{{"status", "1"}, {"comments", "x"}}, 0},
        {{{"status", "2"}, {"comments", Json::array({{{"identifier", 1}}})}}, std::nullopt}};
    for (const auto& c : cases) {
        auto parsed = CommentsDataManager::parseCommentsItems(c.answer);
        EXPECT_EQ(parsed.has_value(), c.size.has_value()) << c.answer.dump();
        if (parsed && c.size) {
            EXPECT_EQ(parsed->size(), *c.size);
        }
    }
}

TEST_F(CommentRequestsTest, FirstCommentUnlocksTheIncentiveLaterOnesAreCounted) {
    accounttest::becomeMember(42);
    service.route("POST", "/service/comments/add/v2",
                  CannedResponse::json({{"status", 1}, {"commentIdentifier", 88}}));
    kits::KitRecorder::shared().clear();
    EXPECT_EQ(send("hello <-{{->id5<-}}->"), 88);
    // The comment need not be the last request, since the incentive call can follow it. The loop
    // replaces this starting value with the latest request to the add path.
    auto request = *service.lastRequest();
    for (const auto& r : service.requests())
        if (r.path == "/service/comments/add/v2")
            request = r;
    EXPECT_EQ(request.formValue("token"), "token-42");
    EXPECT_EQ(request.formValue("postIdentifier"), "500");
    EXPECT_EQ(request.formValue("comment"), "hello <-{{->id5<-}}->");
    EXPECT_EQ(request.formValue("mentionUserIds"), R"({"mentionUsers":[]})");
    ASSERT_TRUE(runUntil([&] { return !stampNames().empty(); }));
    EXPECT_EQ(stampNames(), std::vector<std::string>{uikittest::eventName("4520")});
    EXPECT_EQ(uikittest::stamps()[0].attributes["com_id"], 88);
    EXPECT_TRUE(IncentiveDataManager::sharedManager().checkCompleteAction(9));

    // An answer without an identifier: the stamp of a later comment.
    service.route("POST", "/service/comments/add/v2", CannedResponse::json({{"status", 1}}));
    // Without this the first comment's stamp would still be at index 0 and the comparison below
    // would see two names.
    kits::KitRecorder::shared().clear();
    EXPECT_FALSE(send("again"));
    EXPECT_EQ(stampNames(), std::vector<std::string>{uikittest::eventName("9040")});
    EXPECT_EQ(uikittest::stamps()[0].attributes["target_id"], 77);
}

TEST_F(CommentRequestsTest, AnAnswerForAnEarlierMemberCountsNothingAndDeleteEchoesItsIdentifier) {
    accounttest::becomeMember(42);
    service.route("POST", "/service/comments/add/v2",
                  CannedResponse::json({{"status", 1}, {"commentIdentifier", 88}}));
    kits::KitRecorder::shared().clear();
    std::optional<std::int64_t> identifier;
    bool done = false;
    CommentPostDataManager::sendComment(TimelinePortAdapters::requester(),
                                        PostThreadAdapters::commentCounting(), "x",
                                        R"({"mentionUsers":[]})", post, [&](auto id, const auto&) {
                                            identifier = id;
                                            done = true;
                                        });
    // The member changes while the comment is still under way, so the answer belongs to member 42
    // and arrives under member 43. The sender still gets 88, but neither a stamp nor the incentive
    // may be credited to the new member.
    accounttest::becomeMember(43);
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(identifier, 88);
    // Absence can't be waited for, so time is moved on to let a late stamp show up before the
    // check.
    advance(1);
    EXPECT_TRUE(stampNames().empty());
    EXPECT_FALSE(IncentiveDataManager::sharedManager().checkCompleteAction(9));

    // The answer names comment 1 while 66 is being deleted. The completion must report 66, the
    // identifier passed in, and the one in the answer is ignored.
    service.route("DELETE", "/service/comments/delete/v1",
                  CannedResponse::json({{"status", 1}, {"commentIdentifier", 1}}));
    done = false;
    CommentPostDataManager::deleteCommentWithCommentID(TimelinePortAdapters::requester(), 66,
                                                       std::nullopt, [&](auto id, const auto&) {
                                                           identifier = id;
                                                           done = true;
                                                       });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(identifier, 66);
    EXPECT_EQ(service.lastRequest()->queryValue("commentIdentifier"), "66");
    EXPECT_EQ(service.lastRequest()->queryValue("token"), "token-43");
}

}  // namespace
