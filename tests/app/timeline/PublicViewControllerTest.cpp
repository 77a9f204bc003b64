/*
 * Exercises the official, popular and latest tabs of one screen by driving it in a window with
 * taps, drags and typing, while a local test service answers its requests with canned JSON. The
 * fixture signs in member 7, stores fixed settings and gives the official tab empty lists; a test
 * then replaces routes or shared data before it opens a tab or pulls the table. Time moves through
 * advance, runUntil and runUntilQuiet, so a test can look at the screen before a delayed load,
 * during it and after the answer. Results are read from table rows, cells, recorded requests,
 * analytics stamps and reference pictures. The data managers and settings are shared objects, so
 * what a test puts in them has to be there before the screen reads it.
 */
#include "app/timeline/PublicViewController.h"

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "TimelineTestSupport.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/profile/UsersViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/timeline/LRVCelebritiesDataManager.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LRVHashtagViewCell.h"
#include "app/timeline/LRVLatestPhotosManager.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/NewsViewCell.h"
#include "app/timeline/NoDataCell.h"
#include "app/timeline/OfficialViewCell.h"
#include "app/timeline/PopularDataManager.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineScenes.h"
#include "app/uikit/BadgeView.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "support/Screenshots.h"

namespace {

using testsupport::CannedResponse;
using timelinetest::officialJSON;
using timelinetest::page;
using timelinetest::postsJSON;

// Several expectations hang on these values. Ids 11 and 12 are the sellers, so the shop user 13
// used further down is not one, and the badge entry gives seller 11 a count of 3. The number 5
// among the hashtags is there to be skipped: four entries yield three suggestion rows.
Json settings() {
    return Json{{"shop", {{"version", "0.1"}, {"ids", {11, 12}}}},
                {"downloadTrackingForVersion", "1.0.0"},
                {"rewardVisibledForVersion", "1.0.0"},
                {"hashtags", {{"default", {"#NewPhotos", "#sunset", 5, "#night"}}}},
                {"shop_badge", {{"id", "b1"}, {"badges", {{"11", 3}}}}}};
}

// Owns the service and the screen under test, and holds the helpers that change answers, count
// requests and reach into the table.
class PublicViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<PublicViewController> screen;

    void SetUp() override {
        // The base fixture comes first; the routes, the member and the settings are then laid on
        // top of it.
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        timelinetest::servePhotos(service);
        // The member's number ends up in the request paths as "token-7", which is why the routes
        // below are written for that token. A test that switches to member 8 leaves these routes
        // behind.
        accounttest::becomeMember(7);
        LRVApplicationMetadata::sharedInstance().saveAppModesFromJSONResponse(settings());
        // An empty official tab loads its lists when it is chosen: none unless a test says.
        officialAnswer(Json::array(), Json::array(), Json::array());
    }
    void TearDown() override {
        // Lets go of the fixture's own reference to the screen before the base class takes down
        // what the screen was shown in.
        screen.reset();
        ScreenFixture::TearDown();
    }
    // Opens the screen on a tab; `settle` lets the first load of an empty tab, a moment
    // later, come and go.
    void open(long index = 0, bool settle = true) {
        // Both sets of scenes are registered before the storyboard is asked for "Public", and
        // before a tap can lead on to a profile or a user list.
        TimelineScenes::registerScenes(TimelinePortAdapters::make());
        // The profile and user-list scenes it opens belong to the profile.
        ProfileScenes::registerScenes(ProfilePortAdapters::make());
        auto storyboard = ui::Storyboard::storyboardWithName("MainStoryboard");
        screen = std::dynamic_pointer_cast<PublicViewController>(
            storyboard->instantiateViewControllerWithIdentifier("Public"));
        // An ASSERT in a helper ends the helper, not the test that called it, so after a failure
        // here the test body still runs on with a null screen.
        ASSERT_NE(screen, nullptr);
        // The tab is picked before the screen goes into the window, so the screen first shows
        // itself on that tab and not on the default one.
        screen->setSelectedIndex(index);
        showInTabs(screen);
        if (settle) {
            // The first load waits for this delay, so time has to pass it before there is a
            // request to settle. Tests that want to watch the load pass settle as false and move
            // the time themselves.
            advance(PublicViewController::kFirstLoadDelay);
            runUntilQuiet();
        }
    }
    ui::TableView& table() { return *screen->tableView(); }
    std::string url(int photo) { return service.url("/img/" + std::to_string(photo) + ".png"); }

