#include "app/news/NotificationViewController.h"

#include <gtest/gtest.h>

#include "app/account/SettingTileViewController.h"
#include "app/news/FollowerNotificationManager.h"
#include "app/news/NoticePostButton.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationRomViewController.h"
#include "app/news/NotificationUser.h"
#include "app/news/NotificationViewCell.h"
#include "app/points/SettingIncentiveWallpapersViewController.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/UsersViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVStoryboards.h"
#include "app/timeline/PostPictures.h"
#include "app/timeline/PostViewController.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UikitTestSupport.h"
#include "app/usage/FakeUserLog.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

// Keeps what a test shares between its steps: the service, the screen, its navigation stack and
// the stamp log. The base class supplies the window, the touches and the clock, so its SetUp has
// to run before anything here.
class NotificationViewControllerTest : public uikittest::WindowFixture {
  protected:
    // Lives until the fixture itself is destroyed, after TearDown, so it is still there while the
    // screen and its stack are released.
    testsupport::StandInService service;
    std::shared_ptr<NotificationViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<usagetest::FakeUserLog> log;

    // The service takes over the endpoints before a test builds a screen, so the first load
    // already goes to it. Scenes must be registered here too, as show() gets the screen from the
    // storyboard by identifier.
    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        posttest::servePhotos(service);
        LRVStoryboards::registerScenes();
        log = usagetest::FakeUserLog::install();
    }
    // The overlay goes first, then the test's own references to the screen and its stack, and the
    // base class ends last. A new member that holds views belongs before the base call as well.
    void TearDown() override {
        ui::ProgressOverlay::dismiss();
        screen.reset();
        navigation.reset();
        WindowFixture::TearDown();
    }
    // The last part is the service's number for a list: 0 for the member's own news, 1 for the
    // news of followed people. The screen numbers its segments the other way round, with
    // selectedIndex 1 for the own list, so the two must not be mixed up.
    std::string listPath(int list) {
        return "/service/news/getNotifications/v4/token-42/" + std::to_string(list);
    }
    // A follow of 1 means the member already follows this user. The picture address is built from
    // the identifier, so user 7 gets /img/7.
    Json user(int identifier, const std::string& name, int follow) {
        return {{"identifier", identifier},
                {"displayName", name},
                {"follow", follow},
                {"targetFile", service.url("/img/" + std::to_string(identifier))}};
    }
    // Identifiers count up from fixed bases so that a post can be told from its position: posts(2)
    // gives posts 500 and 501 with comments 900 and 901 and pictures /img/20 and /img/21.
    Json posts(int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"identifier", 500 + i},
                            {"commentIdentifier", 900 + i},
                            {"targetFile", service.url("/img/" + std::to_string(20 + i))}});
        return list;
    }
    // Six items whose order the tests rely on, as they address rows by index. Rows 0 and 5 are
    // both about user 7, which lets a test see one follow reach two rows. Row 1 has five posts,
    // row 2 one, row 3 has no user, and row 4 carries the link to wallpaper group 3. The
    // description there holds a backslash and the letter n as two characters, not a line break.
    Json ownList() {
        return Json::array(
            {{{"notificationIdentifier", 1},
              {"action", 0},
              {"created", "2026-01-01 00:00:00"},
              {"user", user(7, "Ann", 0)},
              {"targetUser", user(42, "Me", 0)}},
             {{"notificationIdentifier", 2},
              {"action", 12},
              {"created", "2026-01-01 00:00:00"},
              {"otherUsersCount", 0},
              {"postsCount", 5},
              {"user", user(8, "Bo", 1)},
              {"targetPosts", posts(5)}},
             {{"notificationIdentifier", 3},
              {"action", 13},
              {"created", "2026-01-01 00:00:00"},
              {"otherUsersCount", 2},
              {"postsCount", 1},
              {"user", user(9, "Cy", 1)},
              {"targetPosts", posts(1)}},
             {{"notificationIdentifier", 4},
              {"action", 6},
              {"created", "2026-01-01 00:00:00"},
              {"incentive", {{"identifier", 8}, {"incentiveType", 0}, {"displayName", "Sky"}}}},
             {{"notificationIdentifier", 5},
              {"action", 9},
              {"created", "2026-01-01 00:00:00"},
              {"celebrityIncentive",
               {{"identifier", 3},
                {"subIdentifier", 1},
                {"description", "A wallpaper from Dee.\\nGet it here"},
                {"linkString", "here"},
                {"iconFile", service.url("/img/30")}}}},
             {{"notificationIdentifier", 6},
              {"action", 0},
              {"created", "2026-01-01 00:00:00"},
              {"user", user(7, "Ann", 0)},
              {"targetUser", user(42, "Me", 0)}}});
    }
    // Compares the whole path and counts since the service started, so tests that trigger a second
    // load note the count beforehand and expect one more.
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
    // Brings the screen up for member 42 with the own list loaded. The account and both routes
    // come before the screen, because its first appearance starts the load. A test that needs
    // another reply sets the route again afterwards.
    void show() {
        accounttest::becomeMember(42);
        service.route("GET", listPath(0),
                      CannedResponse::json({{"status", "1"}, {"notifications", ownList()}}));
        // The following list has one row, Bo following Eve. Its size of 1 against the own list's 6
        // lets a wait tell which list has arrived.
        service.route(
            "GET", listPath(1),
            CannedResponse::json(
                {{"status", "1"},
                 {"notifications", Json::array({{{"action", 0},
                                                 {"created", "2026-01-01 00:00:00"},
                                                 {"user", user(8, "Bo", 1)},
                                                 {"targetUser", user(11, "Eve", 0)}}})}}));
        auto storyboard = ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard);
        screen = std::dynamic_pointer_cast<NotificationViewController>(
            storyboard->instantiateViewControllerWithIdentifier(
                LRVStoryboards::kNotificationIdentifier));
        ASSERT_TRUE(screen);
        navigation = std::make_shared<ui::NavigationController>(screen);
        // The screen sits in a navigation stack inside a tab bar, since links and pushes open
        // screens on the first and change the selected tab of the second.
        auto tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({navigation}, false);
        window->setRootViewController(tabs);
        advance(0.5);
        // Both conditions are needed: before the load starts isLoading() can be false with an
        // empty list, and the size alone would not show that the load has ended.
        ASSERT_TRUE(runUntil([&] {
            return !screen->flow().isLoading() && screen->flow().notifications().size() == 6;
        }));
        // Lays the table out now, so that cells exist and have frames when a test asks for them or
        // taps their centre.
        ui::View::layoutPendingViews();
    }
    // Gives null when the table has no cell for the row or it is of another class, so callers
    // assert on the result where the row may be out of view.
    std::shared_ptr<NotificationViewCell> cellAt(long row) {
        return std::dynamic_pointer_cast<NotificationViewCell>(
            screen->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // The attributes of every stamp made since the log was cleared.
    std::vector<Json> stamps() {
        std::vector<Json> found;
        for (const auto& stamp : log->stamps())
            found.push_back(stamp.data);
        return found;
    }
};

// Covers the first load from request to pixels: one request, the right controls per kind of row,
// then the picture of the whole window.
TEST_F(NotificationViewControllerTest, OwnListShowsItsRows) {
    show();
    EXPECT_EQ(requestsTo(listPath(0)), 1u);
    // While the own list is selected the first menu button is visible and the second hidden; the
    // following list turns this round.
    EXPECT_FALSE(screen->menuButton(0)->isHidden());
    EXPECT_TRUE(screen->menuButton(1)->isHidden());
    auto follow = cellAt(0);
    ASSERT_TRUE(follow);
    EXPECT_FALSE(follow->followButton()->isHidden());
    auto likes = cellAt(1);
    ASSERT_TRUE(likes);
    EXPECT_FALSE(likes->postsView()->isHidden());
    // Five posts fill buttons 0 to 4, so button 4 is the last one shown and button 5 the first one
    // hidden.
    EXPECT_FALSE(likes->buttons()[4]->isHidden());
    EXPECT_TRUE(likes->buttons()[5]->isHidden());
    EXPECT_FALSE(cellAt(3)->userImageButton()->isEnabled()) << "the application icon";
    // Every picture in: five thumbnails, two icons and the post picture.
    ASSERT_TRUE(runUntil([&] {
        // The layout is run in the wait itself and the cells are fetched anew on each pass, as
        // arriving pictures can change the table between two passes.
        ui::View::layoutPendingViews();
        auto likes = cellAt(1);
        auto comment = cellAt(2);
        auto celebrity = cellAt(4);
        if (!likes || !comment || !celebrity || !cellAt(0))
            return false;
        for (std::size_t i = 0; i < 5; ++i)
            if (likes->buttons()[i]->backgroundImageForState(ui::ControlStateNormal).empty())
                return false;
        return !cellAt(0)
                    ->userImageButton()
                    ->backgroundImageForState(ui::ControlStateNormal)
                    .empty() &&
               !likes->userImageButton()->backgroundImageForState(ui::ControlStateNormal).empty() &&
               !celebrity->userImageButton()
                    ->backgroundImageForState(ui::ControlStateNormal)
                    .empty() &&
               comment->targetPostButton()->photoImageView()->image().width() > 0;
    }));
    ui::View::layoutPendingViews();
    // Taken after the wait above, because a picture still loading would make the result depend on
    // timing.
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "news/news_own.png"));
}

