#include <functional>

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/profile/LRVFollowButton.h"
#include "app/profile/LRVPostViewCell.h"
#include "app/profile/LRVProfileTabButton.h"
#include "app/profile/LRVProfileTabView.h"
#include "app/profile/LRVProfileTimelineDataSource.h"
#include "app/profile/LRVProfileTimelineLegacyDataSource.h"
#include "app/profile/LRVProfileView.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LRVLikeButton.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/PreviewImageView.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/PublicViewController.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineScenes.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

namespace {

using testsupport::CannedResponse;
using namespace profiletest;
using foundation::localizedString;

// An ordinary user's profile driven through the window: the post menu, report, delete
// and the sign-up gates of a device-only user.
class ProfileTimelineFlowTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LRVProfileViewController> screen;

    void SetUp() override {
        // The base set-up comes first and the scenes are registered before a test calls open(),
        // since the profile reaches its post and liked-posts screens through them.
        ScreenFixture::SetUp();
        // The post and liked-posts scenes the profile opens belong to the timeline.
        TimelineScenes::registerScenes(TimelinePortAdapters::make());
        ProfileScenes::registerScenes(ProfilePortAdapters::make());
        service.useForAllEndpoints();
        timelinetest::servePhotos(service);
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    }
    void TearDown() override {
        // The current alert is global, so one left open would still be there for the next test.
        // Each gets a second to close before the next look.
        while (KVTCustomAlertView::currentAlertView()) {
            KVTCustomAlertView::currentAlertView()->dismiss();
            advance(1);
        }
        ui::Application::sharedApplication().setDelegate(nullptr);
        // A handler set by a test may capture that test's local variables by reference, and these
        // are gone by now, so it must not stay installed.
        ui::Application::sharedApplication().setOpenURLHandler(nullptr);
        ScreenFixture::TearDown();
    }
    // Serves the profile and first page of user `identifier` for a member and for the
    // device-only paths alike.
    void serveProfile(std::int64_t identifier, const Json& posts) {
        const std::string id = std::to_string(identifier);
        const auto account =
            CannedResponse::json({{"status", 1}, {"account", userJSON(identifier, "Ann")}});
        const auto feed = CannedResponse::json(feedPage(posts));
        // Member paths carry the token of member 7, so another member would find no answer here.
        // The device-only paths have no token and use the "r" variants. Both feeds end in /0, the
        // first page; a test that pages further adds its own route.
        service.route("GET", "/service/accounts/get/v3/token-7/" + id, account);
        service.route("GET", "/service/accounts/get/v3r/" + id, account);
        service.route("GET", "/service/timelines/getUserFeed/v2/token-7/" + id + "/0", feed);
        service.route("GET", "/service/timelines/getUserFeed/v2r/" + id + "/0", feed);
    }
    void open(std::int64_t identifier) {
        screen = LRVProfileViewController::defaultViewController();
        // The user starts with nothing but an identifier, so a display name appearing later proves
        // that the account answer was taken in.
        screen->prepareWithUser(User::initWithDictionary({{"identifier", identifier}}));
        showInTabs(screen);
        ASSERT_TRUE(runUntil([&] {
            return !LRVUsersProfileDataManager::sharedManager().isLoading() &&
                   screen->user()->displayName().has_value();
        }));
        // The first page of posts comes by a request of its own, which may still be on its
        // way when the profile shows.
        ASSERT_TRUE(runUntilQuiet());
        // Letting time pass can set off more requests, such as a reload of the feed, so the quiet
        // wait is repeated before the table is laid out.
        advance(1);
        ASSERT_TRUE(runUntilQuiet());
        screen->tableView()->layoutIfNeeded();
    }
    // Counts over the whole log of the test, not since the last call. A check for new requests
    // therefore needs the earlier figure or an exact total.
    std::size_t requestsTo(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
    // Null when the row has no cell or holds another kind, such as the load-more row.
    std::shared_ptr<LRVPostViewCell> postCell(long row) {
        return std::dynamic_pointer_cast<LRVPostViewCell>(
            screen->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Taps a control of the post cell at `row`.
    void tapInCell(long row, const std::function<std::shared_ptr<ui::View>(LRVPostViewCell&)>& of) {
        // Scrolled into view first, as a person would.
        screen->tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top,
                                                    false);
        screen->tableView()->layoutIfNeeded();
        // Looked up only after the scroll, because scrolling may give the row another cell. That
        // is why callers pass a function picking the control and not the control itself.
        auto cell = postCell(row);
        ASSERT_TRUE(cell);
        auto target = of(*cell);
        window->tap(centreOf(*target));
        advance(1);
    }
    static std::shared_ptr<ui::ActionSheet> findSheet(const std::shared_ptr<ui::View>& view) {
        // Depth first, starting with the view itself. A hidden sheet ends its own branch with
        // null, and the search goes on with the next sibling.
        if (auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(view))
            return sheet->isVisible() ? sheet : nullptr;
        for (const auto& child : view->subviews())
            if (auto found = findSheet(child))
                return found;
        return nullptr;
    }
    // Gives an empty list when no sheet is visible, so a menu that failed to open shows up as a
    // mismatch of titles.
    std::vector<std::string> sheetTitles() {
        std::vector<std::string> titles;
        if (auto sheet = findSheet(window))
            for (long i = 0; i < sheet->numberOfButtons(); ++i)
                titles.push_back(sheet->buttonTitleAtIndex(i).value_or(""));
        return titles;
    }
    // Also takes membership away again in the middle of a test, as the comment gate needs after
    // the follow gate has signed the user up.
    static void becomeDeviceOnly() { LRVAccountManager::setLevelToROMForced(); }
    // The sign-up flow opened by a gate, finished as a new member 7.
    void finishSignUp() {
        ASSERT_TRUE(LRVRegistrationNavigationController::shownNavigationController());
        // Membership comes before the dismissal, so an action that resumes when the flow closes
        // already finds a member.
        accounttest::becomeMember(7);
        LRVRegistrationNavigationController::dismiss();
        advance(1);
    }
    // Taps the alert's button titled `title`.
    bool tapAlertButton(const std::string& title) {
        // False means that there is no alert or no button with this title. Callers assert the
        // result, otherwise a missing button would look like a tap without effect.
        auto alert = KVTCustomAlertView::currentAlertView();
        if (!alert)
            return false;
        for (const auto& button : alert->buttons()) {
            if (button->titleForState(ui::ControlStateNormal) == title) {
                window->tap(centreOf(*button));
                // The button's handler runs once the close animation has played.
                for (int step = 0; step < 10; ++step)
                    advance(0.1);
                return true;
            }
        }
        return false;
    }
    static long signUpViewType() {
        auto flow = LRVRegistrationNavigationController::shownNavigationController();
        // -1 stands for no open flow. The gates are told apart by this number: the tests expect 7
        // from a like, 6 from a follow and 17 from a comment.
        return flow ? flow->previousViewType() : -1;
    }
};

// Ownership follows from the identifiers: the member is 7 and the post's author is the profile's
// user, so profile 7 is the own-post case and 42 another's. The numbers in the string keys do not
// follow the order on the sheet.
TEST_F(ProfileTimelineFlowTest, ThePostMenuDependsOnOwnershipAndMembership) {
    const std::string tweet = localizedString("SNS_POST_ACTIONSHEET_BUTTON_3");
    const std::string remove = localizedString("SNS_POST_ACTIONSHEET_BUTTON_4");
    const std::string report = localizedString("SNS_POST_ACTIONSHEET_BUTTON_2");
    const std::string cancel = localizedString("SNS_POST_ACTIONSHEET_BUTTON_1");
    struct Case {
        const char* who;
        std::int64_t profile;
        bool member;
        std::vector<std::string> titles;
        Json viewType;  // of "3240", null when none is stamped
    };
    const Case cases[] = {
        {"own post", 7, true, {tweet, remove, cancel}, 1},
        {"member on another's", 42, true, {tweet, report, cancel}, 2},
        {"device-only on another's", 42, false, {tweet, cancel}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // The cases share one test, so the stamps are cleared for each; otherwise the second case
        // would count the first one's 3240 as well.
        kits::KitRecorder::shared().clear();
        if (c.member)
            accounttest::becomeMember(7);
        else
            becomeDeviceOnly();
        serveProfile(c.profile, Json::array({postJSON(500, c.profile)}));
        open(c.profile);
        // Row 0 is already a post, because these profiles use the legacy layout without an info
        // row.
        tapInCell(0, [](LRVPostViewCell& cell) { return cell.menuButton(); });
        EXPECT_EQ(sheetTitles(), c.titles);
        const auto stamped = stampsOf("3240");
        if (c.viewType.is_null()) {
            EXPECT_TRUE(stamped.empty());
        } else {
            ASSERT_EQ(stamped.size(), 1u);
            EXPECT_EQ(stamped[0].attributes.value("view_type", Json()), c.viewType);
        }
        // Closes the sheet before the next case, whose search would otherwise find this one first.
        ASSERT_TRUE(tapOn(cancel));
        advance(1);
    }
}

// Follows a report through its stages: the menu item raises an alert and stamps 3310, the OK
// button sends the request, and the progress overlay then shows the completion text. Stamp 3320 is
// read after that.
TEST_F(ProfileTimelineFlowTest, AReportIsConfirmedThenSent) {
    accounttest::becomeMember(7);
    serveProfile(42, Json::array({postJSON(500, 42)}));
    service.route("POST", "/service/report/v1", CannedResponse::json({{"status", 1}}));
    open(42);
    tapInCell(0, [](LRVPostViewCell& cell) { return cell.menuButton(); });
    ASSERT_TRUE(tapOn(localizedString("SNS_POST_ACTIONSHEET_BUTTON_2")));
    advance(1);
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), localizedString("SNS_POST_ACTIONSHEET_ALERT_MESSAGE"));
    EXPECT_EQ(stampsOf("3310").size(), 1u);
    EXPECT_EQ(requestsTo("/service/report/"), 0u) << "nothing before the confirmation";
    ASSERT_TRUE(tapAlertButton(localizedString("SNS_POST_ACTIONSHEET_ALERT_OK")));
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/report/") == 1; }));
    // The request count shows that the report arrived, not that its answer was handled, so the
    // overlay's text is awaited separately.
    ASSERT_TRUE(runUntil([&] {
        return ui::ProgressOverlay::sharedView()->status() ==
               localizedString("SNS_POST_ACTIONSHEET_ALERT_COMPLETE");
    }));
    const auto done = stampsOf("3320");
    ASSERT_EQ(done.size(), 1u);
    // 2 is the value the post menu also stamps on another user's post. The user is 42, the author
    // of the reported post, not member 7 who reports it.
    EXPECT_EQ(done[0].attributes.value("view_type", Json()), Json(2));
    EXPECT_EQ(done[0].attributes.value("user_id", Json()), Json(42));
}

TEST_F(ProfileTimelineFlowTest, DeletingOwnPostRemovesTheRowAndLowersTheCount) {
    accounttest::becomeMember(7);
    serveProfile(7, Json::array({postJSON(500, 7), postJSON(499, 7)}));
    service.route("DELETE", "/service/timelines/post/v1",
                  CannedResponse::json({{"status", 1}, {"identifier", 500}}));
    open(7);
    auto table = screen->tableView();
    // Two posts and the load-more row.
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    auto header = std::dynamic_pointer_cast<LRVProfileView>(screen->profileView());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->photoLabel()->text(), "12");