    // One response carries the three lists of the official tab. Calling it again replaces the
    // answer for the same path, which is how a test turns the empty lists from SetUp into full
    // ones, or back.
    void officialAnswer(const Json& shops, const Json& celebrities, const Json& ranking,
                        double delay = 0) {
        CannedResponse response = CannedResponse::json({{"status", 1},
                                                        {"gridCelebrityDto", shops},
                                                        {"specialCelebrityDto", celebrities},
                                                        {"rankingCelebrityDto", ranking}});
        response.delaySeconds = delay;
        service.route("GET", "/service/trends/getOfficialRanking/v2/token-7/0", response);
    }
    void popularAnswer(const Json& posts) {
        service.route("GET", "/service/trends/getPopularPosts/v2/token-7/0",
                      CannedResponse::json(page("popularPosts", posts)));
    }
    // Counts the recorded requests whose path starts with the prefix; rfind with position 0 can
    // match at the start and nowhere else. A short prefix such as "/service/trends/" counts
    // official and popular requests together, while a longer one tells them apart.
    std::size_t requestsTo(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
    // Compares the whole path and keeps overwriting the result, so the latest match wins. With no
    // match it returns an empty request, whose form values then fail the caller's checks.
    testsupport::RecordedRequest lastRequestTo(const std::string& path) {
        testsupport::RecordedRequest found;
        for (const auto& request : service.requests())
            if (request.path == path)
                found = request;
        return found;
    }
    // Drags 280 points down inside the table to trigger a reload. It does not wait for the request
    // or its answer; callers do that by comparing the request count with the one before.
    void pull() {
        window->drag({160, 200}, {160, 480}, 10, 0.02);
        advance(0.1);
    }
    // This is also true when no load has begun, so callers first wait until the request has been
    // counted and then call this for its answer.
    bool loaded() {
        return runUntil([&] { return !screen->isLoading(); });
    }
    std::vector<std::string> stampNames() {
        std::vector<std::string> names;
        for (const auto& stamp : uikittest::stamps())
            names.push_back(stamp.name);
        return names;
    }
    // Scrolls the row to the middle and lays the table out before asking for its cell, so that the
    // cell exists and its buttons lie where a tap can reach them. The scroll offset stays changed
    // afterwards. The result is null when the row holds another kind of cell.
    std::shared_ptr<OfficialViewCell> officialCell(long section, long row) {
        table().scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        table().layoutIfNeeded();
        return std::dynamic_pointer_cast<OfficialViewCell>(
            table().cellForRowAtIndexPath({section, row}));
    }
    // Waits until at least this many pictures have arrived in the visible cells. Hidden grid
    // buttons are left out, so a last row with one photo adds 1, not 3. The count starts from zero
    // on each poll because cells can change between polls.
    bool imagesShown(std::size_t count) {
        return runUntil([&] {
            std::size_t shown = 0;
            for (const auto& cell : table().visibleCells()) {
                if (auto photos = std::dynamic_pointer_cast<NewsViewCell>(cell))
                    for (const auto& button : photos->photoImageButtons())
                        shown += !button->isHidden() && !button->photoImageView()->image().empty();
                if (auto official = std::dynamic_pointer_cast<OfficialViewCell>(cell))
                    shown += !official->userIconImageButton()
                                  ->backgroundImageForState(ui::ControlStateNormal)
                                  .empty();
            }
            return shown >= count;
        });
    }
    // Fills the official tab with two shops, one celebrity and two ranked users. The third and
    // fourth values of an entry are whether the member follows that user and the follower count:
    // 13 is followed and has 1 follower, 11 has none. User 7 is the signed-in member, which gives
    // the list a row for oneself.
    void loadOfficialLists() {
        officialAnswer(Json::array({officialJSON(11, "Shop Eleven", false, 0, url(1)),
                                    officialJSON(13, "Shop Thirteen", true, 1, url(2))}),
                       Json::array({officialJSON(21, "Celebrity", false, 250, url(3))}),
                       Json::array({officialJSON(31, "Ranked First", false, 90, url(4)),
                                    officialJSON(7, "The Member", false, 4, url(5))}));
        // Requests still under way from opening the tab must be counted before the number is
        // taken; otherwise one of them could pass for the pull's request.
        runUntilQuiet();
        const std::size_t before = requestsTo("/service/trends/");
        pull();
        // Exactly one more request shows that the pull itself caused the load. Waiting for it also
        // keeps loaded() from returning before the load has begun.
        ASSERT_TRUE(runUntil([&] { return requestsTo("/service/trends/") == before + 1; }));
        ASSERT_TRUE(loaded());
    }
    // Gives the tall placeholder row, or null once a real row stands in its place. Tests fetch it
    // anew after a load, because a reload may put a different cell there.
    std::shared_ptr<NoDataCell> loadingRow(const ui::IndexPath& indexPath) {
        table().layoutIfNeeded();
        return std::dynamic_pointer_cast<NoDataCell>(table().cellForRowAtIndexPath(indexPath));
    }
};

// An empty official or popular tab loads its first page a moment after it is chosen; its one
// tall row turns until the service answers, and then says there is nothing, or, when the load
// failed, why nothing shows.
TEST_F(PublicViewControllerTest, AnEmptyTabLoadsAndItsRowStopsTurningOnceAnswered) {
    static constexpr const char* kOfficial = "/service/trends/getOfficialRanking/v2/token-7/0";
    static constexpr const char* kPopular = "/service/trends/getPopularPosts/v2/token-7/0";
    struct Case {
        long tab;
        ui::IndexPath row;
        const char* path;
        bool fails;
        const char* text;
    };
    // The official placeholder sits in section 1 because section 0 is the bar above the shops. The
    // popular tab has no such bar, so its placeholder is row 0 of section 0. Each tab is tried
    // with an empty answer and with a failing one.
    const Case cases[] = {
        {0, {1, 0}, kOfficial, false, "No official accounts yet"},
        {0, {1, 0}, kOfficial, true, "Server error.（18）"},
        {1, {0, 0}, kPopular, false, "No photos yet"},
        {1, {0, 0}, kPopular, true, "Server error.（18）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.fails ? " failing" : ""));
        // The successful body holds the empty lists of both tabs, so the same answer serves
        // whichever path the case names.
        CannedResponse answer =
            c.fails ? CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}})
                    : CannedResponse::json({{"status", 1},
                                            {"gridCelebrityDto", Json::array()},
                                            {"specialCelebrityDto", Json::array()},
                                            {"rankingCelebrityDto", Json::array()},
                                            {"popularPosts", Json::array()}});
        // The answer is held back for 0.2 seconds so that there is a stretch in which the row can
        // be seen still turning.
        answer.delaySeconds = 0.2;
        service.route("GET", c.path, answer);
        // The service keeps its records through the loop, so each case measures from its own
        // starting count.
        const std::size_t before = requestsTo(c.path);
        open(c.tab, false);
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table(), c.row),
                  table().frame().height());
        auto row = loadingRow(c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->loadingIndicator()->isAnimating());
        EXPECT_TRUE(row->textLabel()->isHidden());
        ASSERT_TRUE(runUntil([&] { return requestsTo(c.path) == before + 1; }));
        // The row is looked up again on each poll and may be missing for a moment during a reload,
        // hence the null check before its indicator is read.
        ASSERT_TRUE(runUntil([&] {
            auto now = loadingRow(c.row);
            return now && !now->loadingIndicator()->isAnimating();
        }));
        row = loadingRow(c.row);
        EXPECT_TRUE(row->loadingIndicator()->isHidden());
        EXPECT_FALSE(row->textLabel()->isHidden());
        EXPECT_EQ(row->textLabel()->text(), c.text);
        EXPECT_FALSE(screen->isLoading());
        if (c.tab == 0 && !c.fails) {
            advance(1);
            window->layoutIfNeeded();
            EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                                       "timeline/popular_official_empty.png"));
        }
        EXPECT_EQ(table().frame().y(), PublicViewController::kTableTop);
        EXPECT_FALSE(screen->searchBar());
        // A failed case leaves the error box up. It is dismissed, and the remaining work run out,
        // so that the next case opens without it.
        ui::ProgressOverlay::dismiss();
        runUntilQuiet();
    }
}