// Follows user 7 from row 0 and checks the whole path: the immediate change, the stamps, the
// reply, the other row of the same user and the saved copy.
TEST_F(NotificationViewControllerTest, FollowFromARowUpdatesEveryRowOfThatUser) {
    show();
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", "1"}, {"follows", {{"result", 1}, {"count", 1}}}}));
    log->clear();
    auto button = cellAt(0)->followButton();
    // The reply needs time to pass, so the checks up to the next wait see the state between tap
    // and answer: the button is off against a second tap, yet the user already counts as followed.
    window->tap(centreOf(*button));
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_TRUE(screen->flow().notifications()[0]->user()->isFollowed()) << "flipped at once";
    // The order counts, as the two vectors are compared item by item. Identifiers are numbers here
    // since they come from the item, whereas a tapped link yields strings.
    const std::vector<Json> followStamps = {{{"news_o4_tap_type", 3}, {"news_o4_user_id", 7}},
                                            {{"user_id", 7}}};
    EXPECT_EQ(stamps(), followStamps);
    ASSERT_TRUE(runUntil([&] { return button->isUserInteractionEnabled(); }));
    // Row 5 was not tapped; it changes because it names the same user as row 0.
    EXPECT_TRUE(screen->flow().notifications()[5]->user()->isFollowed());
    // Drops the list the manager holds, so the next read has to come from what was kept for the
    // next start.
    NotificationDataManager::sharedManager().setManagedData(nullptr);
    EXPECT_TRUE(NotificationDataManager::sharedManager().notifications()[5]->user()->isFollowed())
        << "saved";
    // Unfollowing sends no stamp.
    log->clear();
    window->tap(centreOf(*button));
    ASSERT_TRUE(runUntil([&] { return button->isUserInteractionEnabled(); }));
    EXPECT_TRUE(stamps().empty());
}

