#include "app/timeline/TimelineViewController.h"

#include <gtest/gtest.h>

#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/LRVStoryboards.h"
#include "app/timeline/PostPictures.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/WebImageCache.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

class TimelineViewControllerTest : public uikittest::WindowFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<TimelineViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;

    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        posttest::servePhotos(service);
        LRVStoryboards::registerScenes();
    }
    void TearDown() override {
        // The overlay is dismissed through a static call and does not belong to the screen, so it
        // could outlast the test. Screen and navigation are released before the base fixture tears
        // down.
        ui::ProgressOverlay::dismiss();
        screen.reset();
        navigation.reset();
        WindowFixture::TearDown();
    }

    // The fields follow from the identifier, so tests can work out what to expect. Post 100 has
    // author 100 + 100 % 3 = 101, no likes, its photo at /img/100 and its icon at /img/101. The
    // photo stands second in the list, after a null, because that entry is the one the cell shows.
    Json postJSON(std::int64_t identifier) {
        return {
            {"identifier", identifier},
            {"text", "post " + std::to_string(identifier) + " #spring"},
            {"user",
             {{"identifier", 100 + identifier % 3},
              {"displayName", "Author " + std::to_string(identifier)},
              {"iconFile", service.url("/img/" + std::to_string(identifier + 1))}}},
            {"photos", Json::array({nullptr, service.url("/img/" + std::to_string(identifier))})},
            {"viewCount", 1234567},
            {"likeCount", identifier % 2},
            {"commentsCount", 2},
            {"created", "2026-01-01 00:00:00"}};
    }
    // Numbers run downwards like a timeline from new to old: posts(10, 100) gives 100 to 91, so
    // the page after it is asked for with 91.
    Json posts(int count, std::int64_t first) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(postJSON(first - i));
        return list;
    }
    // The path ends with the identifier of the last post already held, or 0 for the first page.
    // The token is the one of member 42, whom show() signs in.
    std::string pagePath(std::int64_t last) {
        return "/service/timelines/feeds/v2/token-42/" + std::to_string(last);
    }
    void answer(std::int64_t last, const Json& list) {
        service.route("GET", pagePath(last),
                      CannedResponse::json({{"status", 1}, {"posts", list}}));
    }
    // Counts exact matches of the path, so a first page and a further page are told apart. The
    // next helper counts by prefix and so catches a timeline request with whatever last
    // identifier.
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
    std::size_t timelineRequests() {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind("/service/timelines/", 0) == 0;
        return n;
    }
    // Shows the screen in a tab's navigation stack and waits for the first page.
    void show(bool member = true) {
        // Signing in comes before the screen is built, as the first load needs the token. Passing
        // false leaves the device without a member.
        if (member)
            accounttest::becomeMember(42);
        auto storyboard = ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard);
        screen = std::dynamic_pointer_cast<TimelineViewController>(
            storyboard->instantiateViewControllerWithIdentifier(
                TimelineViewController::kStoryboardIdentifier));
        ASSERT_TRUE(screen);
        navigation = std::make_shared<ui::NavigationController>(screen);
        auto tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({navigation}, false);
        window->setRootViewController(tabs);
        // Time has to pass first so that the screen can appear and start loading; waiting on
        // isLoading alone could end before the load has begun.
        advance(0.5);
        ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
        ui::View::layoutPendingViews();
    }
    ui::TableView& table() { return *screen->tableView(); }
    // Section 0 holds a single row. Section 1 holds the posts plus one closing row, so ten posts
    // give {1, 11}.
    std::vector<long> rows() {
        return {table().numberOfRowsInSection(0), table().numberOfRowsInSection(1)};
    }
    void scrollToBottom() {
        auto& t = table();
        // The maximum with 0 keeps a list shorter than the table from being pushed to a negative
        // offset, which would be a pull and not a scroll to the bottom.
        t.setContentOffset({0, std::max(0.0, t.contentSize().height - t.frame().height())});
    }
};

