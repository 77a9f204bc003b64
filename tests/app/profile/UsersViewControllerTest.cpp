#include "app/profile/UsersViewController.h"
#include "app/uikit/EmptyListNote.h"

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/profile/UserViewCell.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/social/MoreLoadCell.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/display/Screenshot.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace {

using testsupport::CannedResponse;
using namespace profiletest;

// `count` users numbered up from `first`.
Json usersJSON(std::size_t count, std::int64_t first) {
    Json users = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        const auto id = first + static_cast<std::int64_t>(i);
        // Even numbers arrive already followed and odd ones not: usersJSON(1, 41) gives one
        // unfollowed row, usersJSON(1, 42) a followed one. Tests pick their starting number for
        // this.
        users.push_back(userJSON(id, "user " + std::to_string(id), id % 2 == 0));
    }
    return users;
}

class UsersViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<UsersViewController> screen;

    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        // Being member 7 puts token-7 into the request paths and makes user 7's row the member's
        // own, the one without a follow button.
        accounttest::becomeMember(7);
    }
    // Type and identifier are set before the screen is shown, because the first request already
    // carries the identifier in its path, as in .../token-7/42/1/0. The ASSERT needs a void
    // function and returns from open() alone, not from the calling test.
    void open(unsigned type, std::int64_t identifier = 42) {
        ProfileScenes::registerScenes(ProfilePortAdapters::make());
        screen = BaseScreenSupport::instantiate<UsersViewController>(
            UsersViewController::kStoryboardName, UsersViewController::kStoryboardIdentifier);
        ASSERT_TRUE(screen);
        screen->setType(type);
        screen->setIdentifier(identifier);
        screen->setPreviousControllerType(PreviousControllerType::TimelinePost);
        showInTabs(screen);
    }
    // Also true at once when no load is running, so it proves nothing just after open(). Callers
    // first wait for the rows, or let time pass, and then use this to see the load through.
    bool settled() {
        return runUntil([&] { return !screen->isLoading(); });
    }
    ui::TableView& table() { return *screen->tableView(); }
    // A follow answered on another screen, as the profile's button or the find-friends list
    // send them.
    void followElsewhere(std::int64_t identifier) {
        // Either outcome ends the wait, so callers check the effect themselves. The callbacks
        // write to this local by reference, so the function has to wait for the answer before it
        // returns. The User is built here rather than taken from the screen's rows, so a row that
        // changes has learnt of the follow from the answer.
        bool answered = false;
        UserFollowManager::sendFollow(
            LRVAccountManager::currentSession(), true,
            *User::initWithDictionary(userJSON(identifier, "someone")),
            [&](bool, std::int64_t) { answered = true; },
            [&](const foundation::Error&) { answered = true; });
        ASSERT_TRUE(runUntil([&] { return answered; }));
    }
};

TEST_F(UsersViewControllerTest, FollowersPageByHundreds) {
    // The last part of the path is the number of users already loaded: 0 for the first page, 100
    // for the second.
    service.route("GET", "/service/follows/getUsers/v1/token-7/42/1/0",
                  CannedResponse::json({{"status", 1}, {"users", usersJSON(100, 1)}}));
    // Users 101 to 199 are 99, one short of a full page, and that is what tells the screen the
    // list has ended.
    service.route("GET", "/service/follows/getUsers/v1/token-7/42/1/100",
                  CannedResponse::json({{"status", 1}, {"users", usersJSON(99, 101)}}));
    open(UsersViewController::kTypeFollowers);
    ASSERT_TRUE(runUntil([&] { return screen->users().size() == 100; }));
    EXPECT_EQ(screen->title(), "Followers");
    EXPECT_FALSE(screen->isLoadLimited());
    // Section 0 holds the 100 users and section 1 the single loading row.
    EXPECT_EQ(rows(table()), (std::vector<long>{100, 1}));
    // Bringing the loading row into view is what asks for the second page; no other call here
    // does.
    table().scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Bottom, false);
    ASSERT_TRUE(runUntil([&] { return screen->users().size() == 199; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(screen->isLoadLimited());
    // The loading row stays in the table after the last page, so it can still be scrolled to. Only
    // its indicator is hidden.
    table().scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Bottom, false);
    table().layoutIfNeeded();
    // The cast gives null for a missing cell as well as for one of another type, so the ASSERT
    // after it covers both.
    auto more = std::dynamic_pointer_cast<MoreLoadCell>(table().cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->indicator()->isHidden());
}

TEST_F(UsersViewControllerTest, LikersHaveNoLoadingRowAndTheMembersRowNoFollowButton) {
    Json users = usersJSON(2, 6);  // users 6 and 7; 7 is the member
    // Likes have their own path, without the type part, and their users come under "likes" instead
    // of "users".
    service.route("GET", "/service/likes/get/v1/token-7/42/0",
                  CannedResponse::json({{"status", 1}, {"likes", users}}));
    open(UsersViewController::kTypeLikes);
    ASSERT_TRUE(runUntil([&] { return screen->users().size() == 2; }));
    // One section only: a loading row would show up as a second entry, as in {100, 1} for
    // followers.
    EXPECT_EQ(rows(table()), std::vector<long>{2});
    table().layoutIfNeeded();
    auto own = std::dynamic_pointer_cast<UserViewCell>(table().cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->followButton()->isHidden());
    // The larger area around the hidden button does nothing on the member's own row.
    own->followOrUnfollowUser();
    // Gives a follow sent by mistake the time to reach the service, since the loop below could not
    // see it any earlier.
    advance(1);
    for (const auto& request : service.requests())
        EXPECT_NE(request.path, "/service/follows/follow/v2");
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "profile/user_list.png"));
}