// A follow answered on another screen (the profile, the popular tab, find friends) shows on
// the member's rows here, and the list kept for the next start keeps it.
TEST_F(NotificationViewControllerTest, AFollowMadeElsewhereShowsOnTheRows) {
    show();
    auto button = cellAt(0)->followButton();
    ASSERT_EQ(button->titleForState(ui::ControlStateNormal), "Follow");
    // Publishes straight to the hub, with no tap and no request, in the place of another screen.
    // The title is checked without a wait, so the row has to change during the publish call
    // itself.
    MemberRelationsHub::sharedHub().publish(
        {.identifier = 7, .follow = true, .block = std::nullopt, .followersCount = 3});
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "Following");
    EXPECT_TRUE(screen->flow().notifications()[0]->user()->isFollowed());
    EXPECT_TRUE(screen->flow().notifications()[5]->user()->isFollowed());
    // As after a tap on the row itself, the held list is dropped so that the saved one is read.
    NotificationDataManager::sharedManager().setManagedData(nullptr);
    EXPECT_TRUE(NotificationDataManager::sharedManager().notifications()[5]->user()->isFollowed())
        << "saved";
}

// Covers the change from the own list to the following one, and the icon badge that a load of the
// own list clears.
TEST_F(NotificationViewControllerTest, SegmentSwitchLoadsTheFollowingList) {
    show();
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(5);
    // The badge is set after show() has finished its load, so it takes a second load to bring the
    // 5 down to 0.
    screen->flow().reloadTableViewDataSource();
    ASSERT_TRUE(runUntil([&] { return !screen->flow().isLoading(); }));
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 0);
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_NOTIFICATION_MENU_TITLE_2")));
    // Index 0 is the following list on the screen, though the service knows it as list 1.
    EXPECT_EQ(screen->flow().selectedIndex(), 0);
    ASSERT_TRUE(runUntil([&] {
        return !screen->flow().isLoading() && screen->flow().followNotifications().size() == 1;
    }));
    // Exactly one request shows that show() had not loaded this list beforehand; it is fetched
    // when its segment is chosen.
    EXPECT_EQ(requestsTo(listPath(1)), 1u);
    EXPECT_TRUE(screen->menuButton(0)->isHidden());
    ui::View::layoutPendingViews();
    // The row is a follow by Bo, a kind that has the button on the own list, so its absence is due
    // to the list and not to the kind of item.
    EXPECT_TRUE(cellAt(0)->followButton()->isHidden()) << "never on the following list";
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "news/news_following.png"));
}