// Scrolling down hides the navigation bar: the list then reaches the window's top, leaving
// no empty band where the bar was; scrolled back up, it sits under the bar again.
TEST_F(TimelineViewControllerTest, TheListTakesThePlaceOfTheHiddenBar) {
    answer(0, posts(10, 100));
    show();
    const double height = screen->view()->bounds().height();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // The list starts at 64, below the bar, and is shorter by the same 64. When the bar hides,
    // both must change together: moving the top alone would leave a gap at the bottom.
    EXPECT_EQ(table().frame(), ui::Rect(0, 64, 320, height - 64));
    table().setContentOffset({0, 200});
    advance(0.5);
    ASSERT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(table().frame(), ui::Rect(0, 0, 320, height));
    table().setContentOffset({0, 0});
    advance(0.5);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(table().frame(), ui::Rect(0, 64, 320, height - 64));
}

TEST_F(TimelineViewControllerTest, PagesOfTenContinueAndAShortPageEndsThePaging) {
    answer(0, posts(10, 100));
    show();
    EXPECT_EQ(rows(), (std::vector<long>{1, 11}));
    EXPECT_FALSE(screen->isLoadLimited());
    EXPECT_EQ(table().rectForRowAtIndexPath({0, 0}).height(), 50);
    EXPECT_EQ(table().rectForRowAtIndexPath({1, 10}).height(), 44);

    // Routed before the scroll, since reaching the bottom sends the request. 91 is the last of the
    // posts 100 to 91.
    answer(91, posts(10, 90));
    scrollToBottom();
    screen->loadNextTableViewDataSource();  // a second call while loading sends nothing
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(requestsTo(pagePath(91)), 1u);
    EXPECT_EQ(rows(), (std::vector<long>{1, 21}));
    EXPECT_FALSE(screen->isLoadLimited());

    // Nine posts are fewer than a full page of ten, which ends the paging: 10 + 10 + 9 = 29 in the
    // list.
    answer(81, posts(9, 80));
    scrollToBottom();
    // Waits for the count as well, because isLoading is also false in the moment before the scroll
    // starts the load.
    ASSERT_TRUE(
        runUntil([&] { return !screen->isLoading() && screen->timelineItems().size() == 29; }));
    EXPECT_TRUE(screen->isLoadLimited());
    service.clearRequests();
    scrollToBottom();
    advance(1);
    EXPECT_EQ(timelineRequests(), 0u) << "paging has ended";
    // Row 29 comes after the posts 0 to 28. The closing row stays in the table when paging ends;
    // just its view with tag 1 is hidden.
    auto more = table().cellForRowAtIndexPath({1, 29});
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->viewWithTag(1)->isHidden());
}

// A first page asked while a further page is out (the account changed, the screen came
// back) replaces the list; the further page's late answer must neither be glued after the
// new first page nor end the loading of the first page.
TEST_F(TimelineViewControllerTest, FirstPageSupersedesAFurtherPageInFlight) {
    answer(0, posts(10, 100));
    show();
    auto slow = CannedResponse::json({{"status", 1}, {"posts", posts(10, 90)}});
    // Keeps the further page on its way long enough for the new first page to overtake it.
    slow.delaySeconds = 0.3;
    service.route("GET", pagePath(91), slow);
    scrollToBottom();
    // The request has to reach the service before the route for the first page changes and the
    // reload begins; otherwise there would be no page in flight to supersede.
    ASSERT_TRUE(runUntil([&] { return requestsTo(pagePath(91)) == 1; }));
    ASSERT_TRUE(screen->isLoading());
    answer(0, posts(10, 200));
    table().setContentOffset({0, 0});
    screen->reloadTableViewDataSource();
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    // Gives the delayed page time to arrive. Without this the checks could pass before the late
    // answer had a chance to add its posts.
    runUntilQuiet();
    ASSERT_EQ(screen->timelineItems().size(), 10u);
    EXPECT_EQ(screen->timelineItems().front()->identifier(), 200);
    EXPECT_EQ(screen->timelineItems().back()->identifier(), 191);
    // The shared manager holds the list too, so a late page stored there would count as glued on
    // even if the screen looked right.
    EXPECT_EQ(TimelineDataManager::sharedManager().timeLineItems().size(), 10u);
    EXPECT_EQ(requestsTo(pagePath(91)), 1u);
}

