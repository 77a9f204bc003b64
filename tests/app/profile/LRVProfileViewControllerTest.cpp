/*
 * Runs the profile screen inside a tab and navigation window against scripted replies, from first
 * load to following, blocking and returning from other screens. A test routes the account and feed
 * replies with `serveProfile`, calls `open`, and waits for the requests and then for `settled`
 * before it looks at the header and the table. Changing a route in mid-test stands for a change on
 * the service, which the screen can show only by asking again. Many checks therefore compare
 * request counts taken before and after a step.
 */
#include "app/profile/LRVProfileViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"

#include "ProfileTestSupport.h"
#include "app/profile/LRVFollowButton.h"
#include "app/profile/LRVPostViewCell.h"
#include "app/profile/LRVProfileTimelineLegacyDataSource.h"
#include "app/profile/LRVProfileView.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/profile/UsersViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/MoreLoadCell.h"
#include "app/timeline/PublicViewController.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineScenes.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace {

using testsupport::CannedResponse;
using namespace profiletest;

class LRVProfileViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    // Made by `open` and not by SetUp, so that each test can route its replies before the screen
    // asks for anything.
    std::shared_ptr<LRVProfileViewController> screen;

    void SetUp() override {
        ScreenFixture::SetUp();
        // The post and liked-posts scenes the profile opens belong to the timeline.
        TimelineScenes::registerScenes(TimelinePortAdapters::make());
        ProfileScenes::registerScenes(ProfilePortAdapters::make());
        service.useForAllEndpoints();
        timelinetest::servePhotos(service);
        accounttest::becomeMember(7);
    }
    // Serves user 42 only. Calling it again replaces both replies, so a test can change what the
    // next reload finds.
    void serveProfile(const Json& user, const Json& posts) {
        service.route("GET", "/service/accounts/get/v3/token-7/42",
                      CannedResponse::json({{"status", 1}, {"account", user}}));
        service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/0",
                      CannedResponse::json(feedPage(posts)));
    }
    std::size_t requestsTo(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
    void open(std::int64_t identifier = 42) {
        screen = LRVProfileViewController::defaultViewController();
        ASSERT_NE(screen, nullptr);
        // The user handed over has an identifier and nothing else, so a name seen later must have
        // come from the service.
        screen->prepareWithUser(User::initWithDictionary({{"identifier", identifier}}));
        showInTabs(screen);
    }
    // Every request the screen has set going answered and handled. The data manager's loading
    // flags alone clear too early: a first load asks for the posts twice (the tab chosen, then
    // the load's end), and the first answer clears the flag while the second is on its way.
    bool settled() {
        // The order matters: the flag is looked at only after the pending requests have run out,
        // since it can clear between two of them.
        return runUntilQuiet() &&
               runUntil([&] { return !LRVUsersProfileDataManager::sharedManager().isLoading(); });
    }
    ui::TableView& table() { return *screen->tableView(); }
    std::shared_ptr<LRVProfileView> header() {
        // Null if the screen's header is of another type; the tests use the result without
        // checking it.
        return std::dynamic_pointer_cast<LRVProfileView>(screen->profileView());
    }
};