// Both lists may be out at once (a switch of segment while the other loads): the screen
// is loading until neither is, so a pull cannot start over a load still running.
TEST_F(NotificationViewControllerTest, LoadingLastsWhileEitherListIsOut) {
    show();
    auto slow = CannedResponse::json({{"status", "1"}, {"notifications", ownList()}});
    // Holds back the own list alone. The following list is asked for second and answers first,
    // which gives a moment with one list in and the other still out.
    slow.delaySeconds = 0.8;
    service.route("GET", listPath(0), slow);
    const auto loads = requestsTo(listPath(1));
    screen->flow().reloadTableViewDataSource();
    screen->flow().reloadTableViewDataSourceWithFollow();
    ASSERT_TRUE(runUntil([&] { return requestsTo(listPath(1)) == loads + 1; }));
    // The following list was empty until now, so a size of 1 proves that its reply has been taken
    // in and that what keeps isLoading() true is the own list.
    ASSERT_TRUE(runUntil([&] { return screen->flow().followNotifications().size() == 1; }));
    EXPECT_TRUE(screen->flow().isLoading()) << "the own list is still out";
    ASSERT_TRUE(runUntil([&] { return !screen->flow().isLoading(); }));
}

// Covers a tap on the name in a sentence, the pause in input after it, and presses from a button
// whose tag matches no row.
TEST_F(NotificationViewControllerTest, NameLinkOpensTheProfileAndRowsBeyondTheListDoNothing) {
    show();
    auto label = cellAt(0)->attributedLabel();
    log->clear();
    // False tells the label not to open the address itself; the screen has dealt with the link by
    // opening the profile.
    EXPECT_FALSE(screen->linkLabelShouldFollowLink(*label, label->links().front().url));
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<LRVProfileViewController>(navigation->topViewController()));
    // The identifier is the string "7" because it is taken from the link; the follow button of the
    // same row stamps the number 7.
    EXPECT_EQ(stamps(), (std::vector<Json>{{{"news_o4_tap_type", 2}, {"news_o4_user_id", "7"}}}));
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "for a second after a link";
    advance(1.1);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    navigation->popViewControllerAnimated(false);
    advance(1.5);
    auto outside = std::make_shared<ui::Button>();
    // The list has six rows, so tag 99 is past its end. Both presses must leave the stack at its
    // one screen instead of reading beyond the list.
    outside->setTag(99);
    screen->pressUser(outside);
    screen->pressTargetPost(outside);
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// A push is only noted when it arrives and runs after the screen appears. Of two noted pushes the
// later replaces the earlier, so the profile of user 7 opens and post 501 does not.
TEST_F(NotificationViewControllerTest, PendingPushRunsAfterTheNextAppearanceAndLastWins) {
    accounttest::becomeMember(42);
    show();
    screen->pushHandling("post", 501);
    screen->pushHandling("user", 7);
    // The two appearance calls stand in for a return to the screen. The own list is selected by
    // the time they are done, while the push itself opens a little later, hence the advance.
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    EXPECT_EQ(screen->flow().selectedIndex(), 1);
    advance(0.6);
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<LRVProfileViewController>(navigation->topViewController()));
    // An empty value shows that the push was used up, so the next appearance will not run it
    // again.
    EXPECT_FALSE(screen->flow().pushHandlingStr());
}