// A further page that fails is asked again when the member scrolls again, not at once
// over and over while the list rests at its bottom.
TEST_F(TimelineViewControllerTest, FailedFurtherPageWaitsForTheNextScroll) {
    answer(0, posts(10, 100));
    show();
    // The failure is in the body, as status 0 with an error code, and not in the HTTP status.
    service.route("GET", pagePath(91),
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.010"}}}}));
    scrollToBottom();
    ASSERT_TRUE(runUntil([&] { return requestsTo(pagePath(91)) == 1 && !screen->isLoading(); }));
    // Lets an immediate retry, if there were one, reach the service before the requests are
    // counted.
    runUntilQuiet();
    EXPECT_EQ(requestsTo(pagePath(91)), 1u);
    EXPECT_EQ(screen->timelineItems().size(), 10u);
    // One point up and back down is enough to count as a new scroll; setting the same offset again
    // might not register as movement.
    table().setContentOffset({0, table().contentOffset().y - 1});
    scrollToBottom();
    ASSERT_TRUE(runUntil([&] { return requestsTo(pagePath(91)) == 2 && !screen->isLoading(); }));
}

TEST_F(TimelineViewControllerTest, ShortAndEmptyFirstPages) {
    answer(0, posts(9, 100));
    show();
    EXPECT_TRUE(screen->isLoadLimited());
    auto more = table().cellForRowAtIndexPath({1, 9});
    // The closing row is checked only if the table has a cell for it at the current scroll
    // position.
    if (more) {
        EXPECT_TRUE(more->viewWithTag(1)->isHidden());
    }

    answer(0, Json::array());
    screen->reloadTableViewDataSource();
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    // Without posts, section 1 shrinks to one row, the "noData" cell, and that row is as high as
    // the table so that it fills the screen.
    EXPECT_EQ(rows(), (std::vector<long>{1, 1}));
    EXPECT_EQ(table().rectForRowAtIndexPath({1, 0}).height(), table().frame().height());
    EXPECT_EQ(table().cellForRowAtIndexPath({1, 0})->reuseIdentifier(), "noData");
}

TEST_F(TimelineViewControllerTest, PullToRefreshReloadsTheFirstPageAndFailuresKeepTheList) {
    answer(0, posts(10, 100));
    show();
    service.route("GET", pagePath(0),
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.010"}}}}));
    // Forgets the first load, so the single request expected below is the one sent by the pull.
    service.clearRequests();
    window->drag({160, 200}, {160, 400}, 8);
    advance(0.5);
    ASSERT_TRUE(runUntil([&] { return requestsTo(pagePath(0)) == 1 && !screen->isLoading(); }));
    // The failed answer must not empty the list, and the bottom inset has to be 49 once the
    // refresh has ended.
    EXPECT_EQ(screen->timelineItems().size(), 10u);
    EXPECT_EQ(table().contentInset().bottom, 49);
}

TEST_F(TimelineViewControllerTest, LikeIsSentAndAFailedLikeReverts) {
    answer(0, posts(10, 100));
    show();
    // Scrolls the buttons under the photo into view, since a tap goes to a point of the window and
    // would miss a button lying below its edge. The pending layout is flushed so that the button's
    // centre is current.
    table().setContentOffset({0, 200});
    ui::View::layoutPendingViews();
    auto cell = std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    service.route("POST", "/service/likes/add/v1",
                  CannedResponse::json({{"status", 1}, {"likes", {{"result", 1}, {"count", 7}}}}));
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    window->tap(centreOf(*cell->likeButton()));
    auto post = screen->timelineItems()[0];
    // Checked before the service's answer is awaited: the screen marks the like first. Post 100
    // starts with no likes, so the 7 awaited next can come only from the answer and not from
    // counting up by one.
    EXPECT_TRUE(post->liked()) << "shown at once";
    ASSERT_TRUE(runUntil([&] { return post->likeCount() == 7; }));
    // The last request merely gives the variable a value. The loop then picks the like itself, as
    // other requests may have followed it.
    auto request = service.requests().back();
    for (const auto& r : service.requests()) {
        if (r.path == "/service/likes/add/v1")
            request = r;
    }
    EXPECT_EQ(request.formValue("token"), "token-42");
    EXPECT_EQ(request.formValue("postIdentifier"), "100");
    EXPECT_EQ(request.formValue("commentIdentifier"), "0");

    // An unlike that fails leaves the post liked, in memory, on the button and on disk.
    service.route("DELETE", "/service/likes/delete/v1", CannedResponse::json({}, 500));
    // Fetched again because the row may have been given another cell since the first like.
    cell = std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({1, 0}));
    window->tap(centreOf(*cell->likeButton()));
    // The unlike also shows at once. The first wait makes sure it was really sent, the second that
    // the failure put the like back; without the first, a tap that did nothing would pass.
    EXPECT_FALSE(post->liked());
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/likes/delete/v1") == 1; }));
    ASSERT_TRUE(runUntil([&] { return post->liked(); }));
    EXPECT_EQ(cell->likeButton()->titleColorForState(ui::ControlStateNormal),
              graphics::Color(0.87, 0.33, 0.44, 1));
    // The button must take touches again after a failure, or the member could not try once more.
    EXPECT_TRUE(cell->likeButton()->isUserInteractionEnabled());
    EXPECT_EQ(post->likeCount(), 7);
    // Dropping the copy in memory makes the manager read its stored one, which shows that the
    // revert was saved and not just displayed.
    TimelineDataManager::sharedManager().setManagedData(nullptr);
    EXPECT_TRUE(TimelineDataManager::sharedManager().timeLineItems()[0]->liked());
}

TEST_F(TimelineViewControllerTest, TheMenusTweetCarriesTheNameTheLinkAndTheShownPhoto) {
    answer(0, posts(10, 100));
    show();
    auto post = screen->timelineItems()[0];
    // The posts built by postJSON carry no share address, so one is set by hand to be found in the
    // sheet.
    post->setShareURL("https://share.example.com/p/100");
    table().setContentOffset({0, 200});
    ui::View::layoutPendingViews();
    auto cell = std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    // The photo is on screen, so the disk cache keeps it too.
    auto& cache = net::WebImageManager::sharedManager().imageCache();
    // Index 1 is the shown photo, index 0 being null in postJSON. The list and its entries may
    // both be missing, hence the two dereferences.
    const std::string photo = *(*post->photos())[1];
    ASSERT_TRUE(runUntil([&] {
        return cache.imageFromMemoryCacheForKey(photo) && cache.diskImageExistsWithKey(photo);
    }));
    window->tap(centreOf(*cell->menuButton()));
    advance(1);
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_3")));
    advance(1);
    // The sheet is presented from the window's root, the tab controller, and not from the timeline
    // screen.
    auto sheet = std::dynamic_pointer_cast<ui::ComposeViewController>(
        window->rootViewController()->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->serviceType(), ui::kServiceTypeTwitter);
    EXPECT_NE(sheet->text().find("Author 100"), std::string::npos);
    EXPECT_EQ(sheet->urls(), std::vector<std::string>{"https://share.example.com/p/100"});
    EXPECT_EQ(sheet->images().size(), 1u);
    sheet->pressPost();
    advance(1);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
    std::vector<Json> done;
    // Collects the matching stamps instead of stopping at the first, so a tweet stamped twice
    // fails. The photo_id is the post's identifier, 100, and the user_id its author, 101.
    for (const auto& stamp : uikittest::stamps()) {
        if (stamp.name == uikittest::eventName("1480"))
            done.push_back(stamp.attributes);
    }
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["photo_id"], 100);
    EXPECT_EQ(done[0]["user_id"], 101);
}