// Another user's program: the local world refuses every list. The refusal is told once, in the
// error box, and the empty tabs beneath say why they show nothing rather than that there is
// nothing; a later answer makes the tab empty indeed.
TEST_F(PublicViewControllerTest, ARefusedListSaysWhyItShowsNothing) {
    static constexpr const char* kOfficial = "/service/trends/getOfficialRanking/v2/token-7/0";
    static constexpr const char* kPopular = "/service/trends/getPopularPosts/v2/token-7/0";
    static constexpr const char* kRefusal =
        "This Lirvane world belongs to another user of this "
        "computer and answers only their programs.";
    // The refusal arrives as HTTP 403 with its own message in the body. The screen is expected to
    // show kRefusal, which is worded differently, so passing the service's message through would
    // fail the test.
    const auto refusal = CannedResponse::json(
        {{"status", 0},
         {"error",
          {{"code", "err.403"},
           {"message", "this local world answers only the programs of the person it belongs to"}}}},
        403);
    service.route("GET", kOfficial, refusal);
    service.route("GET", kPopular, refusal);
    // Opened without settling, so the test can follow the request and look at the error box before
    // its display time runs out.
    open(0, false);
    ASSERT_TRUE(runUntil([&] { return requestsTo(kOfficial) == 1; }));
    ASSERT_TRUE(loaded());
    runUntilQuiet();
    auto overlay = ui::ProgressOverlay::sharedView();
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    EXPECT_EQ(overlay->kind(), ui::ProgressOverlayKind::Error);
    EXPECT_EQ(overlay->status(), kRefusal);
    // The box closes by itself; nothing asks again meanwhile, so it is not shown again.
    advance(ui::ProgressOverlay::displayDurationForString(kRefusal) + 1);
    runUntilQuiet();
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
    // The count is still 1 after the box has closed, which shows that neither the closing nor the
    // empty tab started another load.
    EXPECT_EQ(requestsTo(kOfficial), 1u);
    auto row = loadingRow({1, 0});
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->textLabel()->isHidden());
    EXPECT_EQ(row->textLabel()->text(), kRefusal);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "timeline/popular_official_refused.png"));

    // The popular posts: refused the same way, said the same way.
    window->tap(centreOf(*screen->menuButton(1)));
    advance(PublicViewController::kFirstLoadDelay);
    ASSERT_TRUE(runUntil([&] { return requestsTo(kPopular) == 1; }));
    ASSERT_TRUE(loaded());
    runUntilQuiet();
    EXPECT_EQ(overlay->status(), kRefusal);
    advance(ui::ProgressOverlay::displayDurationForString(kRefusal) + 1);
    runUntilQuiet();
    EXPECT_EQ(requestsTo(kPopular), 1u);
    row = loadingRow({0, 0});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->textLabel()->text(), kRefusal);

    // Answered at last, with nothing: the tab is empty indeed.
    popularAnswer(Json::array());
    // A tab that was refused can be loaded again by pulling. The second request meets the new
    // route, and the row's text changes from the refusal to the plain empty text.
    pull();
    ASSERT_TRUE(runUntil([&] { return requestsTo(kPopular) == 2; }));
    ASSERT_TRUE(loaded());
    runUntilQuiet();
    EXPECT_EQ(loadingRow({0, 0})->textLabel()->text(), "No photos yet");
}