TEST_F(LRVProfileViewControllerTest, AnOrdinaryProfileShowsItsUserAndPosts) {
    Json user = userJSON(42, "Ann Example");
    user["lirvaneId"] = "ann";
    user["description"] = "Photos of the sea #ocean";
    serveProfile(user, postsJSON(3, 500));
    open();
    // Seeing a request first makes sure that loading has begun, as a screen that has not asked for
    // anything is quiet too.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/timelines/") >= 1; }));
    ASSERT_TRUE(settled());
    advance(1);
    EXPECT_EQ(screen->profileType(), 0u);
    EXPECT_EQ(screen->title(), "Profile");
    EXPECT_EQ(screen->user()->displayName(), "Ann Example");
    EXPECT_EQ(header()->nameLabel()->text(), "Ann Example");
    EXPECT_EQ(header()->lirvaneIdLabel()->text(), "@ann");
    // The 12 is not set in this test; it is what `userJSON` gives.
    EXPECT_EQ(header()->photoLabel()->text(), "12");
    EXPECT_TRUE(header()->photoButton()->isEnabled());
    EXPECT_FALSE(header()->likePhotoButton()->isEnabled()) << "only on the member's own profile";
    EXPECT_FALSE(header()->userFollowButton()->isHidden());
    EXPECT_TRUE(header()->settingButton()->isHidden());
    // Three posts and the load-more row; the legacy source is the table's data source.
    EXPECT_EQ(rows(table()), std::vector<long>{4});
    EXPECT_TRUE(
        std::dynamic_pointer_cast<LRVProfileTimelineLegacyDataSource>(screen->dataSource()));
    EXPECT_EQ(table().delegate(), std::static_pointer_cast<ui::TableViewDelegate>(screen));
    // The header's height follows the description (one line here).
    EXPECT_GT(header()->frame().height(), 205);
    // A first load reloads twice: once selecting tab 0, once at the end of loading.
    EXPECT_EQ(requestsTo("/service/timelines/"), 2u);
}

// The menu's dots stand on the pink bar: they are drawn white, not the grey of the cards.
TEST_F(LRVProfileViewControllerTest, TheMenuDotsShowOnTheBar) {
    serveProfile(userJSON(42, "Ann Example"), postsJSON(1, 500));
    open();
    ASSERT_TRUE(settled());
    auto menu = std::dynamic_pointer_cast<ui::Button>(
        screen->navigationItem()->rightBarButtonItem()->customView());
    ASSERT_TRUE(menu);
    const graphics::Image dots = menu->imageForState(ui::ControlStateNormal);
    ASSERT_FALSE(dots.empty());
    int inked = 0;
    // Each pixel takes four entries, with the opacity in the fourth, so the loop steps from pixel
    // to pixel.
    for (std::size_t i = 0; i < dots.pixels().size(); i += 4) {
        // Faint pixels, such as the soft edges of a dot, are left out, because their colour says
        // little about the dot itself.
        if (dots.data()[i + 3] < 200)
            continue;
        ++inked;
        EXPECT_GE(dots.data()[i], 250) << "a light dot on the bar";
    }
    // Without this an image with no solid pixel would pass, since the loop would have checked
    // nothing.
    EXPECT_GT(inked, 0);
}

