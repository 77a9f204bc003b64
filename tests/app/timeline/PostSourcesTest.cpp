/*
 * Checks the paged sources of liked posts, hashtag photos and newest posts through their common
 * protocol, against a fake service with canned pages. A test creates a source, routes answers to
 * paths, asks for a page or a reload, and waits until the sum of successes and failures is high
 * enough. The identifier of the last post held goes into the next path, so a route ending in 971
 * also checks which page was asked for. Other cases cover failures, a reload that overtakes a
 * page, a change of member and the renewal of a token.
 */
#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "app/service/APIManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LRVHashtag.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LRVHashtagAPIManager.h"
#include "app/timeline/LRVLatestPhotosManager.h"
#include "app/timeline/LRVLikePostManager.h"
#include "app/timeline/TimelinePorts.h"
#include "platform/foundation/Config.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using timelinetest::page;
using timelinetest::postsJSON;

class PostSourcesTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    int successes = 0;
    int failures = 0;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
    }
    void next(LRVPostManagerProtocol& source) {
        source.getPostsNextPage([this] { ++successes; },
                                [this](const foundation::Error&) { ++failures; });
    }
    void reload(LRVPostManagerProtocol& source) {
        source.reloadPhotos([this] { ++successes; },
                            [this](const foundation::Error&) { ++failures; });
    }
    // The target is a running total of both counters, so a test that goes on to a new source
    // either raises it or sets the counter back.
    bool settle(int answers) {
        return runUntil([&] { return successes + failures >= answers; });
    }
    // A post without an identifier shows up as -1, so it cannot vanish unnoticed from a
    // comparison.
    static std::vector<std::int64_t> identifiers(LRVPostManagerProtocol& source) {
        std::vector<std::int64_t> found;
        for (const auto& post : source.posts())
            found.push_back(post->identifier().value_or(-1));
        return found;
    }
};

TEST_F(PostSourcesTest, LikedPostsPageByThirty) {
    auto source = LRVLikePostManager::create(TimelinePortAdapters::make().member);
    EXPECT_EQ(source->title(), "Liked photos");
    // The page counts down from 1000 to 971, so the next request must ask after 971. That page has
    // 29 posts, 970 to 942, one short of a full thirty, and this ends the paging with 30 + 29 = 59
    // posts.
    service.route("GET", "/service/likes/getLikePosts/v2/token-7/0",
                  CannedResponse::json(page("likePosts", postsJSON(30, 1000))));
    service.route("GET", "/service/likes/getLikePosts/v2/token-7/971",
                  CannedResponse::json(page("likePosts", postsJSON(29, 970))));
    next(*source);
    // The loop has not run since the call, so the request is still out.
    EXPECT_TRUE(source->isLoading());
    ASSERT_TRUE(settle(1));
    EXPECT_FALSE(source->isLoading());
    EXPECT_EQ(source->posts().size(), 30u);
    EXPECT_FALSE(source->isLastPage());
    next(*source);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(source->posts().size(), 59u);
    EXPECT_TRUE(source->isLastPage());
    EXPECT_EQ(source->posts().back()->identifier(), 942);
}

TEST_F(PostSourcesTest, AnswersOfTheWrongShapeGiveEmptyPages) {
    for (const Json& value : {Json(nullptr), Json("text"), Json::object(), Json(3)}) {
        // A new source for each value keeps the last-page mark of the previous pass from stopping
        // this one.
        auto source = LRVLikePostManager::create(TimelinePortAdapters::make().member);
        service.route("GET", "/service/likes/*",
                      CannedResponse::json({{"status", 1}, {"likePosts", value}}));
        // settle() counts totals: without this, the second pass would return at once on the
        // success of the first.
        successes = 0;
        next(*source);
        ASSERT_TRUE(settle(1));
        EXPECT_TRUE(source->posts().empty()) << value.dump();
        EXPECT_TRUE(source->isLastPage()) << "an empty page ends the liked posts";
    }
    // Entries that give no post are skipped.
    auto source = LRVLikePostManager::create(TimelinePortAdapters::make().member);
    // Only the first of the four entries is a post. The text, the null and the bare number are
    // passed over without failing the page.
    service.route("GET", "/service/likes/*",
                  CannedResponse::json(page(
                      "likePosts", Json::array({timelinetest::postJSON(5), "x", nullptr, 7}))));
    successes = 0;
    next(*source);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(identifiers(*source), (std::vector<std::int64_t>{5}));
}