// Names that differ only at their end show whole, set smaller where the row is short of room,
// and each name takes its row up to the follow button, or to the row's end on the member's own
// row, which has none.
TEST_F(UsersViewControllerTest, NamesAlikeAtTheirStartCanBeToldApart) {
    Json users =
        Json::array({userJSON(6, "Facebook member 777771"), userJSON(8, "Facebook member 777772"),
                     userJSON(7, "Facebook member 361504")});  // 7 is the member
    service.route("GET", "/service/follows/getUsers/v1/token-7/42/1/0",
                  CannedResponse::json({{"status", 1}, {"users", users}}));
    open(UsersViewController::kTypeFollowers);
    ASSERT_TRUE(runUntil([&] { return screen->users().size() == 3; }));
    ASSERT_TRUE(settled());
    table().layoutIfNeeded();
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell =
            std::dynamic_pointer_cast<UserViewCell>(table().cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        // User 7 comes third in the JSON, so row 2 is the member's own.
        const bool own = row == 2;
        const auto name = cell->userNameLabel();
        // The font at the size the label really draws with, which may be below the size it was
        // given. Measuring with the nominal font would make the names look too wide.
        const auto shown = name->font().withSize(name->fittingFontSize());
        // The member's own row has the room for the whole name in its own size.
        EXPECT_EQ(shown.pointSize() < 14, !own) << "set smaller beside a button";
        // Three quarters of 14 is 10.5.
        EXPECT_GE(shown.pointSize(), 10.5) << "no smaller than three quarters";
        // Measured without any limit, the width is that of the whole name on one line. If it fits
        // the label's bounds, nothing is cut off at the end, where these names differ.
        EXPECT_LE(graphics::TextLayout::measure(
                      *name->text(), shown,
                      {graphics::TextLayout::unlimited, graphics::TextLayout::unlimited})
                      .size.width,
                  name->bounds().width())
            << "whole";
        EXPECT_EQ(cell->followButton()->isHidden(), own);
        // The own row's name ends at 310 instead of 222, so it gains the 88 points that the follow
        // button's side takes up in the other rows.
        EXPECT_DOUBLE_EQ(name->frame().maxX(), own ? 310 : 222);
    }
}

TEST_F(UsersViewControllerTest, AnEmptyListSaysWhoIsNotThere) {
    // One kind of list: the path pattern that answers it, the key its users come under, and the
    // note expected when there are none.
    struct Case {
        unsigned type;
        const char* route;
        const char* key;
        std::string note;
    };
    const Case cases[] = {
        {UsersViewController::kTypeFollowers, "/service/follows/*", "users", "No followers yet."},
        {UsersViewController::kTypeFollows, "/service/follows/*", "users",
         "Not following anyone yet."},
        {UsersViewController::kTypeLikes, "/service/likes/*", "likes", "No likes yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Each list is opened empty and then with two users, so the note is checked both for
        // showing and for staying away.
        for (std::size_t people : {0u, 2u}) {
            service.route("GET", c.route,
                          CannedResponse::json({{"status", 1}, {c.key, usersJSON(people, 1)}}));
            open(c.type);
            // With no users expected, the size check below holds before any answer has come. On
            // the first pass, asking for a request as well keeps this wait from ending before the
            // load has begun.
            ASSERT_TRUE(
                runUntil([&] { return service.requestCount() > 0 && !screen->isLoading(); }));
            ASSERT_TRUE(runUntil([&] { return screen->users().size() == people; }));
            advance(1);
            auto note = EmptyListNote::current(table());
            if (people > 0) {
                EXPECT_EQ(note, nullptr);
                // A filled list has no note, so the checks below, which need one, are left out for
                // it.
                continue;
            }
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->text(), std::optional<std::string>(c.note));
        }
    }
}