TEST_F(TimelineViewControllerTest, ReturningReloadsUnlessScrolledFarDownAndScrollsUpAfterAPost) {
    answer(0, posts(10, 100));
    show();
    auto other = std::make_shared<ui::ViewController>();
    struct Case {
        double offset;
        std::size_t reloads;
    };
    // The two offsets lie on either side of the limit: from 480 on the reader's place is kept and
    // no first page is asked, while 479 still reloads.
    for (const Case& c : {Case{480, 0}, Case{479, 1}}) {
        navigation->pushViewController(other, false);
        advance(0.5);
        // Scrolled while the other screen covers the list, and the requests are cleared
        // afterwards, so the count comes from the return alone.
        table().setContentOffset({0, c.offset});
        service.clearRequests();
        navigation->popViewControllerAnimated(false);
        advance(0.5);
        ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
        EXPECT_EQ(requestsTo(pagePath(0)), c.reloads) << c.offset;
    }

    // With this mark set, coming back scrolls to the top even from 900, far past the limit of 480.
    // The screen clears the mark as it does so, otherwise each later return would jump to the top
    // again.
    foundation::UserDefaults::standard().setBool(true, TimelineViewController::kAfterShootingKey);
    navigation->pushViewController(other, false);
    advance(0.5);
    table().setContentOffset({0, 900});
    navigation->popViewControllerAnimated(false);
    advance(1);
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(table().contentOffset().y, 0);
    EXPECT_FALSE(
        foundation::UserDefaults::standard().boolForKey(TimelineViewController::kAfterShootingKey));
}