// The stamps of taps: each case puts one item on a list, taps it and reads what was sent
// and which segue opened.
TEST_F(NotificationViewControllerTest, TapStampsAndRoutes) {
    show();
    // With posts there are two, 500 and 501, whatever postsCount says. That separates stamps that
    // report the count, such as 3, from those that name a post.
    auto row = [](int action, int others, int postsCount, bool withPosts) {
        Json d = {{"action", action},
                  {"otherUsersCount", others},
                  {"postsCount", postsCount},
                  {"user", {{"identifier", 7}, {"displayName", "Ann"}, {"fbId", "f7"}}},
                  {"targetUser", {{"identifier", 42}, {"displayName", "Me"}}}};
        if (withPosts)
            d["targetPosts"] = Json::array({{{"identifier", 500}, {"commentIdentifier", 900}},
                                            {{"identifier", 501}, {"commentIdentifier", 901}}});
        return d;
    };
    enum class Tap { Icon, Picture, Thumbnail, FirstLink, SecondLink };
    struct Case {
        const char* name;
        // The screen's segment index, 1 for the own list and 0 for the following one, not the
        // number in the request path.
        long list;
        Json item;
        Tap tap;
        std::vector<Json> stamps;
        const char* opens;  // the class pushed, or nullptr
    };
    // Own-list stamps have keys beginning with news_o and following-list stamps news_f, apart from
    // the popular pick. The type of a value matters in the comparison: 7 comes from the item, "7"
    // from the link's text. A like count includes the named user, so otherUsersCount 2 gives 3.
    // The second thumbnail of a row reports post 501, where its main picture reports 500.
    const Case cases[] = {
        {"A: follow icon",
         1,
         row(0, 0, 0, false),
         Tap::Icon,
         {{{"news_o4_tap_type", 1}, {"news_o4_user_id", 7}}},
         "profile"},
        {"A: comment-like icon",
         1,
         row(14, 0, 1, true),
         Tap::Icon,
         {{{"news_o9_tap_type", 1},
           {"news_o9_comment_like_user", 7},
           {"news_o9_photo_id", 500},
           {"news_o9_comment_id", 900}}},
         "profile"},
        {"A: unknown code sends nothing", 1, row(9, 0, 0, false), Tap::Icon, {}, "profile"},
        {"B: likes of one post",
         0,
         row(12, 0, 1, true),
         Tap::Icon,
         {{{"news_f2_follow_like_user", 7},
           {"news_f2_like_user", 42},
           {"news_f2_photo_id", 500},
           {"news_f2_tap_point", 1}}},
         "profile"},
        {"B: likes by several, no post",
         0,
         row(12, 2, 1, false),
         Tap::Icon,
         {{{"news_f2_person_follow_like_user", 7},
           {"news_f2_like_count", 3},
           {"news_f2_person_like_user", 42},
           {"news_f2_person_photo_id", ""},
           {"news_f2_person_tap_point", 1}}},
         "profile"},
        {"C: comments by others",
         1,
         row(13, 2, 1, true),
         Tap::Picture,
         {{{"news_o8_person_tap_type", 3},
           {"news_o8_person_comment_user", 7},
           {"news_o8_person_photo_id", 500}}},
         "post"},
        {"C: popular pick opens the popular tab",
         1,
         row(8, 0, 1, true),
         Tap::Picture,
         {{{"tap_type", 2}, {"photo_id", 500}}},
         nullptr},
        {"D: likes of several posts",
         0,
         row(12, 0, 3, true),
         Tap::Picture,
         {{{"news_f2_more_follow_like_user", 7},
           {"news_f2_photo_count", 3},
           {"news_f2_more_photo_id", 500},
           {"news_f2_more_tap_point", 3}}},
         "post"},
        {"thumbnail of several posts",
         0,
         row(12, 0, 3, true),
         Tap::Thumbnail,
         {{{"news_f2_more_follow_like_user", 7},
           {"news_f2_photo_count", 3},
           {"news_f2_more_photo_id", 501},
           {"news_f2_more_tap_point", 3}}},
         "post"},
        {"E: comment name link from the link's values",
         1,
         row(13, 2, 1, true),
         Tap::FirstLink,
         {{{"news_o8_person_tap_type", 1},
           {"news_o8_person_comment_user", "7"},
           {"news_o8_person_photo_id", "500"}}},
         "profile"},
        {"E: others link of comments",
         1,
         row(13, 2, 1, true),
         Tap::SecondLink,
         {{{"news_o8_person_tap_type", 2},
           {"news_o8_person_comment_user", 7},
           {"news_o8_person_photo_id", 500}}},
         "users"},
        {"E: comment-like name link from the item",
         1,
         row(14, 0, 1, true),
         Tap::FirstLink,
         {{{"news_o9_tap_type", 2},
           {"news_o9_comment_like_user", 7},
           {"news_o9_photo_id", 500},
           {"news_o9_comment_id", 900}}},
         "profile"},
        {"F: follow name link",
         0,
         row(0, 0, 0, false),
         Tap::FirstLink,
         {{{"news_f1_follow_user_id", "7"}, {"news_f1_user_id", "42"}, {"news_f1_tap_point", 2}}},
         "profile"},
        {"F: others link of likes",
         0,
         row(12, 2, 1, true),
         Tap::SecondLink,
         {{{"news_f2_person_follow_like_user", "7"},
           {"news_f2_like_count", 3},
           {"news_f2_person_like_user", "42"},
           {"news_f2_person_photo_id", "500"},
           {"news_f2_person_tap_point", 2}}},
         "users"},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json shown = c.item;
        // Several cases use equal items, so a fresh identifier is what lets the wait below tell
        // this case's reply from the one before.
        shown["notificationIdentifier"] = ++serial;
        // Both lists serve the same item, so it arrives whichever segment the case selects.
        for (int list : {0, 1})
            service.route("GET", listPath(list),
                          CannedResponse::json({{"status", "1"}, {"notifications", {shown}}}));
        // Starts from the tab that holds the news screen, as a case may have asked for another
        // one.
        screen->tabBarController()->setSelectedIndex(0);
        screen->flow().selectSegment(c.list);
        // Loads of earlier appearances may still be under way: wait for this case's item.
        ASSERT_TRUE(runUntil([&] {
            // Reads the list that belongs to the segment: own news for 1, followed people's news
            // for 0.
            const auto& list =
                c.list == 1 ? screen->flow().notifications() : screen->flow().followNotifications();
            return !screen->flow().isLoading() && list.size() == 1 &&
                   list[0]->notificationIdentifier() == serial;
        }));
        ui::View::layoutPendingViews();
        auto cell = cellAt(0);
        ASSERT_TRUE(cell);
        // Cleared after the load and right before the tap, so that what follows holds the stamps
        // of this tap alone.
        log->clear();
        switch (c.tap) {
            case Tap::Icon:
                screen->pressUser(cell->userImageButton());
                break;
            case Tap::Picture:
                screen->pressTargetPost(cell->targetPostButton());
                break;
            case Tap::Thumbnail:
                screen->pressPostButton(cell->buttons()[1]);
                break;
            case Tap::FirstLink:
            case Tap::SecondLink: {
                auto links = cell->attributedLabel()->links();
                const std::size_t index = c.tap == Tap::FirstLink ? 0 : 1;
                // Guards the index: a sentence with just a name has one link, and the second
                // exists where others are mentioned.
                ASSERT_GT(links.size(), index);
                screen->linkLabelShouldFollowLink(*cell->attributedLabel(), links[index].url);
                break;
            }
        }
        EXPECT_EQ(stamps(), c.stamps);
        // What the segue pushed (the post screen may leave again when its post does not load).
        auto top = navigation->topViewController();
        // "post" is the remainder: anything on top that is neither a profile, a user list nor the
        // news screen itself.
        const std::string opened = std::dynamic_pointer_cast<LRVProfileViewController>(top)
                                       ? "profile"
                                   : std::dynamic_pointer_cast<UsersViewController>(top) ? "users"
                                   : top.get() == screen.get()                           ? "none"
                                                                                         : "post";
        EXPECT_EQ(opened, c.opens ? c.opens : "none");
        // Returns to the list for the next case. The advance outlasts the second for which a link
        // turns off the screen's input.
        navigation->popToRootViewControllerAnimated(false);
        advance(1.5);
    }
}