// A row whose member has no icon (none, the empty text, or one that never comes) shows the
// default member icon, as the comments do, and never the previous row's face.
TEST_F(UsersViewControllerTest, ARowWithoutAnIconShowsTheDefaultMemberIcon) {
    service.route("GET", "/icons/missing.png",
                  CannedResponse::text("no such icon", "text/plain", 404));
    const auto placeholder = ImageMask::defaultUserIcon("sns_usericon_mask.png");
    // An empty placeholder would equal an empty button image, and the comparison below would then
    // pass without showing anything.
    ASSERT_FALSE(placeholder.empty());
    // One cell, made without a table, takes all three users in turn, the way a reused row does.
    auto cell = std::make_shared<UserViewCell>(ui::TableViewCellStyle::Default, "Cell",
                                               ProfilePortAdapters::make());
    for (const Json& icon : {Json(), Json(""), Json(service.url("/icons/missing.png"))}) {
        SCOPED_TRACE(icon.dump());
        Json user = {{"identifier", 8}, {"displayName", "Eight"}};
        // A null icon leaves the key out altogether, which makes it a different case from the
        // empty text.
        if (!icon.is_null())
            user["iconFile"] = icon;
        cell->setUser(User::initWithDictionary(user), {0, 0});
        // Time for the 404 to come back, so that the image is checked after the failed load and
        // not only before it.
        advance(2);
        EXPECT_EQ(
            cell->userIconImageButton()->backgroundImageForState(ui::ControlStateNormal).pixels(),
            placeholder.pixels());
    }
}

// The tap changes the User object before the service has answered. An error puts it back, and a
// successful answer leaves it as it is.
TEST_F(UsersViewControllerTest, FollowFlipsAtOnceAndRevertsOnFailure) {
    service.route("GET", "/service/follows/*",
                  CannedResponse::json({{"status", 1}, {"users", usersJSON(1, 41)}}));
    open(UsersViewController::kTypeFollows);
    ASSERT_TRUE(runUntil([&] { return screen->users().size() == 1; }));
    // The same object that the row shows, so the flip and its undoing can be read from it without
    // asking the screen again.
    auto user = screen->users()[0];
    ASSERT_FALSE(user->isFollow());
    service.route("POST", "/service/follows/follow/v2", CannedResponse::json({{"status", 0}}, 500));
    table().layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<UserViewCell>(table().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    window->tap(centreOf(*cell->followButton()));
    // Checked straight after the tap, before the loop runs again, so no answer can have caused the
    // change.
    EXPECT_TRUE(user->isFollow()) << "flipped before the answer";
    ASSERT_TRUE(runUntil([&] { return !user->isFollow(); }));

    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 3}}}}));
    advance(3);
    table().layoutIfNeeded();
    // Fetched again after the layout, since the table may show the row with another cell by now.
    cell = std::dynamic_pointer_cast<UserViewCell>(table().cellForRowAtIndexPath({0, 0}));
    window->tap(centreOf(*cell->followButton()));
    ASSERT_TRUE(runUntil([&] {
        for (const auto& request : service.requests())
            if (request.path == "/service/follows/follow/v2" && request.formValue("follow") == "1")
                return true;
        return false;
    }));
    advance(1);
    EXPECT_TRUE(user->isFollow());
}