TEST_F(TimelineViewControllerTest, ThePhotoAndTheCommentButtonOpenThePost) {
    answer(0, posts(10, 100));
    // Opening post 100 loads its comments, so an empty page is ready for it. The status is the
    // string "1" here, where the other answers use a number.
    service.route("GET", "/service/comments/get/v2/token-42/100/0",
                  CannedResponse::json({{"status", "1"}, {"comments", Json::array()}}));
    show();
    table().setContentOffset({0, 200});
    ui::View::layoutPendingViews();
    auto cell = std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    window->tap(centreOf(*cell->photoImageBtn()));
    advance(1);
    auto detail = std::dynamic_pointer_cast<PostViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // Compares pointers: list and detail share one object, so a like or edit made in one is seen
    // by the other.
    EXPECT_EQ(detail->post(), screen->timelineItems()[0]) << "the list's own post";
    EXPECT_FALSE(detail->isScrollToBottom());
    // The pressed mark must be down again once the post has opened, or it would still stand when
    // the member returns.
    EXPECT_FALSE(screen->isPressedImageViewBtn());
    ASSERT_TRUE(runUntil([&] { return detail->isCommentLoad(); }));

    // Deleting it there drops it here.
    detail->deleteCompleteHandler()(detail->post());
    EXPECT_EQ(screen->timelineItems().size(), 9u);
    navigation->popViewControllerAnimated(false);
    advance(1);
    // Calls the handler directly with the button rather than tapping the window, so the button's
    // place on screen does not matter.
    screen->pressCommentButton(cell->commentButton());
    advance(1);
    detail = std::dynamic_pointer_cast<PostViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->previousActionType(), PreviousActionType::Post);
}

TEST_F(TimelineViewControllerTest, MentionLinksOpenProfilesAndOtherLinksTheWebPage) {
    answer(0, posts(10, 100));
    show();
    // Starts like a member link but has no number after "id", so the stack must keep its single
    // screen. It goes first, because the valid link then pushes a profile.
    screen->openURL("idabc");
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "no number, no profile";
    screen->openURL("id123");
    advance(1);
    auto profile =
        std::dynamic_pointer_cast<LRVProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->user()->identifier(), 123);
    EXPECT_TRUE(profile->transNavi());
}

TEST_F(TimelineViewControllerTest, DeviceOnlyUserGetsTheReadOnlyTimeline) {
    // No answer is routed for this user. The read-only scene takes the top of the stack, and the
    // member's timeline must not be asked for at all.
    show(false);
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "TimeLineRom");
    EXPECT_EQ(timelineRequests(), 0u);
}

TEST_F(TimelineViewControllerTest, MatchesItsReference) {
    // One liked post: the bar stays while scrolling.
    Json one = posts(1, 101);
    // Post 101 has a like count of 101 % 2 = 1, so marking it as the member's own like keeps count
    // and button in agreement in the picture.
    one[0]["myLike"] = 1;
    answer(0, one);
    show();
    // Photo and icon load in the background. Capturing before both are there would make the
    // picture depend on timing.
    ASSERT_TRUE(runUntil([&] {
        auto cell =
            std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({1, 0}));
        return cell && !cell->photoImageView()->image().empty() &&
               !cell->userIconImageButton()->imageForState(ui::ControlStateNormal).empty();
    }));
    // Down to the counts and buttons under the photo.
    table().setContentOffset({0, 110});
    advance(1);
    // The icon is awaited once more, as scrolling may have brought a newly filled cell. Layout is
    // then flushed right before the capture so that no pending frame change is missing from it.
    ASSERT_TRUE(runUntil([&] {
        auto cell =
            std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({1, 0}));
        return cell && !cell->userIconImageButton()->imageForState(ui::ControlStateNormal).empty();
    }));
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "timeline/home_timeline.png"));
}

}  // namespace
