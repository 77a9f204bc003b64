/*
 * Drives a `NewsFlow` through taps, links, follow buttons and relation changes, with fakes
 * standing in for its ports and its screen. The fakes write into one shared `World`: calls and
 * screen changes go to `events`, usage stamps to `stamps`, and the tests compare both as ordered
 * lists, so a missing, extra or misplaced entry fails. Most tests walk a table of cases. Since
 * world and flow outlive a single case, each pass sets the fakes' answers or reloads the lists as
 * it needs, clears the logs, acts once and then compares.
 */
#include "app/news/NotificationFlow.h"

#include <gtest/gtest.h>

#include "app/news/NotificationFlowFakes.h"

namespace newsflowtest {

TEST_F(NotificationFlowTest, StartObservesTheAccountAndTheManagers) {
    // A world apart from the fixture's `world` and `flow`, so its log holds just what this one
    // `start()` causes.
    World fresh;
    NewsPorts ports;
    ports.news = std::make_shared<FakeNews>(fresh);
    ports.member = std::make_shared<FakeMember>(fresh);
    ports.relations = std::make_shared<FakeFollows>(fresh);
    auto other = std::make_shared<NewsFlow>(ports);
    other->start(std::make_shared<FakeScreen>(fresh));
    // The order counts as much as the entries: the account is observed first, then the news, then
    // the follows.
    EXPECT_EQ(fresh.events, (Events{"observe account", "observe news", "observe follows"}));
    EXPECT_EQ(other->selectedIndex(), NewsFlow::kOwnNews);
    EXPECT_TRUE(other->notifications().empty());
    // With an empty list even row 0 is out of range, and the flow answers null for it. The row
    // checks further down rely on that.
    EXPECT_EQ(other->itemAt(0), nullptr);
}

// What a tap inside a row opens and which stamp it sends, by segment.
struct TapCase {
    const char* name;
    long segment;
    // Selects the flow method that `Taps` calls, and with it which of the fields below are read:
    // `index` for Thumbnail, `url` for Link, and neither for the other two.
    enum { User, TargetPost, Thumbnail, Link } tap;
    // Position in the list of the chosen segment. The fixture's rows run from 0 to 5, so 6 is the
    // first row past the end, and -1 checks the lower bound.
    long row;
    // The thumbnail's index or the link.
    long index;
    const char* url;
    // Empty events do not imply empty stamps, or the other way round: a thumbnail in the own news
    // opens its post without a stamp, and a link to member 0 is stamped although nothing opens.
    Events events;
    Events stamps;
};

// The segment decides the stamp and the row what opens: row 0 opens profile 7 in both segments but
// is stamped NewsFollowedYouTapped in one and FollowingNewsFollowTapped in the other. Row 1 has
// five posts, 500 to 504, so thumbnail 3 opens 503, index 4 is the last valid one and index 5 does
// nothing. In links with colons the number after the first colon names the target, so
// "postLike:500:8:11..." opens the likes of 500. A celebrity link needs three parts and a group
// other than 0.
const TapCase kTaps[] = {
    {"icon of a follow row, own news",
     NewsFlow::kOwnNews,
     TapCase::User,
     0,
     0,
     "",
     {"open profile 7"},
     {code(UsageEvent::NewsFollowedYouTapped)}},
    {"icon of a follow row, following news",
     NewsFlow::kFollowingNews,
     TapCase::User,
     0,
     0,
     "",
     {"open profile 7"},
     {code(UsageEvent::FollowingNewsFollowTapped)}},
    {"icon of a row without a member opens member 0",
     NewsFlow::kOwnNews,
     TapCase::User,
     3,
     0,
     "",
     {"open profile 0"},
     {code(UsageEvent::NewsPostMadePopularTapped)}},
    {"icon beyond the list does nothing", NewsFlow::kOwnNews, TapCase::User, 6, 0, "", {}, {}},
    {"icon at a negative row does nothing", NewsFlow::kOwnNews, TapCase::User, -1, 0, "", {}, {}},
    {"post picture of a like row opens its first post",
     NewsFlow::kFollowingNews,
     TapCase::TargetPost,
     1,
     0,
     "",
     {"open post 500"},
     {code(UsageEvent::FollowingNewsLikesMoreTapped)}},
    {"post picture of a comment row",
     NewsFlow::kOwnNews,
     TapCase::TargetPost,
     2,
     0,
     "",
     {"open post 500"},
     {code(UsageEvent::NewsCommentOnPostUsersTapped)}},
    {"post picture of a popular row opens the popular tab",
     NewsFlow::kOwnNews,
     TapCase::TargetPost,
     3,
     0,
     "",
     {"open popular from news"},
     {code(UsageEvent::NewsPostMadePopularTapped)}},
    {"post picture of a row without posts does nothing",
     NewsFlow::kOwnNews,
     TapCase::TargetPost,
     4,
     0,
     "",
     {},
     {}},
    {"thumbnail of a like row, following news",
     NewsFlow::kFollowingNews,
     TapCase::Thumbnail,
     1,
     3,
     "",
     {"open post 503"},
     {code(UsageEvent::FollowingNewsLikesMoreTapped)}},
    {"thumbnail in the own news sends no stamp",
     NewsFlow::kOwnNews,
     TapCase::Thumbnail,
     1,
     4,
     "",
     {"open post 504"},
     {}},
    {"thumbnail at the count of posts does nothing",
     NewsFlow::kOwnNews,
     TapCase::Thumbnail,
     1,
     5,
     "",
     {},
     {}},
    {"thumbnail at a negative index does nothing",
     NewsFlow::kOwnNews,
     TapCase::Thumbnail,
     1,
     -1,
     "",
     {},
     {}},
    {"name link",
     NewsFlow::kOwnNews,
     TapCase::Link,
     0,
     0,
     "user:7:7:42:0:0:0:1:0",
     {"open profile 7"},
     {code(UsageEvent::NewsFollowedYouTapped)}},
    {"likes link",
     NewsFlow::kFollowingNews,
     TapCase::Link,
     1,
     0,
     "postLike:500:8:11:12:1:1:3:500",
     {"open likes 500"},
     {code(UsageEvent::FollowingNewsLikeUsersTapped)}},
    {"comments link",
     NewsFlow::kOwnNews,
     TapCase::Link,
     2,
     0,
     "postComment:500",
     {"open comments 500"},
     {code(UsageEvent::NewsCommentOnPostUsersTapped)}},
    {"comment likes link",
     NewsFlow::kOwnNews,
     TapCase::Link,
     2,
     0,
     "postCommentLike:900",
     {"open comment likes 900"},
     {}},
    {"a link naming identifier 0 opens nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     0,
     0,
     "user:0:7:42:0:0:0:1:0",
     {},
     {code(UsageEvent::NewsFollowedYouTapped)}},
    {"a link naming no number opens nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     0,
     0,
     "user:x",
     {},
     {}},
    {"an unknown link opens nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     0,
     0,
     "hashtag:12",
     {},
     {}},
    {"a link beyond the list does nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     6,
     0,
     "user:7:7:42:0:0:0:1:0",
     {},
     {}},
    {"celebrity link opens its wallpaper group",
     NewsFlow::kOwnNews,
     TapCase::Link,
     4,
     0,
     "celeb_3_1",
     {"progress", "wallpapers", "dismiss", "open wallpaper group 3"},
     {code(UsageEvent::NewsCelebrityTapped)}},
    {"celebrity link of group 0 does nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     4,
     0,
     "celeb_0_1",
     {},
     {}},
    {"celebrity link without its third part does nothing",
     NewsFlow::kOwnNews,
     TapCase::Link,
     4,
     0,
     "celeb_3",
     {},
     {}},
};

TEST_F(NotificationFlowTest, Taps) {
    for (const auto& c : kTaps) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        world.stamps.clear();
        flow->selectSegment(c.segment);
        // Cleared a second time because the segment change may log entries of its own, which must
        // not count as results of the tap.
        world.events.clear();
        world.stamps.clear();
        switch (c.tap) {
            case TapCase::User:
                flow->pressUser(c.row);
                break;
            case TapCase::TargetPost:
                flow->pressTargetPost(c.row);
                break;
            case TapCase::Thumbnail:
                flow->pressPostButton(c.row, c.index);
                break;
            // Both the row and the text matter: the same kind of name link that opens profile 7
            // from row 0 does nothing from row 6, since the row has to exist before the link is
            // followed.
            case TapCase::Link:
                flow->followLink(c.row, c.url);
                break;
        }
        EXPECT_EQ(world.events, c.events);
        // `stampCodes()` leaves out a stamp's parameters: the celebrity case expects the bare code
        // here, while the next test reads `world.stamps` and finds the group's identifier behind
        // the code.
        EXPECT_EQ(stampCodes(), c.stamps);
    }
}