TEST_F(UsersViewControllerTest, FollowsMadeElsewhereShowOnTheRowsAndInTheMembersFollows) {
    // The member's own follows (user 41), and Ann's followers (user 41 too).
    struct Case {
        const char* name;
        unsigned type;
        // Whose list it is: 7 is the signed-in member, 42 somebody else.
        std::int64_t identifier;
        // Whether the list is asked for again when it shows next.
        bool reloads;
    };
    const Case cases[] = {
        {"the member's follows", UsersViewController::kTypeFollows, 7, true},
        {"Ann's followers", UsersViewController::kTypeFollowers, 42, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the one before it leaves a two-user answer on this path.
        service.route("GET", "/service/follows/*",
                      CannedResponse::json({{"status", 1}, {"users", usersJSON(1, 41)}}));
        open(c.type, c.identifier);
        ASSERT_TRUE(runUntil([&] { return screen->users().size() == 1; }));
        ASSERT_TRUE(settled());
        advance(1);
        // Covers the list with an empty screen, so that the follows happen while it is not on top
        // and popping makes it show again.
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        advance(1);

        // Elsewhere the member follows user 41 and user 50.
        service.route(
            "POST", "/service/follows/follow/v2",
            CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 3}}}}));
        followElsewhere(41);
        followElsewhere(50);
        EXPECT_TRUE(screen->users()[0]->isFollow()) << "the row takes the answer at once";
        // The 3 comes from the "count" in the follow's answer. The list has not been loaded again
        // at this point.
        EXPECT_EQ(screen->users()[0]->followersCount(), 3);
        // What the service would now say: user 41, followed by this time, and user 50. Both cases
        // get this answer, so the number of rows tells whether the list was asked for again.
        Json now = usersJSON(1, 41);
        now[0]["follow"] = 1;
        now.push_back(userJSON(50, "user 50", true));
        service.route("GET", "/service/follows/*",
                      CannedResponse::json({{"status", 1}, {"users", now}}));

        navigation->popViewControllerAnimated(false);
        advance(1);
        ASSERT_TRUE(settled());
        // Following user 50 adds a person to the member's own follows, so that list reloads and
        // has 2 rows. Ann's followers keep their 1 row and take only the new follow state.
        EXPECT_EQ(screen->users().size(), c.reloads ? 2u : 1u);
        table().layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<UserViewCell>(table().cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->followButton()->titleForState(ui::ControlStateNormal),
                  std::optional<std::string>("Following"));
        // Takes the list off the navigation and lets go of it, so the next case starts with a new
        // screen.
        navigation->popToRootViewControllerAnimated(false);
        advance(1);
        screen.reset();
    }
}

TEST_F(UsersViewControllerTest, AnUnfollowTappedInTheMembersFollowsKeepsItsRow) {
    service.route("GET", "/service/follows/*",
                  CannedResponse::json({{"status", 1}, {"users", usersJSON(1, 42)}}));
    open(UsersViewController::kTypeFollows, 7);
    ASSERT_TRUE(runUntil([&] { return screen->users().size() == 1; }));
    ASSERT_TRUE(screen->users()[0]->isFollow());
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 0}, {"count", 2}}}}));
    // From here a reload would empty the list, so a row that is still there shows that none took
    // place.
    service.route("GET", "/service/follows/*",
                  CannedResponse::json({{"status", 1}, {"users", Json::array()}}));
    const auto loads = service.requestCount();
    table().layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<UserViewCell>(table().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    window->tap(centreOf(*cell->followButton()));
    // The follow state flips at the tap itself, so it cannot mark the end of the request. The
    // button taking touches again is the second condition for that reason.
    ASSERT_TRUE(runUntil([&] {
        return !screen->users()[0]->isFollow() && cell->followButton()->isUserInteractionEnabled();
    }));
    advance(1);
    // One more request than before the tap, which is the POST; a reload would add a GET and make
    // it two.
    EXPECT_EQ(service.requestCount(), loads + 1) << "the follow only";
    EXPECT_EQ(screen->users().size(), 1u);
}

TEST_F(UsersViewControllerTest, OpeningAProfileAndTheViewTypeTable) {
    using enum PreviousControllerType;
    // The number expected for each screen the list can be opened from. PopularTab, Other and the
    // bare value 99 all give 0.
    const std::pair<PreviousControllerType, int> cases[] = {
        {Timeline, 1},   {TimelinePost, 2}, {PopularTabPost, 3}, {LatestTabPost, 4},
        {OwnProfile, 5}, {UserProfile, 6},  {OwnPost, 7},        {UserPost, 8},
        {News, 9},       {PopularTab, 0},   {Other, 0},          {PreviousControllerType{99}, 0}};
    for (const auto& [type, viewType] : cases)
        EXPECT_EQ(UsersViewController::viewTypeForPreviousControllerType(type), viewType)
            << static_cast<unsigned long>(type);

    service.route("GET", "/service/follows/*",
                  CannedResponse::json({{"status", 1}, {"users", usersJSON(1, 41)}}));
    open(UsersViewController::kTypeFollows);
    ASSERT_TRUE(runUntil([&] { return screen->users().size() == 1; }));
    table().layoutIfNeeded();
    auto cell =
        std::dynamic_pointer_cast<UserViewCell>(this->table().cellForRowAtIndexPath({0, 0}));
    window->tap(centreOf(*cell->userNameButton()));
    advance(1);
    auto profile =
        std::dynamic_pointer_cast<LRVProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    // The profile gets the row's own User object and not a copy with equal values, so both screens
    // share its follow state.
    EXPECT_EQ(profile->user(), screen->users()[0]);
    // open() set TimelinePost on the list, yet the profile gets Timeline: the list does not pass
    // on its own previous type.
    EXPECT_EQ(profile->previousControllerType(), PreviousControllerType::Timeline);
    EXPECT_TRUE(profile->transNavi());
}

}  // namespace