TEST_F(PublicViewControllerTest, APullLoadsTheOfficialListsShopsFirstWithTheirBadge) {
    open(0);
    loadOfficialLists();
    // The four sections are a bar, the 2 shops, another bar, and the celebrity followed by the 2
    // ranked users, which makes 1, 2, 1 and 3 rows. The celebrity is therefore row 0 of section 3
    // and the member's own entry is row 2.
    EXPECT_EQ(rows(table()), (std::vector<long>{1, 2, 1, 3}));
    auto bar = table().cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(bar->textLabel()->text(), "New (2)");
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table(), {0, 0}), 22);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table(), {1, 0}), 92);
    auto seller = officialCell(1, 0);
    ASSERT_NE(seller, nullptr);
    EXPECT_EQ(seller->userNameLabel()->text(), "Shop Eleven");
    // The badge comes from the settings and not from the list: shop_badge maps id 11 to 3.
    ASSERT_NE(seller->badgeView(), nullptr);
    EXPECT_EQ(seller->badgeView()->badgeCount(), 3);
    EXPECT_FALSE(seller->shopButton()->isHidden());
    EXPECT_FALSE(seller->followerCountButton()->isEnabled()) << "0 followers";
    // User 13 is in the shop list but not among the settings' ids 11 and 12, so the row has no
    // badge.
    auto notSeller = officialCell(1, 1);
    EXPECT_EQ(notSeller->badgeView(), nullptr);
    EXPECT_TRUE(notSeller->followerCountButton()->isEnabled());
    EXPECT_EQ(officialCell(3, 0)->userNameLabel()->text(), "Celebrity");
    EXPECT_TRUE(officialCell(3, 2)->followButton()->isHidden()) << "the member's own row";

    // A shop user who is no seller for the settings makes them reload.
    EXPECT_EQ(requestsTo("/storage/"), 1u);
}

TEST_F(PublicViewControllerTest, TheOfficialTabMatchesItsReference) {
    open(0);
    loadOfficialLists();
    // The pull and the loading may have moved the table; the reference picture needs it at the
    // top.
    table().setContentOffset({0, 0});
    table().layoutIfNeeded();
    // Five users were loaded, each with a picture. The capture waits for the five of them, since a
    // picture arriving late would change the image.
    ASSERT_TRUE(imagesShown(5));
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "timeline/popular_official.png"));
}

TEST_F(PublicViewControllerTest, ThePopularTabLoadsAMomentAfterItOpensAndShowsAGrid) {
    Json posts = Json::array();
    for (int i = 0; i < 7; ++i)
        posts.push_back(timelinetest::postJSON(70 - i, url(i)));
    popularAnswer(posts);
    open(0);
    ASSERT_TRUE(tapOn("Popular"));
    EXPECT_EQ(screen->selectedIndex(), 1);
    EXPECT_EQ(rows(table()), (std::vector<long>{1}));
    // Before the delay has passed the tab shows its single placeholder row and has sent nothing.
    // Both are checked first, because the next step moves the time.
    EXPECT_NE(std::dynamic_pointer_cast<NoDataCell>(table().cellForRowAtIndexPath({0, 0})),
              nullptr);
    EXPECT_EQ(requestsTo("/service/trends/getPopularPosts/"), 0u);
    advance(PublicViewController::kFirstLoadDelay);
    ASSERT_TRUE(runUntil([&] { return screen->popularPosts().size() == 7; }));
    // The grid holds three photos to a row, so 7 posts take 3 rows: 3 + 3 + 1. The last row
    // therefore shows its first button and hides the other two.
    EXPECT_EQ(rows(table()), (std::vector<long>{3}));
    table().layoutIfNeeded();
    auto last = std::dynamic_pointer_cast<NewsViewCell>(table().cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(last, nullptr);
    auto buttons = last->photoImageButtons();
    EXPECT_FALSE(buttons[0]->isHidden());
    EXPECT_TRUE(buttons[1]->isHidden());
    EXPECT_TRUE(buttons[2]->isHidden());
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table(), 0), 2);
    ASSERT_TRUE(imagesShown(7));
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "timeline/popular_grid.png"));
}

