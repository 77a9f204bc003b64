#include "app/timeline/LikePostViewController.h"

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "TimelineTestSupport.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/MoreLoadCell.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LRVLikePostManager.h"
#include "app/timeline/NewsViewCell.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineScenes.h"
#include "app/uikit/CellButton.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/Screenshots.h"

namespace {

using testsupport::CannedResponse;
using timelinetest::page;
using timelinetest::postsJSON;

class LikePostViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LikePostViewController> screen;

    // The member must exist before the screen opens, because its token-7 is part of the
    // liked-posts path that likedPage serves.
    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        timelinetest::servePhotos(service);
        accounttest::becomeMember(7);
        // The shell registers the post screen, which a photo opens, at start-up.
        TimelineScenes::registerScenes(TimelinePortAdapters::make());
    }
    // `last` is the identifier of the last post already shown, or "0" for the first page. Routing
    // the same path again changes what the next reload receives, and a delay keeps the screen in
    // its loading state for a while.
    void likedPage(const std::string& last, const Json& posts, double delay = 0) {
        CannedResponse response = CannedResponse::json(page("likePosts", posts));
        response.delaySeconds = delay;
        service.route("GET", "/service/likes/getLikePosts/v2/token-7/" + last, response);
    }
    // The source is set before the screen is shown, since appearing starts the first load. With
    // null the screen keeps its own liked-posts manager.
    void open(std::shared_ptr<LRVPostManagerProtocol> source = nullptr) {
        screen = LikePostViewController::newFromStoryboad();
        ASSERT_NE(screen, nullptr);
        if (source)
            screen->setPostManager(source);
        showInTabs(screen);
    }
    // Comparing rfind from position 0 with 0 tests whether the path starts with the prefix, and
    // the bool adds 0 or 1. Photo requests go to the same server and must stay out of the count.
    std::size_t likedRequests() {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind("/service/likes/", 0) == 0;
        return n;
    }
    // `requests` is the total since the test began, not the number still to come. Checking the
    // count as well as isLoading keeps the wait from passing before the expected request has gone
    // out.
    bool loaded(std::size_t requests) {
        return runUntil(
            [&] { return likedRequests() >= requests && !screen->postManager()->isLoading(); });
    }
    ui::TableView& table() { return *screen->tableView(); }
    // Brings the load-more row into view and returns its cell. This scroll reaches the end of the
    // table, so when more pages remain it also makes the screen ask for the next one, an effect
    // several tests rely on.
    std::shared_ptr<MoreLoadCell> loadMoreCell() {
        table().layoutIfNeeded();
        const long rows = table().numberOfRowsInSection(1);
        table().scrollToRowAtIndexPath({2, 0}, ui::TableViewScrollPosition::Bottom, false);
        table().layoutIfNeeded();
        (void)rows;
        return std::dynamic_pointer_cast<MoreLoadCell>(table().cellForRowAtIndexPath({2, 0}));
    }
    // Scrolls the row into view first, because the table has cells just for what it shows. The
    // slot must be 0 to 2. The result is null when the row has no photo cell.
    std::shared_ptr<CellButton> photoButton(long row, long slot) {
        table().scrollToRowAtIndexPath({1, row}, ui::TableViewScrollPosition::Middle, false);
        table().layoutIfNeeded();
        auto cell =
            std::dynamic_pointer_cast<NewsViewCell>(table().cellForRowAtIndexPath({1, row}));
        return cell ? cell->photoImageButtons()[static_cast<std::size_t>(slot)] : nullptr;
    }
};