// Heights are worked out from the item alone, without a cell. An item of unknown kind gets the
// floor of 62 and one with a single picture 78.
TEST_F(NotificationViewControllerTest, RowHeights) {
    show();
    struct Case {
        Json item;
        double height;
    };
    Json nine = Json::array();
    for (int i = 0; i < 9; ++i)
        nine.push_back({{"identifier", i}});
    // Two posts fit one row of thumbnails and give 60 + 82.5 + 2 = 144.5. Nine need another row
    // and give 60 + 159 + 2 = 221, which is 76.5 more.
    const Case cases[] = {
        {{{"action", 99}}, 62},
        {{{"action", 8}, {"targetPosts", Json::array({{{"identifier", 1}}})}}, 78},
        {{{"action", 12},
          {"targetPosts", Json::array({{{"identifier", 1}}, {{"identifier", 2}}})},
          {"user", {{"displayName", "Ann"}}}},
         60 + 82.5 + 2},
        {{{"action", 12}, {"targetPosts", nine}, {"user", {{"displayName", "Ann"}}}}, 60 + 159 + 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(screen->heightForNotification(*Notification::initWithDictionary(c.item)),
                         c.height)
            << c.item.dump();
    // A long sentence grows the row past the floor.
    Json longName = {{"action", 0}, {"user", {{"displayName", std::string(300, 'x')}}}};
    EXPECT_GT(screen->heightForNotification(*Notification::initWithDictionary(longName)), 62);
}

// Runs one push after another on the same screen. Each round notes the push, plays the two
// appearance calls and waits past the delay before it looks at the result.
TEST_F(NotificationViewControllerTest, PushKinds) {
    show();
    // A wallpaper group below 1 opens nothing and is not tried again.
    screen->pushHandling("wallpaper", 0);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    advance(0.6);
    EXPECT_FALSE(screen->flow().pushHandlingStr());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // "popular" without a popular screen at the root of tab 1 only changes the tab.
    screen->pushHandling("popular", std::nullopt);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    advance(0.6);
    EXPECT_FALSE(screen->flow().pushHandlingStr());
    // "notification" shows the own list without a load.
    const auto loads = requestsTo(listPath(0));
    // Moves to the following list first, so that the later index of 1 is the work of the push and
    // not what was selected already.
    screen->flow().selectSegment(0);
    ASSERT_TRUE(runUntil([&] { return !screen->flow().isLoading(); }));
    screen->pushHandling("notification", std::nullopt);
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->flow().selectedIndex(), 1);
    EXPECT_TRUE(screen->menuButton(1)->isHidden());
    screen->viewDidAppear(false);
    advance(0.6);
    // The count was noted before the segment changed, so equality means that showing the own list
    // again reused what was loaded.
    EXPECT_EQ(requestsTo(listPath(0)), loads);
    EXPECT_FALSE(screen->flow().pushHandlingStr());
}

// Leaves out show() and so signs nobody in, which makes this a device-only user. The screen must
// then put the read-only one on top, send no request and keep the noted push.
TEST_F(NotificationViewControllerTest, DeviceOnlyUserIsHandedToTheReadOnlyScreenAndPushesWait) {
    struct ReadOnly : ui::ViewController {};
    ui::Storyboard::registerScene(LRVStoryboards::kMainStoryboard,
                                  NotificationViewController::kRomStoryboardIdentifier,
                                  [] { return std::make_shared<ReadOnly>(); });
    auto storyboard = ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard);
    screen = std::dynamic_pointer_cast<NotificationViewController>(
        storyboard->instantiateViewControllerWithIdentifier(
            LRVStoryboards::kNotificationIdentifier));
    // Noted before the screen is in a window, so its very first appearance already has a push
    // waiting.
    screen->pushHandling("user", 7);
    navigation = std::make_shared<ui::NavigationController>(screen);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({navigation}, false);
    window->setRootViewController(tabs);
    advance(1);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ReadOnly>(navigation->topViewController()));
    EXPECT_EQ(screen->flow().pushHandlingStr(), "user") << "waits for a member screen";
    EXPECT_TRUE(service.requests().empty());
}