    // Cancelling the confirmation sends nothing.
    tapInCell(0, [](LRVPostViewCell& cell) { return cell.menuButton(); });
    ASSERT_TRUE(tapOn(localizedString("SNS_POST_ACTIONSHEET_BUTTON_4")));
    advance(1);
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              localizedString("SNS_POST_ACTIONSHEET_DELETE_MESSAGE"));
    // Cancelling closes the alert as well as the sheet before it, so the second attempt starts
    // from the post's menu again.
    ASSERT_TRUE(tapAlertButton(localizedString("ACTION_SHEET_MENU_CANCEL")));
    advance(1);
    EXPECT_EQ(requestsTo("/service/timelines/post/"), 0u);

    tapInCell(0, [](LRVPostViewCell& cell) { return cell.menuButton(); });
    ASSERT_TRUE(tapOn(localizedString("SNS_POST_ACTIONSHEET_BUTTON_4")));
    advance(1);
    ASSERT_TRUE(tapAlertButton(localizedString("SNS_POST_ACTIONSHEET_DELETE_OK")));
    ASSERT_TRUE(runUntil([&] { return table->numberOfRowsInSection(0) == 2; }));
    EXPECT_EQ(requestsTo("/service/timelines/post/"), 1u);
    // The count falls from the 12 the server gave to 11. It is lowered by one and not recounted
    // from the rows, of which a single post is left.
    EXPECT_EQ(screen->user()->photosCount(), 11);
    EXPECT_EQ(header->photoLabel()->text(), "11") << "the header follows the count";
    // Post 499 moves up into row 0 once 500 is gone.
    EXPECT_EQ(postCell(0)->post()->identifier(), 499);
    const auto cached =
        LRVUsersProfileDataManager::sharedManager().cachedUsersTimelinePostsWithIdentifier(7);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), 1u) << "the cache file loses the post too";
}