TEST_F(PublicViewControllerTest, TwoSwitchesWithinTheDelayRequestTwice) {
    popularAnswer(postsJSON(2));
    open(1, false);
    // Choosing the tab that is already selected counts as a switch too. The delayed load from
    // opening is neither cancelled nor merged with this one, so two requests go out once the delay
    // has passed.
    screen->setSelectedIndex(1);
    advance(PublicViewController::kFirstLoadDelay);
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/trends/") == 2; }));
}

TEST_F(PublicViewControllerTest, TabButtonsSwitchStampAndShowTheirSelection) {
    open(0);
    // Stamps left by opening the screen are cleared, so the exact count of two below covers the
    // tap alone.
    kits::KitRecorder::shared().clear();
    ASSERT_TRUE(tapOn("Latest"));
    EXPECT_EQ(screen->selectedIndex(), 2);
    for (long k = 0; k < 3; ++k) {
        // The selected tab swaps its button for its selection picture: with index 2 chosen, button
        // 2 is hidden and picture 2 is the one showing.
        EXPECT_EQ(screen->menuButton(k)->isHidden(), k == 2);
        EXPECT_EQ(screen->selImageView(k)->isHidden(), k != 2);
    }
    auto stamps = uikittest::stamps();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[0].name, uikittest::eventName("500001"));
    EXPECT_EQ(stamps[0].attributes["root"], 0);
    EXPECT_EQ(stamps[1].name, uikittest::eventName("170060"));
    EXPECT_EQ(screen->menuLabel(0)->text(), "Official");
}

TEST_F(PublicViewControllerTest, SwipesMoveBetweenNeighbourTabsOnly) {
    popularAnswer(postsJSON(1));
    open(0);
    // The flag gives the direction the finger moves. Moving left goes to the next tab and moving
    // right to the one before.
    auto swipe = [&](bool left) {
        if (left)
            window->drag({280, 300}, {40, 300}, 4, 0.01);
        else
            window->drag({40, 300}, {280, 300}, 4, 0.01);
    };
    // There is no tab before index 0, so this swipe changes nothing. The third swipe to the left
    // further down checks the same at index 2.
    swipe(false);
    advance(0.5);
    EXPECT_EQ(screen->selectedIndex(), 0);
    swipe(true);
    EXPECT_EQ(screen->selectedIndex(), 1);
    // The transition is read right after the swipe, before time moves on and the animation can end
    // and leave the layer.
    const auto* push = table().layer().transitionForKey("swipe");
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->subtype, ui::TransitionSubtype::FromRight);
    advance(0.5);
    swipe(true);
    advance(0.5);
    EXPECT_EQ(screen->selectedIndex(), 2);
    swipe(true);
    advance(0.5);
    EXPECT_EQ(screen->selectedIndex(), 2);
    swipe(false);
    advance(0.5);
    EXPECT_EQ(screen->selectedIndex(), 1);
}

TEST_F(PublicViewControllerTest, TheLatestTabSearchesHashtagsAsTheUserTypes) {
    LRVHashtag::createOrUpdate("#sunset", LRVHashtag::kTypeSearched);
    advance(1);
    // This tag was written but not searched for, so it is missing from the history of 2 rows and
    // turns up once typing starts a search.
    LRVHashtag::createOrUpdate("#Sunday", LRVHashtag::kTypeWritten);
    advance(1);
    LRVHashtag::createOrUpdate("#moon", LRVHashtag::kTypeSearched);
    open(2);
    auto bar = screen->searchBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->frame(), ui::Rect(0, 60, 320, 44));
    // The search bar takes 44 points from y 60, so the table starts at 60 + 44 = 104.
    EXPECT_EQ(table().frame().y(), 104);
    EXPECT_TRUE(bar->placeholder() == "#NewPhotos" || bar->placeholder() == "#sunset" ||
                bar->placeholder() == "#night");
    // History first, then the suggestions (texts only).
    EXPECT_EQ(rows(table()), (std::vector<long>{2, 3}));
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table(), 0), 0);
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table(), 1), 22);

    auto field = PublicViewController::textFieldInSearchBar(*bar);
    ASSERT_NE(field, nullptr);
    window->tap(centreOf(*field));
    // Typed text gets a leading "#" and is cut at the first space: "sun set" becomes "#sun", with
    // the caret at 4, its end. The search ignores case, so "#sunset" and "#Sunday" both match and
    // section 0 has 2 rows again, though not the same two.
    field->insertText("sun set");
    EXPECT_EQ(bar->text(), "#sun");
    EXPECT_EQ(field->selectedRange().location, 4u) << "the caret stays inside the hashtag";
    EXPECT_EQ(rows(table()), (std::vector<long>{2, 3}));
    EXPECT_EQ(std::dynamic_pointer_cast<LRVHashtagViewCell>(table().cellForRowAtIndexPath({0, 0}))
                  ->hashtagLabel()
                  ->text(),
              "#Sunday");
    field->insertText(" ");
    EXPECT_EQ(bar->text(), "#sun") << "a space typed after the hashtag goes at once";
    // Selecting the 4 characters and deleting them removes the "#" as well. An emptied field must
    // not get a new "#", or the history would not come back.
    field->setSelectedRange({0, 4});
    field->deleteBackward();
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(rows(table()), (std::vector<long>{2, 3})) << "the history again";
    EXPECT_EQ(field->selectedRange().location, 0u);
}