TEST_F(LRVProfileViewControllerTest, EitherFailingLoadShowsTheFirstErrorAndKeepsTheRows) {
    serveProfile(userJSON(42, "Ann"), postsJSON(2, 500));
    open();
    // A first load asks for the posts twice. Waiting for both keeps a late good reply from
    // arriving after the route is made to fail.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/timelines/") >= 2; }));
    ASSERT_TRUE(settled());
    advance(1);
    ASSERT_EQ(rows(table()), std::vector<long>{3}) << "the posts, before they fail";
    // Only the timelines fail from here; the account route of `serveProfile` still answers, so
    // this is the case of one load failing beside one that works.
    service.route("GET", "/service/timelines/*",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    screen->reloadUserProfileAndDataSource();
    ASSERT_TRUE(settled());
    advance(0.1);
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    // The same two posts and load-more row as before: a failed reload must not empty the table.
    EXPECT_EQ(rows(table()), std::vector<long>{3});
    EXPECT_EQ(screen->user()->displayName(), "Ann");
}

TEST_F(LRVProfileViewControllerTest, FollowAndBlockThroughTheScreen) {
    // The last argument makes Ann followed from the start, which the button's state confirms
    // below.
    Json user = userJSON(42, "Ann", true);
    serveProfile(user, postsJSON(1, 500));
    open();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/timelines/") >= 2; }));
    ASSERT_TRUE(settled());
    advance(1);
    ASSERT_TRUE(header()->userFollowButton()->on());
    std::vector<bool> heard;
    screen->setDidFollowHandler([&](bool follow) { heard.push_back(follow); });

    // Unfollowing through the header tells the opener the answered state.
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 0}, {"count", 4}}}}));
    // The tap goes through the window at the button's centre, so it also fails if another view
    // covers the button.
    window->tap(centreOf(*header()->userFollowButton()));
    ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_FALSE(header()->userFollowButton()->on());

    // Blocking asks first, then the user is blocked and no longer followed.
    Json blocked = user;
    // Both flags change in the reply, because the screen is expected to take the follow state from
    // it as well as the block.
    blocked["block"] = 1;
    blocked["follow"] = 0;
    service.route("POST", "/service/blocks/add/v1",
                  CannedResponse::json({{"status", 1}, {"user", blocked}}));
    // The service ends the follows of a block; the profile asked for again says so.
    service.route("GET", "/service/accounts/get/v3/token-7/42",
                  CannedResponse::json({{"status", 1}, {"account", blocked}}));
    // Taken before the block, so that the wait further down can tell a new profile request from
    // those of the first load.
    const auto profilesBefore = requestsTo("/service/accounts/get/");
    ASSERT_TRUE(tapOn("Profile menu"));
    advance(1);
    ASSERT_TRUE(tapOn("Block"));
    advance(1);
    EXPECT_EQ(requestsTo("/service/blocks/"), 0u) << "nothing before the confirmation";
    ASSERT_TRUE(tapOn("Yes"));
    advance(1);
    // An unset flag counts as not blocked here, so the wait ends only on an explicit true.
    ASSERT_TRUE(runUntil([&] { return screen->user()->block().value_or(false); }));
    // The default is turned round: an unset follow reads as true and fails, so the screen must
    // hold an explicit false.
    EXPECT_FALSE(screen->user()->follow().value_or(true));
    // The header shows it at once, and the counts come from the service again.
    EXPECT_FALSE(header()->userFollowButton()->on());
    // `settled` is tried only once the new request has been seen; before that, quiet would mean
    // only that the reload had not begun.
    ASSERT_TRUE(runUntil(
        [&] { return requestsTo("/service/accounts/get/") > profilesBefore && settled(); }));
    EXPECT_FALSE(header()->userFollowButton()->on());
    advance(3);

    // Unblocking needs no confirmation and takes the answered state.
    Json unblocked = blocked;
    unblocked["block"] = 0;
    service.route("DELETE", "/service/blocks/delete/v1",
                  CannedResponse::json({{"status", 1}, {"user", unblocked}}));
    ASSERT_TRUE(tapOn("Profile menu"));
    advance(1);
    ASSERT_TRUE(tapOn("Unblock"));
    // An unset flag reads as still blocked, so only an explicit false from the reply ends the
    // wait.
    ASSERT_TRUE(runUntil([&] { return !screen->user()->block().value_or(true); }));
}