// Three things decide: the stored flag, the account's language and an appearance of the screen.
// The test changes the language between two appearances and leaves the rest alone.
TEST_F(NotificationViewControllerTest, QuestionnaireOnceForJapaneseMembers) {
    auto& settings = LRVApplicationMetadata::sharedInstance().userDefaults();
    settings.setBool(true, "questantIsVisible");
    settings.setString("Tell us what you think", "questantDialogMassage");
    auto language = [](const char* code) {
        LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
            [code](LRVMutableUserAccount& m) { m.setValue(code, "deviceLanguageCode"); });
    };
    language("en");
    show();
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
    // An appearance in another language must not use the flag up, or the member would miss the
    // questionnaire after a change to Japanese.
    EXPECT_TRUE(settings.questantIsVisible());
    language("ja");
    screen->viewDidAppear(false);
    advance(1);
    EXPECT_TRUE(KVTCustomAlertView::currentAlertView());
    // Showing the alert turns the flag off, so later appearances stay quiet until it is set again.
    EXPECT_FALSE(settings.questantIsVisible()) << "once per questionnaire";
}

// The row changes before the service answers, so a refusal has to undo that change in the item and
// in the button's title.
TEST_F(NotificationViewControllerTest, FollowFailureRestoresTheRow) {
    show();
    service.route("POST", "/service/follows/follow/v2",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.010"}}}}));
    auto button = cellAt(0)->followButton();
    window->tap(centreOf(*button));
    // The button coming back on marks the end of the request; checking earlier would see the
    // change made in advance.
    ASSERT_TRUE(runUntil([&] { return button->isUserInteractionEnabled(); }));
    EXPECT_FALSE(screen->flow().notifications()[0]->user()->isFollowed());
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal),
              foundation::localizedString("SNS_FOLLOW_BUTTON_FOLLOW"));
}