// The latest tab fetches nothing: its suggestions are the server settings as they are held,
// and a change of the settings reloads the table.
TEST_F(PublicViewControllerTest, TheLatestTabFetchesNothingAndShowsTheHeldSuggestions) {
    // The service offers a shorter list than the held one. If the tab fetched the settings on
    // opening, the row count would give it away as well as the request count.
    Json fresh = settings();
    fresh["hashtags"] = {{"default", {"#NewPhotos", "#picnic"}}};
    service.route("GET", "/storage/lirvane-settings/JSON/ios/application_v2.json",
                  CannedResponse::json(fresh));
    open(2);
    EXPECT_EQ(requestsTo("/storage/lirvane-settings/"), 0u);
    EXPECT_EQ(service.requests().size(), 0u);
    EXPECT_EQ(rows(table()), (std::vector<long>{0, 3}));

    // The settings tell their observers themselves.
    LRVApplicationMetadata::sharedInstance().saveAppModesFromJSONResponse(fresh);
    // The row count falls from 3 to 2 without a pull or a tab switch, so the reload came from
    // saving the settings.
    EXPECT_EQ(rows(table()), (std::vector<long>{0, 2}));
    table().layoutIfNeeded();
    auto picnic =
        std::dynamic_pointer_cast<LRVHashtagViewCell>(table().cellForRowAtIndexPath({1, 1}));
    ASSERT_NE(picnic, nullptr);
    EXPECT_EQ(picnic->hashtagLabel()->text(), "#picnic");
}

TEST_F(PublicViewControllerTest, TheLatestTabMatchesItsReference) {
    LRVHashtag::createOrUpdate("#sunset", LRVHashtag::kTypeSearched);
    advance(1);
    LRVHashtag::createOrUpdate("#cat", LRVHashtag::kTypeSearched);
    open(2);
    // The placeholder can be any one of the three suggestions, so it is fixed here to make the
    // picture repeatable.
    screen->searchBar()->setPlaceholder(std::string("#night"));
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "timeline/popular_latest.png"));
}

TEST_F(PublicViewControllerTest, AHistoryPickOpensThatHashtagAndIsRecorded) {
    LRVHashtag::createOrUpdate("#sunset", LRVHashtag::kTypeWritten | LRVHashtag::kTypeSearched);
    service.route("GET", "/service/hashtags/*", CannedResponse::json(page("photos", postsJSON(2))));
    open(2);
    ASSERT_TRUE(tapOn("#sunset"));
    advance(1);
    auto list = std::dynamic_pointer_cast<LikePostViewController>(navigation->topViewController());
    ASSERT_NE(list, nullptr);
    // Hashtag lists and other post lists open in the same controller, so the type of its post
    // manager tells which list was opened.
    auto source = std::dynamic_pointer_cast<LRVHashTagManager>(list->postManager());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->hashtag(), "#sunset");
    EXPECT_EQ(LRVHashtag::objectForPrimaryKey("#sunset")->count, 3);
    // Back on the latest tab, the search stays as it was.
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(screen->selectedIndex(), 2);
    EXPECT_NE(screen->searchBar(), nullptr);
}

TEST_F(PublicViewControllerTest, TheNewestPostsSuggestionOpensTheNewestPosts) {
    service.route("GET", "/service/trends/*", CannedResponse::json(page("newPosts", postsJSON(2))));
    open(2);
    // This suggestion is an exception: it opens the newest posts through their own manager and not
    // a search for the tag, yet it is still recorded in the hashtag history.
    ASSERT_TRUE(tapOn("#NewPhotos"));
    advance(1);
    auto list = std::dynamic_pointer_cast<LikePostViewController>(navigation->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<LRVLatestPhotosManager>(list->postManager()), nullptr);
    EXPECT_EQ(LRVHashtag::objectForPrimaryKey("#NewPhotos")->hashtagType, 1);
}

TEST_F(PublicViewControllerTest, TheSearchButtonOpensTheTypedHashtag) {
    service.route("GET", "/service/hashtags/*", CannedResponse::json(page("photos", postsJSON(1))));
    open(2);
    auto field = PublicViewController::textFieldInSearchBar(*screen->searchBar());
    window->tap(centreOf(*field));
    // The text is typed without "#" and in non-ASCII characters. Both the opened list and the
    // stored history entry must carry the "#" that was put in front.
    field->insertText("夕焼け");
    field->pressReturn();
    advance(1);
    auto list = std::dynamic_pointer_cast<LikePostViewController>(navigation->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<LRVHashTagManager>(list->postManager())->hashtag(),
              "#夕焼け");
    EXPECT_EQ(LRVHashtag::objectForPrimaryKey("#夕焼け")->hashtagType, 1);
}