TEST_F(LRVProfileViewControllerTest, FollowsAndBlocksMadeElsewhereShowOnProfilesOutOfSight) {
    // Ann's profile, and the member's own, each covered by another screen while the member
    // follows or blocks Ann elsewhere.
    struct Case {
        const char* name;
        std::int64_t shown;
        // Chooses the action and also Ann's state before it: she starts followed when she is to be
        // blocked, and not followed when she is to be followed. The button thus has to change in
        // both cases.
        bool block;
        // What the header shows at once, and after the screen appears again.
        std::string buttonAtOnce, followersAtOnce, followsOnReturn;
    };
    // Following Ann gives "Following" and the 9 followers of the reply; blocking her gives
    // "Follow" and 2. The member's own profile has no button to check, hence the empty text, and
    // keeps its 5 followers. On return it shows 4 follows, the count served after the action,
    // while Ann's stays at 3.
    const Case cases[] = {
        {"Ann followed elsewhere", 42, false, "Following", "9", "3"},
        {"Ann blocked elsewhere", 42, true, "Follow", "2", "3"},
        {"the member's own profile", 7, false, "", "5", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveProfile(userJSON(42, "Ann", c.block), postsJSON(1, 500));
        service.route("GET", "/service/accounts/get/v3/token-7/7",
                      CannedResponse::json({{"status", 1}, {"account", userJSON(7, "Me")}}));
        service.route("GET", "/service/timelines/getUserFeed/v2/token-7/7/0",
                      CannedResponse::json(feedPage(postsJSON(0))));
        open(c.shown);
        // The prepared user has no name, so a name means that the account reply has been taken in.
        ASSERT_TRUE(runUntil([&] { return screen->user()->displayName().has_value(); }));
        ASSERT_TRUE(settled());
        advance(1);
        // An empty controller on top puts the profile out of sight without asking the service for
        // anything.
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        advance(1);

        // The service's answers from now on.
        Json me = userJSON(7, "Me");
        me["followsCount"] = 4;
        service.route("GET", "/service/accounts/get/v3/token-7/7",
                      CannedResponse::json({{"status", 1}, {"account", me}}));
        // The follow state is the opposite of the one served at first, as the action has changed
        // it by the time the profile is asked for again.
        Json ann = userJSON(42, "Ann", !c.block);
        ann["followerCount"] = c.block ? 2 : 9;
        service.route("GET", "/service/accounts/get/v3/token-7/42",
                      CannedResponse::json({{"status", 1}, {"account", ann}}));
        bool answered = false;
        if (c.block) {
            Json blocked = ann;
            blocked["block"] = 1;
            service.route("POST", "/service/blocks/add/v1",
                          CannedResponse::json({{"status", 1}, {"user", blocked}}));
            // The call goes through newly made ports and not through the screen, so the screen
            // must hear of the change by itself.
            ProfilePortAdapters::make().blocks->add(
                42, [&](bool, std::int64_t) { answered = true; },
                [&](const foundation::Error&) { answered = true; });
        } else {
            service.route(
                "POST", "/service/follows/follow/v2",
                CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 9}}}}));
            // The same holds for the follow: it is sent with its own copy of Ann, so the user held
            // by the screen is not the one passed in.
            UserFollowManager::sendFollow(
                LRVAccountManager::currentSession(), true, *User::initWithDictionary(ann),
                [&](bool, std::int64_t) { answered = true; },
                [&](const foundation::Error&) { answered = true; });
        }
        // Both handlers set the flag, so a failure ends the wait too and shows in the expectations
        // below. The flag is captured by reference and must be set before this pass of the loop
        // ends.
        ASSERT_TRUE(runUntil([&] { return answered; }));
        if (!c.buttonAtOnce.empty()) {
            EXPECT_EQ(header()->userFollowButton()->titleForState(ui::ControlStateNormal),
                      std::optional<std::string>(c.buttonAtOnce));
        }
        EXPECT_EQ(header()->followerLabel()->text(), std::optional<std::string>(c.followersAtOnce));
        // Type 1 marks a reload due at the next appearance; while the profile is covered it only
        // waits.
        EXPECT_EQ(screen->willAppearActionType(), 1u);

        // Back in sight, the user and the posts are asked for again.
        const auto profilesBefore = requestsTo("/service/accounts/get/");
        navigation->popViewControllerAnimated(false);
        ASSERT_TRUE(runUntil(
            [&] { return requestsTo("/service/accounts/get/") > profilesBefore && settled(); }));
        advance(1);
        EXPECT_EQ(header()->followLabel()->text(), std::optional<std::string>(c.followsOnReturn));
        // Each case needs a fresh screen, so the old one is taken off the stack and let go before
        // the next `open`.
        navigation->popToRootViewControllerAnimated(false);
        advance(1);
        screen.reset();
    }
}