TEST_F(ProfileTimelineFlowTest, AFailedDeleteKeepsTheRows) {
    accounttest::becomeMember(7);
    serveProfile(7, Json::array({postJSON(500, 7)}));
    // The refusal lies in the body's status 0 and its error code; no HTTP error status is passed.
    service.route("DELETE", "/service/timelines/post/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    open(7);
    tapInCell(0, [](LRVPostViewCell& cell) { return cell.menuButton(); });
    ASSERT_TRUE(tapOn(localizedString("SNS_POST_ACTIONSHEET_BUTTON_4")));
    advance(1);
    ASSERT_TRUE(tapAlertButton(localizedString("SNS_POST_ACTIONSHEET_DELETE_OK")));
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/timelines/post/") == 1; }));
    // The wait above ends when the service has the request, which can be before the app has dealt
    // with the answer. The extra second gives a wrongly removed row time to vanish.
    advance(1);
    // One post and the load-more row, as before the attempt.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->user()->photosCount(), 12);
}

// A device-only user's like opens sign-up; once a member, the like is sent for the post
// the button still shows.
TEST_F(ProfileTimelineFlowTest, ALikeAfterSignUpIsSent) {
    becomeDeviceOnly();
    serveProfile(42, Json::array({postJSON(500, 42), postJSON(499, 42)}));
    service.route("POST", "/service/likes/add/v1",
                  CannedResponse::json({{"status", 1}, {"likes", {{"result", 1}, {"count", 1}}}}));
    open(42);
    // User 42 is no seller here, so the screen must have picked the legacy source, which puts the
    // first post in row 0.
    ASSERT_TRUE(
        std::dynamic_pointer_cast<LRVProfileTimelineLegacyDataSource>(screen->dataSource()));
    tapInCell(0, [](LRVPostViewCell& cell) { return cell.likeButton(); });
    EXPECT_EQ(signUpViewType(), 7);
    // The gate holds the like back: nothing is sent until sign-up is finished.
    EXPECT_EQ(requestsTo("/service/likes/"), 0u);
    finishSignUp();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/likes/add/v1") == 1; }));
    // The button taking touches again marks the end of the request, so the post's liked state is
    // read only after that.
    ASSERT_TRUE(runUntil([&] { return postCell(0)->likeButton()->isUserInteractionEnabled(); }));
    EXPECT_TRUE(postCell(0)->post()->liked());
}

TEST_F(ProfileTimelineFlowTest, ALikeIsDroppedWhenTheButtonNowShowsAnotherPost) {
    becomeDeviceOnly();
    serveProfile(42, Json::array({postJSON(500, 42), postJSON(499, 42)}));
    open(42);
    // Held through the whole test, so the checks at the end look at the same cell that was tapped
    // and not at whatever row 0 shows by then.
    auto cell = postCell(0);
    tapInCell(0, [](LRVPostViewCell& c) { return c.likeButton(); });
    ASSERT_EQ(signUpViewType(), 7);
    // Meanwhile the cell was reused for the other post.
    cell->setPost(Post::initWithDictionary(postJSON(499, 42)));
    finishSignUp();
    // Nothing is expected to arrive, so there is no condition to wait for; two seconds give an
    // unwanted like time to show up.
    advance(2);
    EXPECT_EQ(requestsTo("/service/likes/"), 0u);
    EXPECT_FALSE(cell->likeButton()->on());
}

TEST_F(ProfileTimelineFlowTest, FollowAndCommentGatesOpenSignUpThenAct) {
    becomeDeviceOnly();
    serveProfile(42, Json::array({postJSON(500, 42)}));
    // The answer's count of 6 is one more than the followerCount of 5 that userJSON gives.
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 6}}}}));
    open(42);
    auto header = std::dynamic_pointer_cast<LRVProfileView>(screen->profileView());
    ASSERT_TRUE(header);
    window->tap(centreOf(*header->userFollowButton()));
    advance(1);
    EXPECT_EQ(signUpViewType(), 6);
    EXPECT_EQ(requestsTo("/service/follows/"), 0u);
    finishSignUp();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/follows/follow/v2") == 1; }));
    // The button turns on later than the request arrives, so this needs its own wait.
    ASSERT_TRUE(runUntil([&] { return header->userFollowButton()->on(); }));

    // The comment gate, from a device-only user again.
    becomeDeviceOnly();
    tapInCell(0, [](LRVPostViewCell& cell) { return cell.commentButton(); });
    EXPECT_EQ(signUpViewType(), 17);
    // The gate must not push the post screen behind the sign-up flow; the profile stays on top
    // until sign-up is done.
    EXPECT_EQ(navigation->topViewController(), screen);
    // The post screen sends requests of its own when it opens, so a general answer is in place
    // before sign-up ends.
    service.route("GET", "/service/*", CannedResponse::json({{"status", 1}}));
    finishSignUp();
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<PostViewController>(navigation->topViewController()) !=
               nullptr;
    }));
    // The held-back tap and its continuation after sign-up together leave one stamp.
    EXPECT_EQ(stampsOf("3230").size(), 1u);
}

}  // namespace