// Uses real touches where other tests call the screen's methods, so it also covers the wiring of
// the table and the thumbnail buttons.
TEST_F(NotificationViewControllerTest, PullToRefreshAndThumbnailThroughTouches) {
    show();
    const auto loads = requestsTo(listPath(0));
    window->drag({160, 200}, {160, 400}, 8);
    // Waits for the new request as well as for the end of loading, since isLoading() alone is also
    // false before the pull has started anything.
    ASSERT_TRUE(runUntil(
        [&] { return requestsTo(listPath(0)) == loads + 1 && !screen->flow().isLoading(); }));
    ui::View::layoutPendingViews();
    // Fetched after the reload and its layout, so that the tap lands on a button the table shows
    // now.
    auto likes = cellAt(1);
    ASSERT_TRUE(likes);
    window->tap(centreOf(*likes->buttons()[2]));
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto post = std::dynamic_pointer_cast<PostViewController>(navigation->topViewController());
    ASSERT_TRUE(post);
}

TEST_F(NotificationViewControllerTest, MemberChangesReloadAndADeviceOnlyAccountPopsToTheList) {
    show();
    // Covers the list with a plain screen, so the change of member reaches the news while it is
    // not on top.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    accounttest::becomeMember(43);
    // Looks for a request with the new member's token. This path has no reply set in the test, so
    // the request is the evidence and not a list.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& request : service.requests())
            if (request.path == "/service/news/getNotifications/v4/token-43/0")
                return true;
        return false;
    }));
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "still a member";
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    advance(1);
    // Back at the list, whose reappearance puts the read-only news over it.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->viewControllers().front(), screen);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<NotificationRomViewController>(navigation->topViewController()));
    // The list shows the bar as it leaves, after the read-only news hid it: an empty bar
    // would cover the top of the examples.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

// Follows a celebrity link from the news tab to the wallpaper group on another tab, then tries
// links that must have no effect.
TEST_F(NotificationViewControllerTest, CelebrityLinkOpensTheWallpaperGroupOnTheOtherTab) {
    show();
    service.route(
        "GET", "/service/incentiveWallpapers/getAll/v1/token-42",
        CannedResponse::json({{"status", "1"}, {"wallpaperGroupDtoList", Json::array()}}));
    // The tab bar of the application: the other tab's menu at the root of tab 3, a screen
    // above it that the link pops.
    auto menu = std::make_shared<SettingTileViewController>(AccountPortAdapters::make());
    auto other = std::make_shared<ui::NavigationController>(menu);
    other->pushViewController(std::make_shared<ui::ViewController>(), false);
    auto tabs = screen->tabBarController();
    // Tabs count from 0: the news stack goes to index 2 and the menu's stack to index 3, where the
    // link looks for it. The first two are fillers that keep those positions.
    tabs->setViewControllers(
        {std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()),
         std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()),
         navigation, other},
        false);
    tabs->setSelectedIndex(2);
    ui::View::layoutPendingViews();
    auto celebrity = cellAt(4);
    ASSERT_TRUE(celebrity);
    log->clear();
    // The link's parts are the group and the sub-identifier of row 4, here 3 and 1. The group is
    // what the menu receives and what is stamped.
    EXPECT_FALSE(screen->linkLabelShouldFollowLink(*celebrity->attributedLabel(), "celeb_3_1"));
    ASSERT_TRUE(runUntil([&] { return tabs->selectedIndex() == 3; }));
    // The menu, popped to, opens the handed-over group once.
    EXPECT_EQ(menu->wgIdentifier(), std::nullopt);
    // Two screens means the one above the menu was popped before the group was pushed; without the
    // pop there would be three.
    ASSERT_EQ(other->viewControllers().size(), 2u);
    auto group = std::dynamic_pointer_cast<SettingIncentiveWallpapersViewController>(
        other->viewControllers()[1]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->wgIdentifier(), 3);
    auto celebrityStamps = stamps();
    // Removes stamps without attributes, so the comparison concerns the celebrity stamp alone.
    std::erase(celebrityStamps, Json());
    EXPECT_EQ(celebrityStamps, (std::vector<Json>{{{"news_paper_celeb_id", "3"}}}));

    // A group below 1 or a link of too few parts does nothing.
    tabs->setSelectedIndex(2);
    const std::string wallpapers = "/service/incentiveWallpapers/getAll/v1/token-42";
    const auto sent = requestsTo(wallpapers);
    // The first has group 0, the second no number where the group belongs, and the third lacks its
    // last part. The request count shows that none of them reaches the wallpaper service, and the
    // tab must stay at 2.
    for (const char* link : {"celeb_0_1", "celeb_x_1", "celeb_3"})
        screen->linkLabelShouldFollowLink(*celebrity->attributedLabel(), link);
    advance(2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(requestsTo(wallpapers), sent);
}

}  // namespace