TEST_F(PublicViewControllerTest, AMemberFollowsFromAnOfficialRow) {
    open(0);
    loadOfficialLists();
    service.route("POST", "/service/follows/follow/v2", [](const auto&) {
        CannedResponse slow =
            CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 251}}}});
        // The delay keeps the answer away until the immediate flip has been checked, so the flip
        // cannot be mistaken for the effect of the response.
        slow.delaySeconds = 0.1;
        return slow;
    });
    kits::KitRecorder::shared().clear();
    auto row = officialCell(3, 0);
    ASSERT_TRUE(row);
    window->tap(centreOf(*row->followButton()));
    // The celebrity comes before the ranked users in this list, so index 0 is user 21, the same
    // user as row 0 of section 3. The stamp counts from one and reports 1 for it.
    auto celebrity = screen->rankingUsers()[0];
    EXPECT_EQ(celebrity->follow(), true) << "flipped at once";
    ASSERT_TRUE(runUntil([&] { return celebrity->followersCount() == 251; }));
    auto request = lastRequestTo("/service/follows/follow/v2");
    EXPECT_EQ(request.formValue("userIdentifier"), "21");
    EXPECT_EQ(request.formValue("follow"), "1");
    auto stamps = uikittest::stamps();
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps[0].name, uikittest::eventName("1910"));
    EXPECT_EQ(stamps[0].attributes["list_number"], 1);
}

TEST_F(PublicViewControllerTest, AFailedFollowFlipsBackAndAFollowOfAnotherMemberStays) {
    open(0);
    loadOfficialLists();
    service.route("POST", "/service/follows/follow/v2",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    // User 13 is already followed, so the tap is an unfollow: the value goes to false at once and
    // returns to true when the service reports the failure.
    auto shop = screen->shopUsers()[1];
    ASSERT_EQ(shop->follow(), true);
    window->tap(centreOf(*officialCell(1, 1)->followButton()));
    EXPECT_EQ(shop->follow(), false);
    ASSERT_TRUE(runUntil([&] { return shop->follow() == true; }));
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);

    service.route("POST", "/service/follows/follow/v2", [](const auto&) {
        CannedResponse slow =
            CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}});
        slow.delaySeconds = 0.1;
        return slow;
    });
    runUntilQuiet();  // the first tap's requests are all in the count
    const auto sent = service.requestCount();
    window->tap(centreOf(*officialCell(1, 1)->followButton()));
    // The request must be on its way before the member changes. The failure then arrives 0.1
    // seconds later for a member who is no longer signed in, and it must not touch the value. The
    // shop pointer stays usable although the change of member empties the lists.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == sent + 1; }));
    accounttest::becomeMember(8);
    runUntilQuiet();
    EXPECT_EQ(shop->follow(), false) << "another member: the flip stays";
}

TEST_F(PublicViewControllerTest, ADeviceOnlyUserRegistersThenTheFollowIsSentAndTheTabReloads) {
    LRVAccountManager::setLevelToROMForced();
    // The user is put straight into the shared store before the screen opens, so the tab is not
    // empty and has no first load to make. That is what lets the request count be 0 after the tap.
    LRVCelebritiesDataManager::sharedManager().rankingUsers().push_back(
        User::initWithDictionary(officialJSON(31, "Ranked")["user"]));
    open(0);
    window->tap(centreOf(*officialCell(3, 0)->followButton()));
    advance(1);
    ASSERT_NE(LRVRegistrationNavigationController::shownNavigationController(), nullptr);
    EXPECT_EQ(LRVRegistrationNavigationController::shownNavigationController()->previousViewType(),
              6);
    EXPECT_EQ(service.requestCount(), 0u);

    // Registration is played out by becoming a member and then closing the registration screen.
    // The member and both answers must be in place before the dismissal, since that is what sends
    // the held-back follow and reloads the tab.
    accounttest::becomeMember(7);
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 1}}}}));
    officialAnswer(Json::array(), Json::array(), Json::array({officialJSON(31, "Ranked", true)}));
    LRVRegistrationNavigationController::dismiss();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/follows/") == 1; }));
    ASSERT_TRUE(
        runUntil([&] { return requestsTo("/service/trends/getOfficialRanking/v2/token-7") >= 1; }));
    advance(1);
    EXPECT_EQ(LRVRegistrationNavigationController::shownNavigationController(), nullptr);
}