namespace {

TEST_F(ProfileTimelineFlowTest, ScrollingToTheEndLoadsTheNextPage) {
    accounttest::becomeMember(7);
    serveProfile(42, postsJSON(10, 1000));
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/991",
                  CannedResponse::json(feedPage(postsJSON(9, 990))));
    open(42);
    auto table = screen->tableView();
    // Ten posts and the load-more row. The next page must not be asked for yet, as the end of the
    // list has not come into view.
    ASSERT_EQ(table->numberOfRowsInSection(0), 11);
    EXPECT_EQ(requestsTo("/service/timelines/getUserFeed/v2/token-7/42/991"), 0u);
    // A person swipes up until the end of the list comes into view.
    const ui::Point from = centreOf(*table);
    // Stops at the first change of the row count; the limit of 40 swipes keeps a list that never
    // grows from looping forever.
    for (int swipe = 0; swipe < 40 && table->numberOfRowsInSection(0) == 11; ++swipe) {
        window->drag(from, {from.x, from.y - 250}, 5, 0.02);
        advance(1);
    }
    // Ten posts plus nine plus the load-more row, which stays in the table even when nothing
    // follows.
    ASSERT_TRUE(runUntil([&] { return table->numberOfRowsInSection(0) == 20; }));
    EXPECT_EQ(requestsTo("/service/timelines/getUserFeed/v2/token-7/42/991"), 1u);
    // A short page ends the list: further swipes ask for nothing more.
    for (int swipe = 0; swipe < 40; ++swipe) {
        window->drag(from, {from.x, from.y - 250}, 5, 0.02);
        advance(1);
    }
    EXPECT_EQ(requestsTo("/service/timelines/getUserFeed/"), 3u)
        << "two first pages (load and reload) and one next page";
}