TEST_F(LikePostViewControllerTest, GridRowsOfThreeWithSpacerAndLoadMoreRows) {
    // 31 posts make ten full rows and an eleventh with a single photo. A button's tag is the index
    // of its post, row times three plus slot: row 10 slot 0 gives 30, and row 3 slot 2 gives 11.
    likedPage("0", postsJSON(31));
    open();
    ASSERT_TRUE(loaded(1));
    EXPECT_TRUE(screen->isLikePostManager());
    EXPECT_EQ(screen->title(), "Liked photos");
    EXPECT_EQ(rows(table()), (std::vector<long>{1, 11, 1}));
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table(), {0, 0}), 2);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table(), {1, 0}), 106);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table(), {2, 0}), 44);
    auto last = photoButton(10, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->tag(), 30);
    EXPECT_TRUE(photoButton(10, 1)->isHidden());
    EXPECT_TRUE(photoButton(10, 2)->isHidden());
    EXPECT_EQ(photoButton(3, 2)->tag(), 11);
    EXPECT_EQ(table().contentInset().bottom, 49);
}

TEST_F(LikePostViewControllerTest, NoLikedPostsNoRowsAndNoSpinner) {
    likedPage("0", Json::array());
    open();
    ASSERT_TRUE(loaded(1));
    EXPECT_EQ(rows(table()), (std::vector<long>{1, 0, 1}));
    auto more = loadMoreCell();
    ASSERT_NE(more, nullptr);
    // An empty answer ends the list, yet the load-more row itself stays, so the spinner has to be
    // hidden and stopped.
    EXPECT_TRUE(more->indicator()->isHidden());
    EXPECT_FALSE(more->indicator()->isAnimating());
}

TEST_F(LikePostViewControllerTest, AFullPageKeepsTheSpinnerAndScrollingToTheEndAsksForMore) {
    // Identifiers run down from 1000, so the 30th post is 971, and that number asks for the next
    // page. The 4 posts there bring the total to 34, which fills 12 rows, and the short page marks
    // the end.
    likedPage("0", postsJSON(30, 1000));
    likedPage("971", postsJSON(4, 970));
    open();
    ASSERT_TRUE(loaded(1));
    auto more = loadMoreCell();
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->indicator()->isAnimating());
    // The scroll above reached the end: the next page was asked with the 30th post.
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(service.requests().back().path, "/service/likes/getLikePosts/v2/token-7/971");
    EXPECT_EQ(rows(table()), (std::vector<long>{1, 12, 1}));
    EXPECT_TRUE(screen->postManager()->isLastPage());
}

TEST_F(LikePostViewControllerTest, AFailedNextPageShowsTheErrorAndScrollingRetries) {
    likedPage("0", postsJSON(30, 1000));
    // The first page succeeds and the second is refused, so the failure comes while posts are
    // already on screen.
    service.route("GET", "/service/likes/getLikePosts/v2/token-7/971",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    open();
    ASSERT_TRUE(loaded(1));
    loadMoreCell();
    ASSERT_TRUE(loaded(2));
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
    // The table is still at its end after the failure. Going back to the top makes the next call a
    // real scroll to the end, which sends the third request.
    table().setContentOffset({0, 0});
    loadMoreCell();
    ASSERT_TRUE(loaded(3));
}

TEST_F(LikePostViewControllerTest, EachAppearanceReloadsUnlessAskedNotTo) {
    likedPage("0", postsJSON(3));
    open();
    ASSERT_TRUE(loaded(1));
    // Pushing another screen and popping it makes the grid appear a second time without building
    // it anew.
    auto other = std::make_shared<PostViewController>(TimelinePortAdapters::make());
    navigation->pushViewController(other, false);
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(loaded(2));
    screen->setIgnoreReload(true);
    navigation->pushViewController(other, false);
    navigation->popViewControllerAnimated(false);
    runUntilQuiet();
    // The total stays at 2 because the flag suppressed the reload. It is cleared by that same
    // appearance, so it holds for one return and the one after would reload again.
    EXPECT_EQ(likedRequests(), 2u);
    EXPECT_FALSE(screen->ignoreReload());
    // The own liked-posts list stamps nothing.
    for (const auto& stamp : uikittest::stamps())
        EXPECT_NE(stamp.name, uikittest::eventName("500000"));
}

TEST_F(LikePostViewControllerTest, OtherSourcesStampTheirTitleOnEachAppearance) {
    // The wildcard accepts the hashtag in whatever form it takes in the path.
    service.route("GET", "/service/hashtags/*", CannedResponse::json(page("photos", postsJSON(2))));
    open(LRVHashTagManager::initWithHashTag("#sunset"));
    EXPECT_FALSE(screen->isLikePostManager());
    EXPECT_EQ(screen->title(), "#sunset");
    auto stamps = uikittest::stamps();
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps.back().name, uikittest::eventName("500000"));
    EXPECT_EQ(stamps.back().attributes["hashtag"], "#sunset");
}