// The stamp depends on the outcome, not on the tap. A failed wallpaper request ends in the error
// with no dismiss and no opening. Without the other tab the opening is still requested, but no
// stamp follows. Only the last case, where the group really opens, sends one.
TEST_F(NotificationFlowTest, CelebrityLinkStampsOnlyWhenTheGroupOpens) {
    struct Case {
        // `fails` makes the wallpaper request end in an error; `tabThere` says whether the tab
        // that shows the group exists. The first case sets both, which shows that the error ends
        // the path before the tab matters.
        const char* name;
        bool fails;
        bool tabThere;
        Events events;
        Events stamps;
    } cases[] = {
        {"the wallpapers fail: their error, nothing opens",
         true,
         true,
         {"progress", "wallpapers", "error 500"},
         {}},
        {"no other tab: nothing stamped",
         false,
         false,
         {"progress", "wallpapers", "dismiss", "open wallpaper group 5"},
         {}},
        {"opened",
         false,
         true,
         {"progress", "wallpapers", "dismiss", "open wallpaper group 5"},
         {code(UsageEvent::NewsCelebrityTapped) + " {\"news_paper_celeb_id\":\"5\"}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.events.clear();
        world.stamps.clear();
        // Both switches are set in every pass because the world is kept between cases; a failure
        // left on from the first case would spoil the next two.
        world.wallpapersFail = c.fails;
        world.wallpaperTabThere = c.tabThere;
        // Row 0 is a follow row, so the group is taken from the link's text, not from the row:
        // "celeb_5_2" opens group 5, and the 5 reaches the stamp as text.
        flow->followLink(0, "celeb_5_2");
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
    }
}

// A follow button: the row shows the new relation at once, every follow-type row of the
// member shows what the service confirms (told as every follow is), the archive keeps it; a
// failure restores the row.
TEST_F(NotificationFlowTest, Follows) {
    // `fails` and `refused` are different endings. On a failure the request brings an error and
    // the pressed button goes back to its former state. On a refusal the request succeeds but
    // confirms no follow, so both rows of member 7 are told "not following" and no error appears.
    // The list is saved in either case.
    struct Case {
        const char* name;
        long row;
        bool fails;
        bool refused;
        Events events;
        Events stamps;
        // The relation held by the row's member after the press, as opposed to what the button
        // shows. For the rows without a member or beyond the list it is not read.
        bool followedAfter;
    } cases[] = {
        {"follow back: both rows of member 7",
         0,
         false,
         false,
         {"button off", "button following", "follow 7", "row 0 following", "row 5 following",
          "save", "button on"},
         {code(UsageEvent::NewsFollowedYouTapped), code(UsageEvent::NewsFollowBackTapped)},
         true},
        {"the service refuses: the rows show no follow",
         0,
         false,
         true,
         {"button off", "button following", "follow 7", "row 0 not following",
          "row 5 not following", "save", "button on"},
         {code(UsageEvent::NewsFollowedYouTapped), code(UsageEvent::NewsFollowBackTapped)},
         false},
        {"the follow fails: the row is restored, the error shown",
         5,
         true,
         false,
         {"button off", "button following", "follow 7", "button not following", "button on", "save",
          "error 500"},
         {code(UsageEvent::NewsFacebookFriendJoinedTapped),
          code(UsageEvent::NewsFacebookFriendFollowTapped)},
         false},
        {"unfollow of a followed member sends no stamp; no follow-type row of theirs to keep",
         1,
         false,
         false,
         {"button off", "button not following", "unfollow 8", "button on"},
         {},
         false},
        {"a row without a member does nothing", 3, false, false, {}, {}, false},
        {"beyond the list does nothing", 6, false, false, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *world.own = rows();
        // The rows were just built anew because a press changes the relation stored in a row's
        // member; without that, the follow from the first case would turn the second press into an
        // unfollow. The flow takes up the new rows with this reload, which has to come before the
        // logs are cleared.
        flow->reloadDataManagers();
        world.events.clear();
        world.stamps.clear();
        world.followFails = c.fails;
        world.followRefused = c.refused;
        // The button writes to the same world as the service and the screen, so the log also
        // proves the order: it is switched off before the request and on again after it.
        flow->pressFollowButton(c.row, std::make_shared<FakeFollowButton>(world));
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(stampCodes(), c.stamps);
        auto item = flow->itemAt(c.row);
        // Row 6 has no item and row 3 has an item without a member, so both have to be checked
        // before the relation is read.
        if (item && item->user()) {
            EXPECT_EQ(item->user()->isFollowed(), c.followedAfter);
        }
    }
}

// Which rows follow a relation changed elsewhere: those of the follow kinds (0, 4, 5 and 7),
// however the row of another kind names the same member.
TEST_F(NotificationFlowTest, OnlyTheFollowKindsFollowAChangedRelation) {
    NewsFlow::Notifications list;
    // One row for each action from 0 to 13, every one naming member 30 as not followed. Row number
    // and action are therefore the same, and "row 4" below means action 4.
    for (int action = 0; action <= 13; ++action) {
        list.push_back(Notification::initWithDictionary(
            {{"action", action}, {"user", member(30, 0)}, {"targetPosts", posts(1)}}));
    }
    *world.own = list;
    flow->reloadDataManagers();
    world.events.clear();
    // Only the follow part is filled in; an empty optional means that this change says nothing
    // about blocks or the follower count.
    world.relations.publish(
        {.identifier = 30, .follow = true, .block = std::nullopt, .followersCount = std::nullopt});
    // Four rows change, yet the list is saved once, after the last of them.
    EXPECT_EQ(world.events, (Events{"row 0 following", "row 4 following", "row 5 following",
                                    "row 7 following", "save"}));
    // The events show which rows were redrawn; this second check looks at the members themselves.
    // A row such as 8, which names member 30 too, must keep its old relation even though no event
    // would give it away.
    std::vector<int> followed;
    for (int row = 0; row <= 13; ++row) {
        if (flow->notifications()[std::size_t(row)]->user()->isFollowed())
            followed.push_back(row);
    }
    EXPECT_EQ(followed, (std::vector<int>{0, 4, 5, 7}));
}

// A follow the service answered on another screen (the profile, the popular tab, find
// friends): every follow-type row of the member in both lists takes it, the shown list's rows
// show it, the archive keeps it.
TEST_F(NotificationFlowTest, FollowsMadeElsewhere) {
    struct Case {
        const char* name;
        std::int64_t member;
        bool follow;
        Events events;
        bool followedAfter;
    } cases[] = {
        {"a follow of member 7", 7, true, {"row 0 following", "row 5 following", "save"}, true},
        {"an unfollow of member 7",
         7,
         false,
         {"row 0 not following", "row 5 not following", "save"},
         false},
        {"member 8 has no follow-type row", 8, true, {}, false},
        {"a member the news does not hold", 99, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *world.own = rows();
        *world.following = rows();
        // Both lists hold fresh rows that start as not followed, so nothing carries over from the
        // case before. It also means that the unfollow case changes no value, and still the rows
        // are told and the list is saved.
        flow->reloadDataManagers();
        world.events.clear();
        world.relations.publish({.identifier = c.member,
                                 .follow = c.follow,
                                 .block = std::nullopt,
                                 .followersCount = std::nullopt});
        // Both lists hold matching rows, but each row appears once in the events, because only the
        // list on show is redrawn.
        EXPECT_EQ(world.events, c.events);
        // The list that is not on show has to take the relation as well, or it would display the
        // old one after a change of segment. Rows 0 and 5 both name member 7, so a change for
        // member 8 or 99 must leave them unfollowed.
        for (const auto* list : {&flow->notifications(), &flow->followNotifications()}) {
            EXPECT_EQ((*list)[0]->user()->isFollowed(), c.member == 7 && c.followedAfter);
            EXPECT_EQ((*list)[5]->user()->isFollowed(), c.member == 7 && c.followedAfter);
        }
    }
}

// A link number is valid only if the whole text is a number that fits into 64 signed bits. "1x" is
// refused instead of being read as 1, and the value one above the largest gives no number instead
// of wrapping to a negative one.
TEST_F(NotificationFlowTest, LinkNumbers) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"12", 12},
        {"-3", -3},
        {"", std::nullopt},
        {"1x", std::nullopt},
        {"x", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(NewsFlow::linkNumber(text), number) << text;
}

}  // namespace newsflowtest