TEST_F(ProfileTimelineFlowTest, ASellersTabsSwitchByTouchAndKeepTheirRows) {
    accounttest::becomeMember(7);
    // Set before the profile opens, because the screen picks its type, tabs and data source from
    // this list of seller identifiers.
    LRVApplicationMetadata::sharedInstance().userDefaults().setValue(Json::array({42}),
                                                                     "sellerUserIDs");
    serveProfile(42, postsJSON(3, 500));
    open(42);
    ASSERT_EQ(screen->profileType(), 1u);
    auto tabs = screen->tabView();
    ASSERT_TRUE(tabs);
    auto timeline = std::dynamic_pointer_cast<LRVProfileTimelineDataSource>(screen->dataSource());
    ASSERT_TRUE(timeline);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 5) << "info, three posts, more";
    EXPECT_TRUE(tabs->tabButtonForType(0)->isSelected());

    window->tap(centreOf(*tabs->tabButtonForType(1)));
    advance(1);
    EXPECT_EQ(screen->selectedTabType(), 1u);
    EXPECT_TRUE(tabs->tabButtonForType(1)->isSelected());
    EXPECT_FALSE(tabs->tabButtonForType(1)->isUserInteractionEnabled()) << "the chosen tab rests";
    // Each tab has its own data source, so choosing the products tab swaps the one behind the
    // table.
    EXPECT_NE(screen->dataSource(), timeline);
    EXPECT_EQ(stampsOf("401000").size(), 1u);

    // The log already holds the feed requests made by opening the profile, so the reload further
    // down shows only as growth over this figure.
    const auto pages = requestsTo("/service/timelines/getUserFeed/");
    // The bar is the section's header: the products tab's rows decide whether it is on
    // screen, so the way back is pressed on the button itself.
    tabs->tabButtonForType(0)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    EXPECT_EQ(screen->selectedTabType(), 0u);
    EXPECT_EQ(screen->dataSource(), timeline) << "the same source, kept with its posts";
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 5);
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/timelines/getUserFeed/") > pages; }))
        << "the timeline tab reloads";
}

}  // namespace