TEST_F(LikePostViewControllerTest, APhotoOpensItsPostAndAPhotoPastAReloadedListNothing) {
    likedPage("0", postsJSON(5, 50));
    open();
    ASSERT_TRUE(loaded(1));
    // Row 1 slot 1 is index 4, and counting down from 50 makes that post 46.
    auto button = photoButton(1, 1);
    ASSERT_NE(button, nullptr);
    window->tap(centreOf(*button));
    advance(1);
    auto post = std::dynamic_pointer_cast<PostViewController>(navigation->topViewController());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->post()->identifier(), 46);
    EXPECT_EQ(post->post(), screen->postManager()->posts()[4]) << "the list's own object";
    EXPECT_EQ(post->previousControllerType(), PreviousControllerType::OwnProfile);
    EXPECT_FALSE(post->isScrollToBottom());
    EXPECT_FALSE(post->keyboardIsOpen());
    navigation->popViewControllerAnimated(false);

    // A slow reload empties the list while the old grid is still shown.
    likedPage("0", postsJSON(2, 90), 0.3);
    screen->reloadTableViewDataSource();
    // The reload clears the posts at once, but the table still shows the old cells until the
    // answer comes 0.3 seconds later. A tap on index 4 then points past the end of the list and
    // has to be ignored.
    ASSERT_TRUE(screen->postManager()->posts().empty());
    button = photoButton(1, 1);
    ASSERT_NE(button, nullptr);
    window->tap(centreOf(*button));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    // The three requests are the first appearance, the return from the post screen and the
    // explicit reload.
    ASSERT_TRUE(loaded(3));
}

TEST_F(LikePostViewControllerTest, TheCloseButtonPopsTheScreen) {
    likedPage("0", postsJSON(1));
    // The grid needs a screen beneath it in the navigation stack, otherwise closing would have
    // nothing to return to.
    auto first = std::make_shared<PostViewController>(TimelinePortAdapters::make());
    showInTabs(first);
    screen = LikePostViewController::newFromStoryboad();
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(loaded(1));
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), first);
}

TEST_F(LikePostViewControllerTest, TheHashtagGridMatchesItsReference) {
    Json posts = Json::array();
    // Eight posts fill two rows and leave the last slot of the third one empty, so the reference
    // also covers a hidden slot.
    for (int i = 0; i < 8; ++i)
        posts.push_back(
            timelinetest::postJSON(100 - i, service.url("/img/" + std::to_string(i) + ".png")));
    service.route("GET", "/service/hashtags/*", CannedResponse::json(page("photos", posts)));
    open(LRVHashTagManager::initWithHashTag("#sunset"));
    ASSERT_TRUE(runUntil([&] { return screen->postManager()->posts().size() == 8; }));
    table().layoutIfNeeded();
    // Having the posts is not enough for a stable capture, as their photos load separately. This
    // counts the slots that hold a picture until all eight do.
    ASSERT_TRUE(runUntil([&] {
        std::size_t shown = 0;
        for (const auto& cell : table().visibleCells())
            if (auto photos = std::dynamic_pointer_cast<NewsViewCell>(cell))
                for (const auto& button : photos->photoImageButtons())
                    shown += !button->photoImageView()->image().empty();
        return shown == 8;
    }));
    // Photos fade in when they arrive, so the capture waits for the animation to end.
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "timeline/post_list_grid.png"));
}

}  // namespace