TEST_F(PostSourcesTest, AFailureKeepsTheListAndAllowsRetrying) {
    auto source = LRVLikePostManager::create(TimelinePortAdapters::make().member);
    service.route("GET", "/service/likes/*",
                  CannedResponse::json(page("likePosts", postsJSON(30))));
    next(*source);
    ASSERT_TRUE(settle(1));
    // Takes the place of the answer routed before. The pattern covers the next page whatever
    // identifier it asks after.
    service.route("GET", "/service/likes/*", CannedResponse::text("down", "text/plain", 503));
    next(*source);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(failures, 1);
    // A loading mark left on, or a last-page mark set by the failure, would keep the user from
    // trying the same page again.
    EXPECT_FALSE(source->isLoading());
    EXPECT_FALSE(source->isLastPage());
    EXPECT_EQ(source->posts().size(), 30u);
}

TEST_F(PostSourcesTest, AReloadSupersedesPagesInFlight) {
    auto source = LRVLikePostManager::create(TimelinePortAdapters::make().member);
    service.route("GET", "/service/likes/getLikePosts/v2/token-7/0",
                  CannedResponse::json(page("likePosts", postsJSON(30, 1000))));
    next(*source);
    ASSERT_TRUE(settle(1));
    // The next page answers late; a reload starts meanwhile.
    service.route("GET", "/service/likes/getLikePosts/v2/token-7/971", [](const auto&) {
        CannedResponse late = CannedResponse::json(page("likePosts", postsJSON(5, 970)));
        // The old page comes after 0.2 seconds and the reload after 0.4, so the old answer arrives
        // while the reload is still out. If it were accepted, its posts from 970 down would land
        // in the emptied list.
        late.delaySeconds = 0.2;
        return late;
    });
    next(*source);
    // The old page must really be on its way before the reload starts, or there would be nothing
    // to supersede.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 2; }));
    // The reload is answered after the superseded page.
    service.route("GET", "/service/likes/getLikePosts/v2/token-7/0", [](const auto&) {
        CannedResponse later = CannedResponse::json(page("likePosts", postsJSON(2, 500)));
        later.delaySeconds = 0.4;
        return later;
    });
    reload(*source);
    EXPECT_TRUE(source->posts().empty()) << "a reload empties the list at once";
    // The first page gave one success, so the second can only be the reload's if the old page
    // stays silent.
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(identifiers(*source), (std::vector<std::int64_t>{500, 499}));
    EXPECT_EQ(successes, 2) << "the superseded page calls nothing";
    EXPECT_FALSE(source->isLoading());
}

TEST_F(PostSourcesTest, HashtagPagesRecordViewsOnlyForFurtherPages) {
    auto source = LRVHashTagManager::initWithHashTag("#猫");
    EXPECT_EQ(source->title(), "#猫");
    // Two full pages and one with a single post: the paths ask after 0, 971 and 941, and 30 + 30 +
    // 1 makes the 61 posts checked below.
    service.route("GET", "/service/hashtags/getPhotosByHashtag/v1/0/#猫",
                  CannedResponse::json(page("photos", postsJSON(30, 1000))));
    service.route("GET", "/service/hashtags/getPhotosByHashtag/v1/971/#猫",
                  CannedResponse::json(page("photos", postsJSON(30, 970))));
    service.route("GET", "/service/hashtags/getPhotosByHashtag/v1/941/#猫",
                  CannedResponse::json(page("photos", postsJSON(1, 940))));
    next(*source);
    ASSERT_TRUE(settle(1));
    EXPECT_FALSE(LRVHashtag::objectForPrimaryKey("#猫")) << "the first page records nothing";
    EXPECT_FALSE(source->isLastPage());
    next(*source);
    // Read before the loop runs again: the view is recorded when the further page is asked for,
    // not when it is answered.
    EXPECT_EQ(LRVHashtag::objectForPrimaryKey("#猫")->hashtagType, LRVHashtag::kTypeViewed);
    ASSERT_TRUE(settle(2));
    next(*source);
    ASSERT_TRUE(settle(3));
    EXPECT_EQ(LRVHashtag::objectForPrimaryKey("#猫")->count, 3);
    EXPECT_TRUE(source->isLastPage());
    EXPECT_EQ(source->posts().size(), 61u);
    // The hashtag goes escaped once ("#" too) and the path carries no member token.
    EXPECT_EQ(service.requests()[0].path, "/service/hashtags/getPhotosByHashtag/v1/0/#猫");
    // "#" becomes %23 and the character its three UTF-8 bytes. Escaping twice would turn %23 into
    // %2523.
    const std::string url = APIManager::URLForPath(LRVHashtagAPIManager::pathForHashTag("#猫", 0));
    EXPECT_EQ(url.substr(url.find("/hashtags/")), "/hashtags/getPhotosByHashtag/v1/0/%23%E7%8C%AB");
}