namespace {

// The user model's seller test answers from the server's seller list as soon as a profile
// works out its type, so a URL-scheme entry starts a seller on the products tab.
TEST_F(ProfileTimelineFlowTest, TheURLSchemeEntryStartsASellerOnTheProductsTab) {
    accounttest::becomeMember(7);
    LRVApplicationMetadata::sharedInstance().userDefaults().setValue(Json::array({42}),
                                                                     "sellerUserIDs");
    // The expected profile type and starting tab for a user identifier: 42 is on the seller list,
    // 43 is not.
    struct Case {
        std::int64_t identifier;
        unsigned long type;
        unsigned long tab;
    };
    for (const Case c : {Case{42, 1, 1}, Case{43, 0, 0}}) {
        SCOPED_TRACE(c.identifier);
        auto profile = LRVProfileViewController::defaultViewController();
        auto user = User::initWithDictionary({{"identifier", c.identifier}});
        // No answer is routed and the screen is never shown, so type and tab must be settled
        // within this call. A seller opened through prepareWithUser, as in the tabs test, starts
        // on tab 0 instead.
        profile->prepareForURLSchemeWithUser(user);
        EXPECT_EQ(user->isSeller(), c.type == 1);
        EXPECT_EQ(profile->profileType(), c.type);
        EXPECT_EQ(profile->selectedTabType(), c.tab);
    }
}

}  // namespace