TEST_F(PublicViewControllerTest, AGridPhotoOpensItsPost) {
    // The posts are numbered downwards from 50, so they are 50, 49, 48, 47 and 46.
    popularAnswer(postsJSON(5, 50));
    open(1);
    advance(PublicViewController::kFirstLoadDelay);
    ASSERT_TRUE(runUntil([&] { return screen->popularPosts().size() == 5; }));
    table().layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<NewsViewCell>(table().cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(row, nullptr);
    kits::KitRecorder::shared().clear();
    // Row 1, button 1 is index 1 * 3 + 1 = 4 in the list, which is post 46. The stamp's
    // list_number counts from one and is therefore 5.
    window->tap(centreOf(*row->photoImageButtons()[1]));
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "no second tap for a second";
    advance(1);
    auto post = std::dynamic_pointer_cast<PostViewController>(navigation->topViewController());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->post(), screen->popularPosts()[4]);
    EXPECT_EQ(post->previousControllerType(), PreviousControllerType::PopularTab);
    EXPECT_EQ(post->previousActionType(), PreviousActionType::PopularTab);
    auto stamps = uikittest::stamps();
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps[0].name, uikittest::eventName("1990"));
    EXPECT_EQ(stamps[0].attributes["list_number"], 5);
    EXPECT_EQ(stamps[0].attributes["photo_id"], 46);

    // Deleting it there takes it out of the grid and the archive.
    post->deleteCompleteHandler()(post->post());
    EXPECT_EQ(screen->popularPosts().size(), 4u);
    // Dropping the shared manager makes the next call build a new one from the archive. Its 4
    // posts prove that the deletion was stored and not just made in memory.
    foundation::Shared<PopularDataManager>::reset();
    EXPECT_EQ(PopularDataManager::sharedManager().populars().size(), 4u);
}

TEST_F(PublicViewControllerTest, ProfilesAndUserListsOpenFromOfficialRows) {
    open(0);
    loadOfficialLists();
    window->tap(centreOf(*officialCell(3, 0)->userNameButton()));
    advance(1);
    auto profile =
        std::dynamic_pointer_cast<LRVProfileViewController>(navigation->topViewController());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->user()->identifier(), 21);
    EXPECT_TRUE(profile->transNavi());
    EXPECT_EQ(profile->previousControllerType(), PreviousControllerType::Other);
    // A follow the service answered on the profile: the row shows it on the way back.
    MemberRelationsHub::sharedHub().publish(
        {.identifier = 21, .follow = true, .block = std::nullopt, .followersCount = 300});
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(screen->rankingUsers()[0]->follow(), true);
    EXPECT_EQ(screen->rankingUsers()[0]->followersCount(), 300);
    EXPECT_EQ(officialCell(3, 0)->followButton()->titleForState(ui::ControlStateNormal),
              "Following");

    window->tap(centreOf(*officialCell(3, 0)->followerCountButton()));
    advance(1);
    auto users = std::dynamic_pointer_cast<UsersViewController>(navigation->topViewController());
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->type(), UsersViewController::kTypeFollowers);
    EXPECT_EQ(users->identifier(), 21);
}

TEST_F(PublicViewControllerTest, EachAppearanceShowsTheNextAlertWithItsPicture) {
    // The launch sets the alerts' class-wide message height.
    ui::appearance<KVTCustomAlertView>().set("messageMaximumHeight",
                                             &KVTCustomAlertView::setMessageMaximumHeight, 400.f);
    // The alerts are set up before the screen opens because its appearance is what shows one. A
    // has an English message; B has no messages, so its title comes out empty.
    LRVPopularsAlertManager::makePopularAlerts(
        {{"alerts",
          {{"popularsAlerts",
            Json::array(
                {{{"alertId", "A"},
                  {"imageurl", url(2)},
                  {"messages",
                   {{{"locale", "en"},
                     {"title", "Spring contest"},
                     {"message", "Post your best cherry blossoms!"}}}}},
                 {{"alertId", "B"}, {"imageurl", url(3)}, {"messages", Json::array()}}})}}}});
    open(0);
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    auto alert = KVTCustomAlertView::currentAlertView();
    EXPECT_EQ(alert->title(), "Spring contest");
    EXPECT_EQ(alert->message(), "Post your best cherry blossoms!");
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "timeline/popular_alert.png"));
    // The first alert has to be closed and gone before the screen appears again; otherwise the
    // second wait would be met by the old alert.
    ASSERT_TRUE(tapOn("OK"));
    advance(1);
    // Pushing another screen and popping it makes this one appear a second time, and that brings
    // up the next alert. The pushed screen plays no other part.
    navigation->pushViewController(
        std::make_shared<PostViewController>(TimelinePortAdapters::make()), false);
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->title(), "") << "no message in English";
}

TEST_F(PublicViewControllerTest, AClearedStoreAndAnIdentityChangeReloadTheTab) {
    open(0);
    loadOfficialLists();
    EXPECT_EQ(screen->shopUsers().size(), 2u);
    officialAnswer(Json::array(), Json::array(), Json::array());
    accounttest::becomeMember(8);
    // The lists are empty and a load is marked as running straight after the change of member,
    // before time moves. The previous member's follow states are therefore not left on show while
    // the new answer is awaited.
    EXPECT_TRUE(screen->shopUsers().empty()) << "the cleared store";
    EXPECT_TRUE(screen->isLoading());
    // The new request carries the new member's token. The wait ends when it is recorded, whatever
    // the service answers.
    ASSERT_TRUE(
        runUntil([&] { return requestsTo("/service/trends/getOfficialRanking/v2/token-8") == 1; }));
}

}  // namespace