TEST_F(PostSourcesTest, NewestPostsOfAnotherMemberAreDroppedAndAnEmptyPageEndsThePaging) {
    auto source = LRVLatestPhotosManager::init(TimelinePortAdapters::make().member);
    EXPECT_EQ(source->title(), "#NewPhotos");
    service.route("GET", "/service/trends/getNewPosts/v2/token-7/0", [](const auto&) {
        CannedResponse late = CannedResponse::json(page("newPosts", postsJSON(3)));
        late.delaySeconds = 0.1;
        return late;
    });
    next(*source);
    // The first request must leave with member 7's token before member 8 takes over.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    accounttest::becomeMember(8);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(successes, 1) << "the handler runs for another member too";
    EXPECT_TRUE(source->posts().empty());
    // The dropped answer must not count as an empty page, since that would end the paging for the
    // new member.
    EXPECT_FALSE(source->isLastPage());

    // Three posts, 50 to 48, do not end this source although the page is short. Only the empty
    // answer after 48 does, unlike the liked posts, where fewer than thirty are enough.
    service.route("GET", "/service/trends/getNewPosts/v2/token-8/0",
                  CannedResponse::json(page("newPosts", postsJSON(3, 50))));
    service.route("GET", "/service/trends/getNewPosts/v2/token-8/48",
                  CannedResponse::json(page("newPosts", Json::array())));
    reload(*source);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(identifiers(*source), (std::vector<std::int64_t>{50, 49, 48}));
    EXPECT_FALSE(source->isLastPage());
    next(*source);
    ASSERT_TRUE(settle(3));
    EXPECT_TRUE(source->isLastPage()) << "nothing new: the paging ends until the next reload";
    EXPECT_EQ(source->posts().size(), 3u);
}

TEST_F(PostSourcesTest, ATokenErrorRenewsTheTokenAndTheLikedPageIsAskedAgain) {
    auto source = LRVLikePostManager::create(TimelinePortAdapters::make().member);
    // The page is first refused with a token error. The renewal hands out "renewed", and the same
    // page is then asked for with that token in the path. The caller notices none of this and gets
    // a single success.
    service.route("GET", "/service/likes/getLikePosts/v2/token-7/0",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.032"}}}}));
    service.route("POST", "/service/apptoken/renew/v1",
                  CannedResponse::json({{"status", 1}, {"newAppToken", "renewed"}}));
    service.route("POST", "/service/apptoken/complete/v1", CannedResponse::json({{"status", 1}}));
    service.route("GET", "/service/likes/getLikePosts/v2/renewed/0",
                  CannedResponse::json(page("likePosts", postsJSON(3))));
    next(*source);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(source->posts().size(), 3u);
}

TEST_F(PostSourcesTest, AnUnreachableServiceFailsThePage) {
    // Replaces the address that SetUp put in place, and must come before the page is asked for.
    foundation::Config::shared().set("service.baseURL", service.silentURL());
    auto source = LRVHashTagManager::initWithHashTag("#x");
    next(*source);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(source->isLoading());
    EXPECT_TRUE(source->posts().empty());
}

TEST_F(PostSourcesTest, DeviceOnlyUsersReadTheNewestPostsWithoutToken) {
    // With the account lowered first, the path is the v2r one, where the last identifier follows
    // directly and no token stands between.
    LRVAccountManager::setLevelToROMForced();
    auto source = LRVLatestPhotosManager::init(TimelinePortAdapters::make().member);
    service.route("GET", "/service/trends/getNewPosts/v2r/0",
                  CannedResponse::json(page("newPosts", postsJSON(2))));
    next(*source);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(source->posts().size(), 2u);
}

}  // namespace