namespace {

// What the header of an ordinary profile opens: a tapped hashtag its posts, the banner its
// address through the platform, the icon a preview only with a full-size address.
TEST_F(ProfileTimelineFlowTest, TheHeaderOpensHashtagsTheBannerAndTheIconPreview) {
    accounttest::becomeMember(7);
    // Routed by hand because serveProfile offers no way to add fields. Only the member paths are
    // needed, as member 7 stays signed in throughout.
    Json user = userJSON(42, "Ann");
    user["description"] = "Sea pictures #ocean";
    // Type 2 goes together with the banner image, the same pair that makes the info row taller in
    // the data source tests.
    user["userType"] = 2;
    user["bannerImage"] = service.url("/img/3.png");
    user["bannerUrl"] = "https://example.com/shop";
    user["iconFile"] = service.url("/img/1.png");
    const auto account = CannedResponse::json({{"status", 1}, {"account", user}});
    service.route("GET", "/service/accounts/get/v3/token-7/42", account);
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/42/0",
                  CannedResponse::json(feedPage(Json::array())));
    auto application = std::make_shared<ui::ApplicationDelegate>();
    application->setWindow(window);
    ui::Application::sharedApplication().setDelegate(application);
    std::vector<std::string> opened;
    ui::Application::sharedApplication().setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    open(42);
    auto header = std::dynamic_pointer_cast<LRVProfileView>(screen->profileView());
    ASSERT_TRUE(header);

    // The banner hands its address to the platform and is stamped.
    ASSERT_FALSE(header->bannerButton()->isHidden());
    window->tap(centreOf(*header->bannerButton()));
    // Comparing with a list of one also proves that a single tap opens the address just once.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/shop"});
    EXPECT_EQ(stampsOf("3400").size(), 1u);

    // No full-size address: the icon opens nothing.
    ASSERT_TRUE(runUntil([&] {
        // Waits for the icon's image, so that the missing full-size address is the only reason
        // left for the tap to open nothing.
        return !header->profileImageButton()->imageForState(ui::ControlStateNormal).empty();
    }));
    window->tap(centreOf(*header->profileImageButton()));
    advance(1);
    EXPECT_EQ(PreviewImageView::current(), nullptr);
    // The address is put on the user while the screen is showing, and the same tap now opens the
    // preview, so the address is looked up at the time of the tap.
    screen->user()->setIconFileFullsize(service.url("/img/1.png"));
    window->tap(centreOf(*header->profileImageButton()));
    advance(1);
    EXPECT_NE(PreviewImageView::current(), nullptr);
    // The preview has to be gone before the hashtag is tapped, or it could take the touch meant
    // for the label.
    PreviewImageView::dismiss();
    advance(1);

    // The hashtag where a person sees it.
    auto label = header->selfIntroductionLabel();
    std::optional<ui::Point> hashtag;
    const ui::Rect bounds = label->bounds();
    // Probes the label every two points, row by row, until a link answers; both loops stop once a
    // point is found. The point is moved one to the right, further into the link and off its edge,
    // and converted with a null view to the window coordinates that window->tap expects.
    for (double y = 1; y < bounds.height() && !hashtag; y += 2)
        for (double x = 1; x < bounds.width() && !hashtag; x += 2)
            if (label->linkAtPoint({x, y}))
                hashtag = label->convertPointToView({x + 1, y}, nullptr);
    // Without a link in the description the scan ends empty, and the test stops here before using
    // the point.
    ASSERT_TRUE(hashtag);
    window->tap(*hashtag);
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<LikePostViewController>(navigation->topViewController()));
}

}  // namespace