TEST_F(LRVProfileViewControllerTest, AFollowInSightBringsThePostsAndCountsTheServiceNowHas) {
    // Ann had blocked the member: the service showed the member none of her posts.
    serveProfile(userJSON(42, "Ann"), postsJSON(0));
    open();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/timelines/") >= 2; }));
    ASSERT_TRUE(settled());
    advance(1);
    EXPECT_EQ(rows(table()), std::vector<long>{1}) << "the load-more row alone";

    // She has unblocked the member since; the member follows her here, without a pull.
    Json ann = userJSON(42, "Ann", true);
    // The account reply and the follow reply further down both say 8, so the header shows the same
    // number whichever came last.
    ann["followerCount"] = 8;
    Json posts = postsJSON(2, 500);
    posts[0]["viewCount"] = 11;
    // The screen is not told of this; the new posts can appear only if it asks for them again.
    serveProfile(ann, posts);
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 8}}}}));
    window->tap(centreOf(*header()->userFollowButton()));
    // Two posts and the load-more row. The follow reply carries only a result and a count, so the
    // rows prove that the feed was asked for again.
    ASSERT_TRUE(runUntil([&] { return rows(table()) == std::vector<long>{3}; }));
    ASSERT_TRUE(settled());
    advance(1);
    EXPECT_TRUE(header()->userFollowButton()->on());
    EXPECT_EQ(header()->followerLabel()->text(), std::optional<std::string>("8"));
    // Lays the table out after its reload, so that the first row has a cell to look up.
    table().layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<LRVPostViewCell>(table().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // The label joins the number and the word without a space, so 11 views read "11Views".
    EXPECT_EQ(cell->viewCountLabel()->text(), std::optional<std::string>("11Views"));
}

TEST_F(LRVProfileViewControllerTest, TheFollowerCountOpensTheListAndReloadsOnReturn) {
    serveProfile(userJSON(42, "Ann"), postsJSON(1, 500));
    open();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/timelines/") >= 2; }));
    ASSERT_TRUE(settled());
    advance(1);
    // An empty list is enough, since the test looks only at which list was opened and for whom.
    service.route("GET", "/service/follows/*",
                  CannedResponse::json({{"status", 1}, {"users", Json::array()}}));
    window->tap(centreOf(*header()->followerButton()));
    // The cast gives null while another screen is on top, so the wait lasts until the list has
    // been pushed.
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<UsersViewController>(navigation->topViewController()) !=
               nullptr;
    }));
    auto list = std::dynamic_pointer_cast<UsersViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->type(), UsersViewController::kTypeFollowers);
    EXPECT_EQ(list->identifier(), 42);
    EXPECT_EQ(list->previousControllerType(), PreviousControllerType::UserProfile);
    // Opening the list marks the profile for a reload on return, as a follow made elsewhere does.
    EXPECT_EQ(screen->willAppearActionType(), 1u);
    const auto before = requestsTo("/service/accounts/get/");
    navigation->popViewControllerAnimated(false);
    advance(1);
    // Appearing again uses up the mark, so a later appearance does not reload because of this one.
    EXPECT_EQ(screen->willAppearActionType(), 0u);
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/accounts/get/") >= before + 1; }));
    ASSERT_TRUE(settled());
    // The wait above ends at one request or more; after settling, the exact count shows that the
    // return reloaded the account once and not twice.
    EXPECT_EQ(requestsTo("/service/accounts/get/"), before + 1);
}

TEST_F(LRVProfileViewControllerTest, TheOrdinaryProfileMatchesItsReference) {
    Json user = userJSON(42, "Ann Example");
    user["lirvaneId"] = "ann";
    user["description"] = "Sea and harbour pictures from the north coast #ocean";
    Json posts = Json::array();
    for (int i = 0; i < 2; ++i) {
        Json post = postJSON(500 - i);
        post["photos"] = Json::array({service.url("/img/" + std::to_string(i) + ".png"),
                                      service.url("/img/" + std::to_string(i) + ".png")});
        // Fixed counts keep the text in the picture the same on each run.
        post["likeCount"] = 3;
        post["viewCount"] = 20;
        posts.push_back(post);
    }
    serveProfile(user, posts);
    open();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/timelines/") >= 2; }));
    ASSERT_TRUE(settled());
    table().layoutIfNeeded();
    // The cell is looked up afresh on each try, because a reload may put another one in its place.
    // Capturing before the photo has arrived would picture an empty cell.
    ASSERT_TRUE(runUntil([&] {
        auto cell =
            std::dynamic_pointer_cast<LRVPostViewCell>(table().cellForRowAtIndexPath({0, 0}));
        return cell && !cell->photoImageView()->image().empty();
    }));
    advance(1);
    // Frames still waiting for layout are settled last, directly before the capture.
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "profile/ordinary_profile.png"));
}

}  // namespace
